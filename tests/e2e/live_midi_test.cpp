// Live MIDI out, end to end: the program's port connected to a recording JACK client, on a JACK
// server of the test's own with its dummy driver. What the client gets is held against the MIDI
// file of what was heard, from the same run.
#include <signal.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

constexpr char kRecorder[] = "qel-recorder";
// A short period, so that the server's cycles put every event within 1.5 ms of its time.
constexpr int kPeriod_frames = 64;
constexpr double kOnsetTolerance_s = 0.010;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Nothing is left sounding at a synth: every note on is ended by its note off or by an all notes
// off on its channel after it, and the stream ends with all notes off.
void ExpectNothingLeftSounding(const std::vector<RecordedEvent>& events) {
  ASSERT_FALSE(events.empty());
  auto all_off = [](const RecordedEvent& e) {
    return e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 123;
  };
  std::map<int, double> last_all_off_s;  // by channel
  for (const RecordedEvent& e : events)
    if (all_off(e)) last_all_off_s[e.bytes[0] & 0x0F] = double(e.at_us) * 1e-6;
  for (const MidiNote& note : RecordedNotes(events)) {
    if (note.off_s >= 0) continue;
    const auto ended = last_all_off_s.find(note.channel);
    EXPECT_TRUE(ended != last_all_off_s.end() && ended->second >= note.on_s)
        << "key " << note.key << " at " << note.on_s << " s hangs";
  }
  EXPECT_TRUE(all_off(events.back()));
}

// The stream ends once: a single Stop, after which only what ends notes comes (note offs, all
// notes off), never a Start, a Continue or a note on. A cycle the server reports missed may have
// the port say its last messages again as it closes: a Stop more then, and nothing else.
void ExpectOneEnding(const std::vector<RecordedEvent>& events, const std::string& server_said) {
  ExpectNothingLeftSounding(events);
  const auto stop = std::find_if(events.begin(), events.end(),
                                 [](const RecordedEvent& e) { return e.bytes.at(0) == 0xFC; });
  ASSERT_NE(stop, events.end()) << "no Stop";
  for (auto e = stop + 1; e != events.end(); ++e) {
    const uint8_t status = e->bytes.at(0);
    const bool note_on = (status & 0xF0) == 0x90 && e->bytes.at(2) > 0;
    EXPECT_FALSE(note_on || status == 0xFA || status == 0xFB || status == 0xF8)
        << "after the Stop, at " << e->at_us - stop->at_us << " us: " << int(status);
  }
  const bool cycles_missed = server_said.find("was not finished") != std::string::npos;
  const auto stops = std::count_if(events.begin(), events.end(),
                                   [](const RecordedEvent& e) { return e.bytes.at(0) == 0xFC; });
  if (!cycles_missed) {
    EXPECT_EQ(stops, 1);
  }
}

// How far each note's onset is from the MIDI file's, once aligned on the middle of the notes'
// shifts (the recorder's clock and the sound's begin apart), so that one note late is that note's
// fault alone; sorted.
std::vector<double> OnsetErrors_s(const std::vector<MidiNote>& live,
                                  const std::vector<MidiNote>& heard, double* shift_s) {
  std::vector<double> shifts_s;
  for (size_t i = 0; i < live.size() && i < heard.size(); ++i)
    shifts_s.push_back(live[i].on_s - heard[i].on_s);
  if (shifts_s.empty()) return {};
  std::vector<double> sorted = shifts_s;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  *shift_s = sorted[sorted.size() / 2];
  std::vector<double> errors_s;
  errors_s.reserve(shifts_s.size());
  for (double shift : shifts_s) errors_s.push_back(std::abs(shift - *shift_s));
  std::sort(errors_s.begin(), errors_s.end());
  return errors_s;
}

// The first event in events at or after `from` whose status byte is `status` (a note on: 0x90
// with a velocity); events.size() when none.
size_t FirstOf(const std::vector<RecordedEvent>& events, uint8_t status) {
  for (size_t i = 0; i < events.size(); ++i) {
    const std::vector<uint8_t>& b = events[i].bytes;
    if (b.empty() || b[0] != status) continue;
    if (status == 0x90 && (b.size() < 3 || b[2] == 0)) continue;
    return i;
  }
  return events.size();
}

