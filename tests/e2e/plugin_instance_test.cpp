// The plugin without a plugin host: the test's thread is the host's audio thread, block after
// block. The notes come at their frames as the MIDI file of a headless run with the same clock and
// keys has them; the host's transport sets the tempo, its stop pauses the music and its start ends
// the pause; the audio thread allocates nothing; a kept state reopens on the notes the session
// would have gone on to, and a state from elsewhere is refused for a fresh start.
#include "backends/plugin/plugin_instance.h"

#include <time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/screen_png.h"
#include "machine/sound/music_player.h"
#include "session/command_line.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

struct HostNote {
  int64_t on_frame = 0, off_frame = -1;
  int key = 0;
};

class CollectingSink final : public io::MidiSink {
 public:
  // Only what the framework's own sink does: nothing allocated while the host processes.
  void Write(uint32_t frame, const io::TimedMidi& event) override {
    if (count < kMax) events[count++] = {block_start + frame, event};
  }
  struct Event {
    int64_t frame;
    io::TimedMidi midi;
  };
  static constexpr size_t kMax = 4096;
  Event events[kMax];
  size_t count = 0;
  int64_t block_start = 0;

  std::vector<HostNote> Notes() const {
    std::vector<HostNote> notes;
    for (size_t i = 0; i < count; ++i) {
      const io::TimedMidi& m = events[i].midi;
      if (m.size == 3 && m.bytes[0] == 0x90 && m.bytes[2] > 0) {
        notes.push_back({events[i].frame, -1, m.bytes[1]});
      } else if (m.size == 3 && (m.bytes[0] == 0x80 || m.bytes[0] == 0x90)) {
        for (HostNote& note : notes)
          if (note.key == m.bytes[1] && note.off_frame < 0) note.off_frame = events[i].frame;
      }
    }
    return notes;
  }
};

io::Options OptionsOf(std::vector<const char*> args) {
  args.insert(args.begin(), "qel30g8");
  std::string error;
  std::optional<io::Options> options = io::ParseCommandLine(int(args.size()), args.data(), &error);
  EXPECT_TRUE(options) << error;
  return options.value_or(io::Options{});
}

