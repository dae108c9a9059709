// MIDI in, end to end: the tests' sender plays a controller or a DAW's clock into a headless run on
// a JACK server of the test's own, with its dummy driver. What comes in must act as the keys it
// stands for, go into the journal so that a replay needs no device, and, followed, keep the music
// in the leader's tempo and on its grid; junk must be let pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

constexpr char kController[] = "qel-controller";
constexpr char kRecorder[] = "qel-recorder";
constexpr char kInPort[] = "The Zelvarine:The Zelvarine in";
constexpr int kPeriod_frames = 64;

// The keys of a journal, in order, as its key lines name them.
std::vector<std::string> JournalKeys(const std::string& journal) {
  std::vector<std::string> keys;
  size_t at = 0;
  while ((at = journal.find("\nkey ", at)) != std::string::npos) {
    const size_t end = journal.find('\n', at + 1);
    const std::string line = journal.substr(at + 1, end - at - 1);
    keys.push_back(line.substr(line.rfind(' ') + 1));
    at = end;
  }
  return keys;
}

class MidiInTest : public JackServerTest {
 protected:
  MidiInTest() : JackServerTest(kPeriod_frames) {}
  void SetUp() override {
    JackServerTest::SetUp();
    if (!Started()) return;
    ASSERT_TRUE(sender_.Start(kController)) << sender_.Errors();
  }

  // The program, run to its end while the test goes on, listening to the sender once its port
  // is there.
  void StartListening(std::vector<std::string> args) {
    args.insert(args.begin(), ProgramPath().string());
    ASSERT_TRUE(program_.Start(args, OwnEnvironment(), folder_.path(), folder_ / "out.txt",
                               folder_ / "err.txt"));
    ASSERT_TRUE(PollUntil([] { return JackPortExists(kInPort); }, 20)) << folder_.Read("err.txt");
    // With a PORT the program connects itself; the virtual port is connected here.
    std::string why;
    if (std::find(args.begin(), args.end(), kController) == args.end()) {
      ASSERT_TRUE(sender_.Connect(kInPort, &why)) << why;
    }
  }

  MidiSender sender_;
  WorkFolder folder_;
  ChildProcess program_;
};

TEST_F(MidiInTest, MessagesActAsTheirKeysAndTheJournalReplaysWithoutTheDevice) {
  StartListening({"--headless", "--clock", "12:00:00.00", "--midi-api", "jack", "--midi-in",
                  kController, "--keys", "wait:4000 Q", "--max-seconds", "5", "--journal",
                  "session.txt", "--screenshot", "session.png"});
  sender_.Send(
      "program 1 2\n"  // generator 3
      "wait 200\n"
      "cc 1 1 0\n"  // the modulation wheel from the bottom: two steps of 8 up
      "cc 1 1 20\n"
      "wait 200\n"
      "raw f0 7e 01 02\n"  // a SysEx never ended, then running status: nothing of it acts
      "raw 05 06\n"
      "note 2 60 0\n"     // a note on of velocity 0 is a note off
      "raw f4\n"          // a status no MIDI defines
      "note 16 64 100\n"  // generator 5, on any channel
      "wait 200\n"
      "note 1 70 90\n"  // the next drawing
      "off 1 70\n"
      "sync\n");
  ASSERT_TRUE(sender_.Sync()) << sender_.Errors();
  ASSERT_EQ(program_.Wait(30), 0) << folder_.Read("err.txt");
  EXPECT_NE(folder_.Read("err.txt").find("MIDI in from qel-controller:output"), std::string::npos)
      << folder_.Read("err.txt");
  const std::vector<std::string> keys = JournalKeys(folder_.Read("session.txt"));
  const std::vector<std::string> expected = {"F3", "Right", "Right", "F5", "Space", "Q"};
  EXPECT_EQ(keys, expected) << folder_.Read("session.txt");

  // No port, no sender: the journal alone gives the same picture.
  sender_.Stop();
  const RunResult replay =
      folder_.Run({"--headless", "--replay", "session.txt", "--screenshot", "replay.png"});
  ASSERT_EQ(replay.exit_status, 0) << replay.err;
  EXPECT_EQ(folder_.Read("replay.png"), folder_.Read("session.png"));
}