class LiveMidiTest : public ::testing::Test {
 protected:
  virtual int PeriodFrames() const { return kPeriod_frames; }
  void SetUp() override {
    if (!JackServer::Installed())
      GTEST_SKIP() << "jackd2 is not installed (scripts/setup test installs it)";
    std::string why;
    ASSERT_TRUE(server_.Start(PeriodFrames(), &why)) << why;
    ASSERT_TRUE(recorder_.Start(kRecorder));
  }

  // The program, run to its end while the test goes on.
  bool StartProgram(std::vector<std::string> args) {
    args.insert(args.begin(), ProgramPath().string());
    return program_.Start(args, OwnEnvironment(), folder_.path(), folder_ / "out.txt",
                          folder_ / "err.txt");
  }

  JackServer server_;
  MidiRecorder recorder_;
  WorkFolder folder_;
  ChildProcess program_;
};

TEST_F(LiveMidiTest, TheLiveStreamIsWhatTheMidiFileOfTheRunHeard) {
  const RunResult run =
      folder_.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:100 W wait:3000 Q",
                   "--midi", "heard.mid", "--midi-out", kRecorder, "--midi-api", "jack"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("MIDI out to qel-recorder:input"), std::string::npos) << run.err;
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().bytes, (std::vector<uint8_t>{0xC0, 80})) << "the square lead first";
  ExpectNothingLeftSounding(events);

  const std::vector<MidiNote> live = RecordedNotes(events);
  const std::optional<MidiContent> heard = ReadMidi(folder_.Read("heard.mid"));
  ASSERT_TRUE(heard);
  ASSERT_GT(heard->notes.size(), 10u);
  ASSERT_EQ(live.size(), heard->notes.size());
  double shift_s = 0;
  OnsetErrors_s(live, heard->notes, &shift_s);
  // A cycle the recorder did not finish in time (a machine too busy) loses what it carried: JACK's
  // doing, which the server reports. A note off lost so is no fault of the program's; the all notes
  // off at the end still ended that note (above).
  const std::string server_said = server_.Log();
  const bool cycles_missed = server_said.find("was not finished") != std::string::npos;
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    const MidiNote &got = live[i], &want = heard->notes[i];
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.velocity, want.velocity);
    EXPECT_NEAR(got.on_s - shift_s, want.on_s, kOnsetTolerance_s);
    if (got.off_s < 0 && cycles_missed) continue;
    EXPECT_NEAR(got.off_s - got.on_s, want.off_s - want.on_s, kOnsetTolerance_s);
  }
  if (HasFailure()) ADD_FAILURE() << "the JACK server said:\n" << server_said;
}

// A run in nineteen equal steps with its notes sent in the form named: every note live sounds at
// the pitch the MIDI file of the run gives it, a step of the tuning.
class LiveMidiTuningTest : public LiveMidiTest {
 protected:
  // The channels the notes went on.
  std::set<int> CheckTunedRun(const std::string& form) {
    std::string scale = "nineteen\n19\n";
    for (int i = 1; i <= 19; ++i) scale += std::to_string(1200.0 * i / 19) + "\n";
    WriteFile(folder_ / "19.scl", scale);
    const RunResult run =
        folder_.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:100 W wait:2000 Q",
                     "--midi", "heard.mid", "--midi-out", kRecorder, "--midi-api", "jack",
                     "--tuning", "19.scl", "--tuning-midi", form});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    recorder_.Stop();
    const std::vector<RecordedEvent> events = recorder_.Events();
    ExpectNothingLeftSounding(events);
    const std::vector<MidiNote> live = RecordedNotes(events);
    const std::optional<MidiContent> heard = ReadMidi(folder_.Read("heard.mid"));
    EXPECT_TRUE(heard);
    if (!heard) return {};
    EXPECT_GT(heard->notes.size(), 5u);
    EXPECT_EQ(live.size(), heard->notes.size());
    std::set<int> channels;
    for (size_t i = 0; i < live.size() && i < heard->notes.size(); ++i) {
      const double steps = 19 * std::log2(live[i].heard_hz / 440.0);
      EXPECT_NEAR(steps, std::round(steps), 19.0 / 1200) << "note " << i << ": a cent off";
      EXPECT_NEAR(1200 * std::log2(live[i].heard_hz / heard->notes[i].heard_hz), 0, 1)
          << "note " << i << " against the file";
      channels.insert(live[i].channel);
    }
    return channels;
  }
};