// The host: blocks of block_frames at rate_hz until done() says so or max_s of host time pass.
// A block the program was not ready for takes no host time; the host gives it a moment.
class TestHost {
 public:
  TestHost(io::PluginInstance& plugin, uint32_t rate_hz, uint32_t block_frames)
      : plugin_(plugin), rate_hz_(rate_hz), out_(block_frames) {
    plugin_.SetRate(rate_hz);
  }
  void Run(double seconds, double bpm, bool rolling) {
    const int64_t end_frame = frames_ + int64_t(seconds * rate_hz_);
    while (frames_ < end_frame) {
      const uint64_t underruns = plugin_.underruns();
      sink.block_start = frames_;
      CountAllocationsHere(true);
      plugin_.SetHostTime(bpm, rolling);
      plugin_.Process(out_.data(), uint32_t(out_.size()), sink);
      CountAllocationsHere(false);
      if (plugin_.underruns() != underruns) {
        const timespec pause{0, 500'000};
        nanosleep(&pause, nullptr);
        continue;
      }
      frames_ += int64_t(out_.size());
    }
  }
  int64_t frames() const { return frames_; }
  CollectingSink sink;

 private:
  io::PluginInstance& plugin_;
  uint32_t rate_hz_;
  std::vector<float> out_;
  int64_t frames_ = 0;
};

TEST(PluginInstance, NotesAtTheFramesOfAHeadlessRunsMidiFileAtEveryRateAndBlockSize) {
  constexpr char kKeys[] = "M wait:3000 Q";
  WorkFolder folder;
  const RunResult run =
      folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", kKeys, "--midi", "heard.mid"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::optional<MidiContent> heard = ReadMidi(folder.Read("heard.mid"));
  ASSERT_TRUE(heard);
  ASSERT_GT(heard->notes.size(), 10u);

  struct Case {
    uint32_t rate_hz, block_frames;
  };
  for (const Case& c :
       {Case{48000, 256}, Case{22050, 1}, Case{44100, 4096}, Case{192000, 4096}, Case{96000, 77}}) {
    SCOPED_TRACE("rate " + std::to_string(c.rate_hz) + " Hz, blocks of " +
                 std::to_string(c.block_frames));
    io::PluginInstance plugin(OptionsOf({"--clock", "12:00:00.00", "--keys", kKeys}));
    TestHost host(plugin, c.rate_hz, c.block_frames);
    ResetAllocations();
    host.Run(heard->notes.back().off_s + 1, 0, false);
    EXPECT_EQ(AllocationsCounted(), 0) << "allocations in the host's audio thread";

    const std::vector<HostNote> played = host.sink.Notes();
    ASSERT_EQ(played.size(), heard->notes.size());
    // The file's seconds come through its ticks: within a sample of the timeline.
    const double slack_frames = double(c.rate_hz) / io::kSampleRate_hz + 1;
    for (size_t i = 0; i < played.size(); ++i) {
      SCOPED_TRACE("note " + std::to_string(i));
      EXPECT_EQ(played[i].key, heard->notes[i].key);
      EXPECT_NEAR(double(played[i].on_frame), heard->notes[i].on_s * c.rate_hz, slack_frames);
      EXPECT_NEAR(double(played[i].off_frame), heard->notes[i].off_s * c.rate_hz, slack_frames);
    }
  }
}

// Tuned, the plugin's notes are the tuned MIDI file's: each on the channel the rotation gives it,
// after its bend, so that a receiver sounds them at the same pitches.
TEST(PluginInstance, TunedNotesHaveTheMidiFilesChannelsAndPitches) {
  constexpr char kKeys[] = "M wait:2000 Q";
  const std::string scale = (std::filesystem::path(QEL_SOURCE_DIR) / "tunings/19-edo.scl").string();
  WorkFolder folder;
  const RunResult run = folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", kKeys,
                                    "--tuning", scale.c_str(), "--midi", "heard.mid"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::optional<MidiContent> heard = ReadMidi(folder.Read("heard.mid"));
  ASSERT_TRUE(heard);
  ASSERT_GT(heard->notes.size(), 10u);

  constexpr uint32_t kRate_hz = 48000;
  io::PluginInstance plugin(
      OptionsOf({"--clock", "12:00:00.00", "--keys", kKeys, "--tuning", scale.c_str()}));
  TestHost host(plugin, kRate_hz, 256);
  host.Run(heard->notes.back().off_s + 1, 0, false);
  std::vector<RecordedEvent> events;
  for (size_t i = 0; i < host.sink.count; ++i) {
    const CollectingSink::Event& e = host.sink.events[i];
    events.push_back({e.frame * 1'000'000 / kRate_hz,
                      std::vector<uint8_t>(e.midi.bytes, e.midi.bytes + e.midi.size)});
  }
  const std::vector<MidiNote> played = RecordedNotes(events);
  ASSERT_EQ(played.size(), heard->notes.size());
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_EQ(played[i].channel, heard->notes[i].channel);
    EXPECT_NEAR(1200 * std::log2(played[i].heard_hz / heard->notes[i].heard_hz), 0, 0.01);
    EXPECT_NEAR(played[i].on_s, heard->notes[i].on_s, 2.0 / kRate_hz + 1e-6);
  }
}

TEST(PluginInstance, TheHostsTempoIsTheMusicsItsStopPausesAndItsStartPlaysOn) {
  WorkFolder folder;
  const std::string log = (folder / "music.log").string();
  size_t notes_before_stop = 0, notes_after_stop = 0, notes_at_end = 0;
  {
    io::PluginInstance plugin(
        OptionsOf({"--clock", "12:00:00.00", "--keys", "M", "--music-log", log.c_str()}));
    TestHost host(plugin, 48000, 256);
    host.Run(2, 120, true);
    host.Run(2, 150, true);
    notes_before_stop = host.sink.Notes().size();
    host.Run(0.3, 150, false);  // what was handed over ahead of the stop still sounds
    notes_after_stop = host.sink.Notes().size();
    host.Run(2, 150, false);
    EXPECT_EQ(host.sink.Notes().size(), notes_after_stop) << "notes while the host stood still";
    host.Run(2, 150, true);
    notes_at_end = host.sink.Notes().size();
  }
  EXPECT_GT(notes_before_stop, 4u);
  EXPECT_GT(notes_at_end, notes_after_stop) << "no notes after the host rolled again";
  const std::string music = folder.Read("music.log");
  const size_t at_120 = music.find("T =120"), at_150 = music.find("T =150");
  ASSERT_NE(at_120, std::string::npos) << music;
  ASSERT_NE(at_150, std::string::npos) << music;
  EXPECT_LT(at_120, at_150);
}

// B's notes are A's from some note at or after from_frame on, all moved by one shift.
bool FollowOn(const std::vector<HostNote>& a, const std::vector<HostNote>& b, int64_t from_frame,
              std::string* why) {
  for (size_t k = 0; k + b.size() <= a.size(); ++k) {
    if (a[k].on_frame < from_frame) continue;
    const int64_t shift = a[k].on_frame - b[0].on_frame;
    bool same = true;
    for (size_t i = 0; i < b.size() && same; ++i)
      same = a[k + i].key == b[i].key && a[k + i].on_frame - b[i].on_frame == shift &&
             a[k + i].off_frame - b[i].off_frame == shift;
    if (same) return true;
  }
  *why = "the reopened notes are not those the session went on to";
  return false;
}