TEST_F(MidiInTest, AMapFileBindsWhatItSaysAndNamesEachLineItRefuses) {
  WriteFile(folder_ / "map.txt",
            "# a knob for the tempo, a pad for the music\n"
            "cc any 20 set-tempo\n"
            "note 10 36 music\n"
            "cc any 21 flying\n"
            "note 10 36 trace\n");
  StartListening({"--headless", "--clock", "12:00:00.00", "--midi-api", "jack", "--midi-in",
                  "--midi-map", "map.txt", "--keys", "wait:2500 Q", "--max-seconds", "3",
                  "--journal", "session.txt"});
  sender_.Send("cc 1 20 127\nnote 10 36 100\nnote 1 60 100\nsync\n");
  ASSERT_TRUE(sender_.Sync()) << sender_.Errors();
  ASSERT_EQ(program_.Wait(30), 0) << folder_.Read("err.txt");
  const std::string err = folder_.Read("err.txt");
  EXPECT_NE(err.find("map.txt: line 4: unknown action 'flying'"), std::string::npos) << err;
  EXPECT_NE(err.find("map.txt: line 5:"), std::string::npos) << err;
  // The file replaces the defaults: note 60 chooses no generator.
  const std::vector<std::string> expected = {"tempo:250", "M", "Q"};
  EXPECT_EQ(JournalKeys(folder_.Read("session.txt")), expected) << folder_.Read("session.txt");
}