TEST_F(LiveMidiTuningTest, PitchBendsGoOnChannelsInTurn) {
  const std::set<int> channels = CheckTunedRun("bend");
  EXPECT_GT(channels.size(), 2u);
  EXPECT_EQ(channels.count(9), 0u) << "never the percussion channel";
}

TEST_F(LiveMidiTuningTest, TuningChangesRetuneTheKeysOnOneChannel) {
  EXPECT_EQ(CheckTunedRun("mts"), std::set<int>{0});
}

TEST_F(LiveMidiTest, AnotherProgramIsChosenByItsGeneralMidiNumber) {
  const RunResult run =
      folder_.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:300 Q", "--midi-out",
                   kRecorder, "--midi-api", "jack", "--midi-program", "1"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().bytes, (std::vector<uint8_t>{0xC0, 0})) << "the grand piano";
}

// --midi-clock: the tempo raised to 160 (Home, four times), the music on for two seconds, then
// off (M). The clock runs while the music sounds, 24 pulses a quarter note at its tempo, with each
// note on a pulse.
TEST_F(LiveMidiTest, MidiClockFollowsTheMusicsTempoWhileItSounds) {
  constexpr int kTempo = 160;
  const RunResult run =
      folder_.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                   "Home Home Home Home M wait:2000 M wait:1000 Q", "--music-log", "music.log",
                   "--midi-out", kRecorder, "--midi-api", "jack", "--midi-clock"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_NE(folder_.Read("music.log").find("T =160"), std::string::npos);
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  ExpectNothingLeftSounding(events);
  // The order is the stream's; the times, under load, can stray by a cycle or more (the recorder
  // spreads a late cycle's events over its length), so only counts and spans go by them.
  std::vector<size_t> starts, stops, pulses, note_ons;
  for (size_t i = 0; i < events.size(); ++i) {
    const uint8_t status = events[i].bytes.at(0);
    if (status == 0xFA) starts.push_back(i);
    if (status == 0xFC) stops.push_back(i);
    if (status == 0xF8) pulses.push_back(i);
    if ((status & 0xF0) == 0x90) note_ons.push_back(i);
  }
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(stops.size(), 1u);
  ASSERT_GT(note_ons.size(), 20u);
  const size_t start = starts[0], stop = stops[0];
  EXPECT_LT(start, note_ons.front()) << "Start before the first note";
  EXPECT_GT(stop, note_ons.back()) << "Stop once the music is off";
  EXPECT_LT(events[stop].at_us - events[note_ons.back()].at_us, 500'000)
      << "not at the end of the run, a second later";
  EXPECT_GT(pulses.front(), start);
  EXPECT_LT(pulses.back(), stop) << "no pulse after Stop";
  const double pulse_us = 60e6 / (kTempo * 24);
  const double expected = double(events[stop].at_us - events[start].at_us) / pulse_us;
  EXPECT_NEAR(double(pulses.size()), expected, 2.0);
  // Each note on a pulse: the last message before it, note offs aside, is one.
  for (size_t on : note_ons) {
    size_t before = on - 1;
    while (before > 0 && (events[before].bytes[0] & 0xF0) == 0x80) --before;
    EXPECT_EQ(events[before].bytes[0], 0xF8) << "the note at " << events[on].at_us << " us";
  }
}

// A pause (P) and the music resumes: Continue, for a DAW that follows to go on from where it
// stopped; a new drawing (Space) is the song's start again: Song Position Pointer 0 and Start.
// The x and y voices on their own channels (3 and 4), the metre's downbeats stronger.
TEST_F(LiveMidiTest, ThePauseContinuesANewDrawingStartsAndEachVoiceHasItsChannel) {
  const RunResult run =
      folder_.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                   "M wait:1000 P wait:500 P wait:1000 Space wait:1000 Q", "--midi-out", kRecorder,
                   "--midi-api", "jack", "--midi-clock", "--midi-channel", "3", "--midi-voices",
                   "split", "--midi-velocity", "accent"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  ExpectNothingLeftSounding(events);
  std::string clock;  // S: Start, C: Continue, T: Stop, P: the song position 0
  std::set<uint8_t> channels, velocities, programs;
  for (const RecordedEvent& e : events) {
    const uint8_t status = e.bytes.at(0);
    if (status == 0xFA) clock += 'S';
    if (status == 0xFB) clock += 'C';
    if (status == 0xFC) clock += 'T';
    if (e.bytes == std::vector<uint8_t>{0xF2, 0, 0}) clock += 'P';
    if ((status & 0xF0) == 0xC0) programs.insert(status);
    if ((status & 0xF0) == 0x90 && e.bytes.at(2) > 0) {
      channels.insert(status & 0x0F);
      velocities.insert(e.bytes[2]);
    }
  }
  EXPECT_EQ(clock, "PSTCTPST") << "start, pause, resume, new drawing, end";
  EXPECT_EQ(channels, (std::set<uint8_t>{2, 3}));
  EXPECT_EQ(velocities, (std::set<uint8_t>{80, 112}));
  EXPECT_EQ(programs, (std::set<uint8_t>{0xC2, 0xC3}));
}

TEST_F(LiveMidiTest, SigtermWhileNotesSoundLeavesNoneSounding) {
  // Slow and legato: every note sounds long.
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys",
                            "M End End End End End End End End L", "--max-seconds", "100",
                            "--midi-out", kRecorder, "--midi-api", "jack"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  program_.Signal(SIGTERM);
  EXPECT_EQ(program_.Wait(30), 128 + SIGTERM);
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  EXPECT_FALSE(RecordedNotes(events).empty());
  ExpectNothingLeftSounding(events);
  EXPECT_EQ(folder_.Read("err.txt"), "qel30g8: MIDI out to qel-recorder:input\n");
}

// A quit from outside while the music plays (a signal, the time limit) ends the stream once:
// what sounded, its note offs, all notes off and one Stop, and nothing of what the program still
// drew before it came to its end.
TEST_F(LiveMidiTest, AQuitSignalEndsTheStreamOnce) {
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M", "--max-seconds",
                            "100", "--midi-out", kRecorder, "--midi-api", "jack", "--midi-clock"}));
  ASSERT_TRUE(PollUntil([&] { return RecordedNotes(recorder_.Events()).size() >= 6; }, 20));
  program_.Signal(SIGTERM);
  EXPECT_EQ(program_.Wait(30), 128 + SIGTERM);
  recorder_.Stop();
  ExpectOneEnding(recorder_.Events(), server_.Log());
}