TEST(PluginInstance, AKeptStateReopensOnTheNotesTheSessionWentOnTo) {
  const io::Options options = OptionsOf({"--clock", "12:00:00.00", "--keys", "M"});
  std::string state;
  std::vector<HostNote> went_on;
  {
    io::PluginInstance kept(options);
    TestHost host(kept, 44100, 256);
    host.Run(1, 0, false);
    kept.OfferKey(io::KeyText::Extended(61));  // F3: the host's own keys are kept too
    host.Run(2, 0, false);
    const std::optional<std::string> journal = kept.State();
    ASSERT_TRUE(journal);
    state = *journal;
    host.Run(4, 0, false);
    went_on = host.sink.Notes();
  }
  ASSERT_NE(state.find("key "), std::string::npos) << state;
  io::PluginInstance reopened(options);
  std::string error;
  ASSERT_TRUE(reopened.Restore(state, &error)) << error;
  TestHost host(reopened, 44100, 256);
  host.Run(2, 0, false);
  std::vector<HostNote> notes = host.sink.Notes();
  ASSERT_GT(notes.size(), 5u);
  notes.resize(5);
  std::string why;
  // After the key the host gave: a fresh start's notes are those of the session's beginning.
  EXPECT_TRUE(FollowOn(went_on, notes, 2 * 44100, &why)) << why;
}

// The UI's side: a key typed into it is the program's and its journal's, and the screen the UI is
// given shows it, its panel that of a headless run given the key at the same time.
TEST(PluginInstance, AKeyTypedIntoTheUiIsJournaledAndTheScreenItIsGivenShowsIt) {
  WorkFolder folder;
  const RunResult run = folder.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                                    "wait:1000 F3 wait:1000 Q", "--screenshot", "f3.png"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::optional<io::Snapshot> shot = io::ReadPng((folder / "f3.png").string());
  ASSERT_TRUE(shot);

  io::PluginInstance plugin(OptionsOf({"--clock", "12:00:00.00"}));
  TestHost host(plugin, 44100, 256);
  host.Run(1, 0, false);
  const io::KeyText f3 = io::KeyText::Extended(61);
  ASSERT_TRUE(plugin.TypeKey(f3));
  host.Run(1, 0, false);
  const std::optional<std::string> state = plugin.State();
  ASSERT_TRUE(state);
  std::string error;
  const std::optional<io::SessionJournal> journal = io::ParseJournal(*state, &error);
  ASSERT_TRUE(journal) << error;
  ASSERT_EQ(journal->keys.size(), 1u) << *state;
  EXPECT_EQ(journal->keys[0].key, f3);

  ASSERT_TRUE(plugin.TakeScreen());
  const io::FrameExchange::Frame& frame = plugin.screen();
  ASSERT_EQ(frame.height, shot->height);
  // The panel strip, right of the drawing area and the black column 501.
  for (int y = 0; y < shot->height; ++y) {
    for (int x = 502; x < shot->width; ++x) {
      const size_t at = size_t(y) * size_t(shot->width) + size_t(x);
      ASSERT_EQ(int(frame.pixels[at]), int(shot->pixels[at])) << "at " << x << "," << y;
    }
  }
}

TEST(PluginInstance, AStateFromElsewhereIsRefusedAndThePluginStartsAfresh) {
  const io::Options options = OptionsOf({"--clock", "12:00:00.00", "--keys", "M"});
  std::string kept;
  {
    io::PluginInstance plugin(options);
    TestHost host(plugin, 44100, 256);
    host.Run(1, 0, false);
    kept = plugin.State().value_or("");
  }
  ASSERT_FALSE(kept.empty());
  std::string other_version = kept;
  other_version.replace(other_version.find("version ") + 8, 1, "9");
  struct Case {
    const char* what;
    std::string state;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a journal", "<state>something else</state>"},
      {"cut short", kept.substr(0, kept.size() / 2)},
      {"huge", kept + std::string(17 << 20, '#')},
      {"another version", other_version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io::PluginInstance plugin(options);
    std::string error;
    EXPECT_FALSE(plugin.Restore(c.state, &error));
    EXPECT_FALSE(error.empty());
    TestHost host(plugin, 44100, 256);
    host.Run(1, 0, false);
    EXPECT_GT(host.sink.Notes().size(), 2u) << "a fresh start plays";
  }
}

}  // namespace
}  // namespace qel::test
