// The LV2 plugin in a real host: Debian's lv2info reads its ports and parameters, and jalv runs it
// under a JACK server of the test's own with a recorder on its MIDI out, whose notes are those of
// the MIDI file a headless run with the same clock and keys writes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/plugin/plugin_parameters.h"
#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/sanitizers.h"

namespace qel::test {
namespace {

constexpr char kUri[] = "urn:qel30g8:instrument";
constexpr char kRecorder[] = "qel-plugin-recorder";
constexpr char kHostClient[] = "qel-plugin";
// Time for the test to patch the recorder in before the first note; the headless run waits as long.
constexpr char kKeys[] = "wait:2500 M wait:100 W wait:3000 Q";

bool PluginBuilt() { return !std::string(QEL_LV2_DIR).empty(); }

bool Installed(const char* tool) {
  return RunToEnd({"sh", "-c", std::string("command -v ") + tool}, ".").exit_status == 0;
}

std::vector<std::string> WithLv2Path(std::vector<std::string> env) {
  env.push_back(std::string("LV2_PATH=") + QEL_LV2_DIR);
  return env;
}

TEST(PluginLv2, Lv2infoListsThePortsAndTheParameters) {
  if (!PluginBuilt()) GTEST_SKIP() << "the plugins are not built";
  if (!Installed("lv2info")) GTEST_SKIP() << "lilv-utils is not installed";
  const RunResult info = RunToEnd({"lv2info", kUri}, ".", WithLv2Path(OwnEnvironment()));
  ASSERT_EQ(info.exit_status, 0) << info.err;
  std::vector<std::string> symbols = {"lv2_audio_out_1", "lv2_audio_out_2", "lv2_events_out"};
  for (const io::PluginParameter& parameter : io::kPluginParameters)
    symbols.emplace_back(parameter.symbol);
  for (const std::string& symbol : symbols)
    EXPECT_NE(info.out.find("Symbol:      " + symbol + "\n"), std::string::npos)
        << symbol << " in\n"
        << info.out;
}

class PluginInJalv : public JackServerTest {
 protected:
  PluginInJalv() : JackServerTest(256) {}
};

TEST_F(PluginInJalv, ItsMidiOutIsWhatTheMidiFileOfAHeadlessRunHeard) {
  if (!Started()) return;
  if (!PluginBuilt()) GTEST_SKIP() << "the plugins are not built";
  if (!Installed("jalv")) GTEST_SKIP() << "jalv is not installed";
  if (UnderAddressSanitizer())
    GTEST_SKIP() << "a plugin built with the sanitizer loads only into a host built with it";
  MidiRecorder recorder;
  ASSERT_TRUE(recorder.Start(kRecorder));
  WorkFolder folder;
  std::vector<std::string> env = WithLv2Path(OwnEnvironment());
  env.push_back(std::string("QEL30G8_PLUGIN_OPTIONS=--clock 12:00:00.00 --keys '") + kKeys + "'");
  // jalv reads commands from its standard input and ends at its end: a pipe held open.
  int commands[2];
  ASSERT_EQ(pipe(commands), 0);
  ChildProcess host;
  ASSERT_TRUE(host.Start({"jalv", "-x", "-n", kHostClient, kUri}, env, folder.path(),
                         folder / "jalv.out", folder / "jalv.err", -1, commands[0]));
  close(commands[0]);
  const std::string out_port = std::string(kHostClient) + ":lv2_events_out";
  ASSERT_TRUE(PollUntil([&] { return JackPortExists(out_port); }, 20)) << folder.Read("jalv.err");
  ASSERT_EQ(RunToEnd({"jack_connect", out_port, recorder.port()}, folder.path()).exit_status, 0);

  const RunResult run =
      folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", kKeys, "--midi", "heard.mid"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::optional<MidiContent> heard = ReadMidi(folder.Read("heard.mid"));
  ASSERT_TRUE(heard);
  ASSERT_GT(heard->notes.size(), 10u);
  // The plugin plays in the host's time: as long as the headless run's notes last, and a little.
  ASSERT_TRUE(PollUntil(
      [&] {
        const std::vector<MidiNote> notes = RecordedNotes(recorder.Events());
        return notes.size() >= heard->notes.size() && notes.back().off_s >= 0;
      },
      30));
  recorder.Stop();
  host.Stop();
  close(commands[1]);

  const std::vector<MidiNote> played = RecordedNotes(recorder.Events());
  ASSERT_EQ(played.size(), heard->notes.size());
  const double shift_s = played.front().on_s - heard->notes.front().on_s;
  // The recorder stamps each event with its cycle's time: a period, and a busy machine's lateness.
  constexpr double kSlack_s = 0.012;
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_EQ(played[i].key, heard->notes[i].key);
    EXPECT_NEAR(played[i].on_s - shift_s, heard->notes[i].on_s, kSlack_s);
    EXPECT_NEAR(played[i].off_s - shift_s, heard->notes[i].off_s, kSlack_s);
  }
}

}  // namespace
}  // namespace qel::test