TEST_F(LiveMidiTest, TheTimeLimitEndsTheStreamOnce) {
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M", "--max-seconds",
                            "2", "--midi-out", kRecorder, "--midi-api", "jack", "--midi-clock"}));
  EXPECT_EQ(program_.Wait(30), 0) << folder_.Read("err.txt");
  recorder_.Stop();
  EXPECT_GT(RecordedNotes(recorder_.Events()).size(), 6u);
  ExpectOneEnding(recorder_.Events(), server_.Log());
}

// A machine too busy to run the server's cycles as the run ends: the last note offs and all notes
// off still leave, as the port closes only once cycles have passed, however late they come.
TEST_F(LiveMidiTest, AServerStalledAsTheRunEndsStillGetsTheLastNoteOffs) {
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:1000 Q",
                            "--midi-out", kRecorder, "--midi-api", "jack", "--midi-clock"}));
  ASSERT_TRUE(PollUntil([&] { return !folder_.Read("err.txt").empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  server_.Pause();
  // The run ends meanwhile; it would not wait for the server (nor the test for it) for ever.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  server_.Resume();
  EXPECT_EQ(program_.Wait(30), 0) << folder_.Read("err.txt");
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  EXPECT_GT(RecordedNotes(events).size(), 3u);
  ExpectNothingLeftSounding(events);
  // A DAW that follows the clock stops with the music, too.
  uint8_t last_start_or_stop = 0;
  for (const RecordedEvent& e : events)
    if (e.bytes.at(0) == 0xFA || e.bytes.at(0) == 0xFC) last_start_or_stop = e.bytes[0];
  EXPECT_EQ(last_start_or_stop, 0xFC);
}

TEST_F(LiveMidiTest, ARecorderThatGoesAwayLeavesTheProgramDrawing) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M", "--max-seconds", "4",
                    "--music-log", "music.log", "--midi-out", kRecorder, "--midi-api", "jack"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  recorder_.Kill();
  EXPECT_EQ(program_.Wait(60), 0);
  const std::string err = folder_.Read("err.txt");
  EXPECT_EQ(Count(err, "MIDI out to qel-recorder:input ended: the port went away; live out is off"),
            1u)
      << err;
  // It played on to its time limit, in real time.
  const std::vector<std::string> log = Lines(folder_.Read("music.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_GT(std::stod(log.back()), 3.5);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3900));
}

// The virtual port goes with its server: a server that stops is noticed as a port gone.
TEST_F(LiveMidiTest, AServerThatStopsLeavesTheProgramDrawing) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M", "--max-seconds",
                            "4", "--music-log", "music.log", "--midi-out", "--midi-api", "jack"}));
  ASSERT_TRUE(PollUntil([&] { return JackPortExists("The Zelvarine:The Zelvarine"); }, 20));
  server_.Stop();
  EXPECT_EQ(program_.Wait(60), 0);
  const std::string err = folder_.Read("err.txt");
  EXPECT_EQ(Count(err, "MIDI out to The Zelvarine ended: the port went away; live out is off"), 1u)
      << err;
  const std::vector<std::string> log = Lines(folder_.Read("music.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_GT(std::stod(log.back()), 3.5);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3900));
}

TEST_F(LiveMidiTest, APortNotThereIsNamedWithThePortsThereAre) {
  const RunResult listed = folder_.Run({"--midi-ports", "--midi-api", "jack"});
  EXPECT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_NE(listed.out.find("JACK output ports:\n  qel-recorder:input\n"), std::string::npos)
      << listed.out;

  const RunResult run =
      folder_.Run({"--headless", "--midi-out", "no-such-synth", "--midi-api", "jack"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("no MIDI port matches 'no-such-synth'; the ports there are: "
                         "qel-recorder:input (JACK)"),
            std::string::npos)
      << run.err;
}

TEST_F(LiveMidiTest, TheVirtualPortPlaysToWhoeverConnects) {
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys",
                            "wait:2000 M wait:1000 Q", "--midi-out", "--midi-api", "jack"}));
  const std::string port = "The Zelvarine:The Zelvarine";
  ASSERT_TRUE(PollUntil([&] { return JackPortExists(port); }, 20));
  EXPECT_EQ(RunToEnd({"jack_connect", port, recorder_.port()}, folder_.path()).exit_status, 0);
  EXPECT_EQ(program_.Wait(60), 0) << folder_.Read("err.txt");
  recorder_.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  EXPECT_GT(RecordedNotes(events).size(), 5u);
  ExpectNothingLeftSounding(events);
}