TEST_F(MidiInTest, AMapFileNamedButRefusedWholeEndsTheRun) {
  WriteFile(folder_ / "map.txt", std::string("\x00\x01\x02 binary", 10));
  const RunResult run =
      folder_.Run({"--headless", "--midi-api", "jack", "--midi-in", "--midi-map", "map.txt"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("map.txt"), std::string::npos) << run.err;
  const RunResult missing =
      folder_.Run({"--headless", "--midi-api", "jack", "--midi-in", "--midi-map", "none.txt"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

// The leader's clock: 120, then a step to 150, Stop. The music waits for Start, takes the tempo,
// puts its notes on the leader's grid, and pauses at Stop.
TEST_F(MidiInTest, FollowingMidiClockKeepsTheLeadersTempoGridAndTransport) {
  MidiRecorder recorder;
  ASSERT_TRUE(recorder.Start(kRecorder));
  StartListening({"--headless", "--clock", "12:00:00.00", "--midi-api", "jack", "--follow", "midi",
                  "--midi-out", kRecorder, "--keys", "M", "--max-seconds", "8", "--journal",
                  "session.txt"});
  sender_.Send(
      "wait 500\n"
      "start\n"
      "clock 100 120\n"  // 3 s
      "wait 3000\n"
      "clock 150 120\n"  // 2 s
      "wait 2000\n"
      "stop\n"
      "sync\n");
  ASSERT_TRUE(sender_.Sync()) << sender_.Errors();
  ASSERT_EQ(program_.Wait(30), 0) << folder_.Read("err.txt");
  recorder.Stop();

  const std::string err = folder_.Read("err.txt");
  EXPECT_NE(err.find("following MIDI clock at 100 beats a minute"), std::string::npos) << err;
  // Paused until Start, the pause ended by it, the leader's tempos (through the step, as its
  // pulses are measured), paused again at Stop.
  const std::string journal = folder_.Read("session.txt");
  const std::vector<std::string> keys = JournalKeys(journal);
  ASSERT_GE(keys.size(), 6U) << journal;
  const std::vector<std::string> begun(keys.begin(), keys.begin() + 3);
  EXPECT_EQ(begun, (std::vector<std::string>{"M", "P", "Ctrl+Left"})) << journal;
  std::vector<std::string> tempos;
  std::copy_if(keys.begin(), keys.end(), std::back_inserter(tempos),
               [](const std::string& key) { return key.starts_with("tempo:"); });
  ASSERT_GE(tempos.size(), 2U) << journal;
  EXPECT_EQ(tempos.front(), "tempo:100") << journal;
  EXPECT_EQ(tempos.back(), "tempo:150") << journal;
  EXPECT_EQ(keys.back(), "P") << journal;

  std::vector<int64_t> pulses_us, stop_us;
  for (const SentEvent& event : sender_.Sent()) {
    if (event.bytes == std::vector<uint8_t>{0xF8}) pulses_us.push_back(event.at_us);
    if (event.bytes == std::vector<uint8_t>{0xFC}) stop_us.push_back(event.at_us);
  }
  ASSERT_EQ(pulses_us.size(), 240U);
  ASSERT_EQ(stop_us.size(), 1U);
  // The notes begin on pulses once the tempo is measured and the music has taken it (two beats
  // after the start and after the step), and none goes out after Stop.
  const auto settled = [&](double at_s) {
    const auto after = [&](size_t pulse) { return at_s >= double(pulses_us[pulse]) * 1e-6; };
    return (after(48) && !after(119)) || after(168);
  };
  std::vector<double> off_ms;
  for (const MidiNote& note : RecordedNotes(recorder.Events())) {
    EXPECT_LT(note.on_s, double(stop_us[0]) * 1e-6 + 0.005) << "a note after Stop";
    if (!settled(note.on_s) || note.on_s > double(stop_us[0]) * 1e-6) continue;
    const auto nearest =
        std::min_element(pulses_us.begin(), pulses_us.end(), [&](int64_t a, int64_t b) {
          return std::abs(double(a) * 1e-6 - note.on_s) < std::abs(double(b) * 1e-6 - note.on_s);
        });
    off_ms.push_back(std::abs(double(*nearest) * 1e-6 - note.on_s) * 1e3);
  }
  ASSERT_GT(off_ms.size(), 20U);
  std::sort(off_ms.begin(), off_ms.end());
  // Off the grid, the notes stray by up to half a step; on it, by what a busy machine's late
  // cycles make of the leader's pulses and the program's notes (the benchmark measures it idle).
  EXPECT_LT(off_ms[off_ms.size() / 2], 2.0) << "the median note's distance from a pulse, ms";
  EXPECT_LT(off_ms[off_ms.size() * 9 / 10], 10.0) << "the tenth farthest, ms";
}

// The JACK transport as a DAW's: the music waits while it stands, rolls with it, takes its timebase
// master's tempo and pauses when it stops.
TEST_F(MidiInTest, FollowingTheJackTransportRollsStopsAndTakesTheMastersTempo) {
  TransportMaster master;
  ASSERT_TRUE(master.Start("qel-master", 120)) << master.Complaints();
  ASSERT_TRUE(
      program_.Start({ProgramPath().string(), "--headless", "--clock", "12:00:00.00", "--follow",
                      "jack", "--keys", "M", "--max-seconds", "5", "--journal", "session.txt"},
                     OwnEnvironment(), folder_.path(), folder_ / "out.txt", folder_ / "err.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(master.Send("start"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(master.Send("tempo 150"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(master.Send("stop"));
  ASSERT_EQ(program_.Wait(30), 0) << folder_.Read("err.txt");
  const std::string err = folder_.Read("err.txt");
  EXPECT_NE(err.find("following JACK transport at 120 beats a minute"), std::string::npos) << err;
  const std::vector<std::string> expected = {"M", "P", "Ctrl+Left", "tempo:150", "P"};
  EXPECT_EQ(JournalKeys(folder_.Read("session.txt")), expected) << folder_.Read("session.txt");
}

}  // namespace
}  // namespace qel::test
