// The CLAP plugin in a host of the tests' own (tests/tools/clap_host.cpp), its transport at 120
// and then 150 beats a minute: the notes are those of the MIDI file a headless replay of the
// plugin's kept state writes, in the host's tempo; a second instance given that state plays on
// as the first did; the host's audio thread allocated nothing, and the sound was heard. The VST3
// module loads and its factory lists the plugin (no VST3 host in Debian could play it).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

constexpr double kRate_hz = 48000;

struct HostNote {
  int64_t on = 0, off = -1;
  int key = 0;
};

// The notes of one phase of the host's report, each ended by its note off.
std::vector<HostNote> NotesOf(const std::string& report, const std::string& phase) {
  std::vector<HostNote> notes;
  std::istringstream lines(report);
  std::string word, name;
  while (lines >> word) {
    if (word != "note") {
      std::getline(lines, word);
      continue;
    }
    int64_t frame = 0;
    int key = 0, velocity = 0;
    lines >> name >> frame >> key >> velocity;
    if (name != phase) continue;
    if (velocity > 0) {
      notes.push_back({frame, -1, key});
    } else {
      for (HostNote& note : notes)
        if (note.key == key && note.off < 0) note.off = frame;
    }
  }
  return notes;
}

double ValueOf(const std::string& report, const std::string& name) {
  const size_t at = report.find(name + " ");
  return at == std::string::npos ? -1 : std::stod(report.substr(at + name.size() + 1));
}

TEST(PluginClap, PlaysInTheHostsTempoKeepsItsStateAndAllocatesNothingInProcess) {
  if (std::string(QEL_CLAP_PLUGIN).empty()) GTEST_SKIP() << "the plugins are not built";
  WorkFolder folder;
  const RunResult host = RunToEnd(
      {QEL_CLAP_HOST, QEL_CLAP_PLUGIN, folder.path().string()}, folder.path(),
      {"QEL30G8_PLUGIN_OPTIONS=--clock 12:00:00.00 --keys M", "HOME=" + folder.path().string()},
      120);
  ASSERT_EQ(host.exit_status, 0) << host.err;
  EXPECT_EQ(ValueOf(host.out, "allocations"), 0) << "allocations on the audio thread";
  EXPECT_GT(ValueOf(host.out, "peak"), 0.1) << "the square-wave voice";

  // The state is the session's journal: its replay writes what the host heard, tempo and all.
  const RunResult replay = folder.Run(
      {"--headless", "--replay", "state.txt", "--midi", "heard.mid", "--music-log", "music.log"});
  ASSERT_EQ(replay.exit_status, 0) << replay.err;
  const std::string music = folder.Read("music.log");
  const size_t at_120 = music.find("T =120"), at_150 = music.find("T =150");
  ASSERT_NE(at_120, std::string::npos) << music;
  ASSERT_NE(at_150, std::string::npos) << music;
  EXPECT_LT(at_120, at_150);
  const std::optional<MidiContent> heard = ReadMidi(folder.Read("heard.mid"));
  ASSERT_TRUE(heard);
  const std::vector<HostNote> played = NotesOf(host.out, "played");
  ASSERT_GT(heard->notes.size(), 10u);
  // The journal was kept a little ahead of what the host had played: every note the host played
  // whole is in the file.
  ASSERT_LE(played.size(), heard->notes.size() + 1);
  const double slack_frames = kRate_hz / 44100 + 1;
  size_t compared = 0;
  for (size_t i = 0; i < played.size() && played[i].off >= 0; ++i, ++compared) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_EQ(played[i].key, heard->notes[i].key);
    EXPECT_NEAR(double(played[i].on), heard->notes[i].on_s * kRate_hz, slack_frames);
    EXPECT_NEAR(double(played[i].off), heard->notes[i].off_s * kRate_hz, slack_frames);
  }
  EXPECT_GT(compared, 10u);

  // The reopened instance plays on as the first did after the state: one shift apart, within the
  // frame each timeline rounds its samples to.
  const std::vector<HostNote> after = NotesOf(host.out, "after");
  const std::vector<HostNote> reopened = NotesOf(host.out, "reopened");
  ASSERT_GT(reopened.size(), 5u);
  ASSERT_GT(after.size(), reopened.size() / 2);
  bool found = false;
  for (size_t k = 0; k < after.size() && !found; ++k) {
    const int64_t shift = after[k].on - reopened[0].on;
    found = true;
    for (size_t i = 0; i < 5 && found; ++i)
      found = k + i < after.size() && after[k + i].key == reopened[i].key &&
              std::abs(after[k + i].on - reopened[i].on - shift) <= 1;
  }
  EXPECT_TRUE(found) << "the reopened notes are not those the first instance went on to";
}

TEST(PluginVst3, TheModuleLoadsAndItsFactoryListsThePlugin) {
  if (std::string(QEL_VST3_MODULE).empty()) GTEST_SKIP() << "the plugins are not built";
  const RunResult listed = RunToEnd({QEL_VST3_LIST, QEL_VST3_MODULE}, ".");
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_NE(listed.out.find("vendor QEL30G8\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("class Audio Module Class QEL30G8\n"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace qel::test