// A synth patched in after the music began: before its first note it gets the program change,
// and, as a clock follower, a Continue.
TEST_F(LiveMidiTest, ARecorderConnectedAfterTheFirstNoteGetsTheProgramBeforeItsFirstNote) {
  MidiRecorder late;
  ASSERT_TRUE(late.Start("qel-late"));
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:3000 Q",
                            "--midi-out", kRecorder, "--midi-api", "jack", "--midi-clock"}));
  ASSERT_TRUE(
      PollUntil([&] { return FirstOf(recorder_.Events(), 0x90) < recorder_.Events().size(); }, 20));
  EXPECT_EQ(RunToEnd({"jack_connect", "The Zelvarine:The Zelvarine", late.port()}, folder_.path())
                .exit_status,
            0);
  EXPECT_EQ(program_.Wait(60), 0) << folder_.Read("err.txt");
  late.Stop();
  const std::vector<RecordedEvent> events = late.Events();
  const size_t first_note = FirstOf(events, 0x90);
  ASSERT_LT(first_note, events.size()) << "no note reached the late recorder";
  const std::vector<RecordedEvent> before(events.begin(), events.begin() + long(first_note));
  EXPECT_LT(FirstOf(before, 0xC0), before.size()) << "no program change before its first note";
  if (FirstOf(before, 0xC0) < before.size()) {
    EXPECT_EQ(before[FirstOf(before, 0xC0)].bytes, (std::vector<uint8_t>{0xC0, 80}));
  }
  EXPECT_LT(FirstOf(before, 0xFB), before.size()) << "no Continue before its first note";
  ExpectNothingLeftSounding(events);
}

// A listener patched in and out a hundred times a second, while the music plays: the program
// keeps drawing and playing, the stream to the listener that stays is whole, and the run ends
// as it should.
TEST_F(LiveMidiTest, AListenerPatchedInAndOutAHundredTimesASecondChangesNothing) {
  MidiRecorder flapping;
  ASSERT_TRUE(flapping.Start("qel-flapping"));
  ASSERT_TRUE(StartProgram({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:3000 Q",
                            "--midi-out", kRecorder, "--midi-api", "jack", "--midi-clock"}));
  ASSERT_TRUE(
      PollUntil([&] { return FirstOf(recorder_.Events(), 0x90) < recorder_.Events().size(); }, 20));
  jack_client_t* patcher = jack_client_open("qel-patcher", JackNoStartServer, nullptr);
  ASSERT_NE(patcher, nullptr);
  const std::string flapping_port = flapping.port();
  int patched = 0;
  for (int i = 0; i < 200 && !program_.Wait(0); ++i) {
    if (jack_connect(patcher, "The Zelvarine:The Zelvarine", flapping_port.c_str()) == 0) ++patched;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    jack_disconnect(patcher, "The Zelvarine:The Zelvarine", flapping_port.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  jack_client_close(patcher);
  EXPECT_GT(patched, 100);
  EXPECT_EQ(program_.Wait(60), 0) << folder_.Read("err.txt");
  recorder_.Stop();
  flapping.Stop();
  const std::vector<RecordedEvent> events = recorder_.Events();
  EXPECT_GT(RecordedNotes(events).size(), 10U);
  ExpectNothingLeftSounding(events);
}

// A second instance is given another name by JACK, and says it.
TEST_F(LiveMidiTest, ASecondInstanceIsNamedAsJackNamedIt) {
  ASSERT_TRUE(
      StartProgram({"--headless", "--keys", "wait:5000 Q", "--midi-out", "--midi-api", "jack"}));
  ASSERT_TRUE(PollUntil([&] { return JackPortExists("The Zelvarine:The Zelvarine"); }, 20));
  const RunResult second =
      folder_.Run({"--headless", "--keys", "wait:200 Q", "--midi-out", "--midi-api", "jack"});
  EXPECT_EQ(second.exit_status, 0) << second.err;
  EXPECT_NE(second.err.find("MIDI out to The Zelvarine-01\n"), std::string::npos) << second.err;
  program_.Signal(SIGTERM);
  program_.Wait(30);
}

// JACK's long periods: each event still goes at its own frame of the cycle, not at the cycle's
// start, so the onsets keep to the sound's within a millisecond (most of them: the machine is
// shared).
class LiveMidiLongPeriodTest : public LiveMidiTest {
 protected:
  int PeriodFrames() const override { return 1024; }
};

TEST_F(LiveMidiLongPeriodTest, OnsetsLandWithinAMillisecondOfTheSounds) {
  const RunResult run =
      folder_.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:100 W wait:3000 Q",
                   "--midi", "heard.mid", "--midi-out", kRecorder, "--midi-api", "jack"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  recorder_.Stop();
  const std::vector<MidiNote> live = RecordedNotes(recorder_.Events());
  const std::optional<MidiContent> heard = ReadMidi(folder_.Read("heard.mid"));
  ASSERT_TRUE(heard);
  ASSERT_GT(heard->notes.size(), 10u);
  ASSERT_EQ(live.size(), heard->notes.size());
  double shift_s = 0;
  const std::vector<double> errors_s = OnsetErrors_s(live, heard->notes, &shift_s);
  EXPECT_LT(errors_s[errors_s.size() / 2], 0.001) << "the median";
  EXPECT_LT(errors_s[errors_s.size() * 9 / 10], 0.001) << "nine in ten";
}

// No sound devices, so no ALSA sequencer: both options say so and end with status 2.
TEST(LiveMidiWithoutSystems, SayWhatIsNotThere) {
  if (fs::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
  WorkFolder folder;
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"--midi-ports", "--midi-api", "alsa"}, "ALSA: the ALSA sequencer is not there"},
      {{"--headless", "--midi-out", "--midi-api", "alsa"},
       "--midi-out: no MIDI system to send to: the ALSA sequencer is not there"},
      {{"--headless", "--midi-out", "synth", "--midi-api", "jack"},
       "--midi-out: no MIDI system to send to: no JACK server runs"},
      {{"--headless", "--midi-out"},
       "no MIDI system to send to: the ALSA sequencer is not there (no /dev/snd/seq: no sound "
       "driver, or its snd-seq module is not loaded); no JACK server runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> env = OwnEnvironment();
    env.push_back("JACK_DEFAULT_SERVER=qel-test-none-" + std::to_string(::getpid()));
    std::vector<std::string> argv = {ProgramPath().string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run = RunToEnd(argv, folder.path(), env);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Cannot connect"), std::string::npos) << "JACK's own chatter";
    EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << "ALSA's own chatter";
  }
}

}  // namespace
}  // namespace qel::test
