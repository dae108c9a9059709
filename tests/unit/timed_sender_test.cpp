// Live out's sender: messages leave at their times and in their order, and every way it stops
// leaves no note on. A port of the test's own records what it is sent.
#include "backends/live_midi/timed_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "backends/common/wall_clock.h"
#include "tests/support/child_process.h"

namespace qel::io {
namespace {

using Message = std::vector<uint8_t>;
constexpr int64_t kMs = 1'000'000;

struct Sent {
  std::mutex mutex;
  std::vector<Message> messages;
  std::vector<int64_t> at_ns;   // when each was handed over
  std::vector<int64_t> due_ns;  // the time it was handed over with
  std::atomic<bool> there{true};
  std::atomic<int> lost_calls{0};

  std::vector<Message> Messages() {
    std::lock_guard lock(mutex);
    return messages;
  }
  size_t size() {
    std::lock_guard lock(mutex);
    return messages.size();
  }
};

// lead_ns: as a port that places messages at their times itself asks them that long ahead.
class RecordingPort final : public MidiPort {
 public:
  RecordingPort(Sent& sent, int64_t lead_ns) : sent_(sent), lead_ns_(lead_ns) {}
  void Send(std::span<const uint8_t> message, int64_t at_ns) override {
    std::lock_guard lock(sent_.mutex);
    sent_.messages.emplace_back(message.begin(), message.end());
    sent_.at_ns.push_back(SteadyNowNs());
    sent_.due_ns.push_back(at_ns);
  }
  bool StillThere() override { return sent_.there; }
  int64_t lead_ns() const override { return lead_ns_; }

 private:
  Sent& sent_;
  int64_t lead_ns_;
};

std::unique_ptr<TimedSender> MakeSender(Sent& sent, uint8_t program = 80, bool clock = false,
                                        int64_t lead_ns = 0) {
  return std::make_unique<TimedSender>(
      std::make_unique<RecordingPort>(sent, lead_ns), program, [&sent] { ++sent.lost_calls; },
      clock);
}

const Message kAllOff = {0xB0, 123, 0};
Message On(uint8_t key) { return {0x90, key, 100}; }
Message Off(uint8_t key) { return {0x80, key, 0}; }
const Message kPulse = {0xF8}, kStart = {0xFA}, kContinue = {0xFB}, kStop = {0xFC};
const Message kSongStart = {0xF2, 0, 0};  // Song Position Pointer 0

int64_t PulseNs(int tempo) { return std::llround(60e9 / (tempo * TimedSender::kPulsesPerQuarter)); }
int64_t SixteenthNs(int tempo) { return std::llround(240e9 / (tempo * 16)); }

// Where each kind of message was sent, in order.
std::vector<size_t> Where(const std::vector<Message>& messages, const Message& wanted) {
  std::vector<size_t> at;
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i] == wanted) at.push_back(i);
  return at;
}

TEST(TimedSender, SendsTheProgramThenEachNoteAtItsTimesInOrder) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs() + 20 * kMs;
  // Handed in out of order of their offs: the second note's on falls on the first's off.
  sender->Note(t0, t0 + 30 * kMs, t0 + 40 * kMs, 60);
  sender->Note(t0 + 30 * kMs, t0 + 50 * kMs, t0 + 60 * kMs, 60);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 5; }, 10));
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 80}, On(60), Off(60), On(60), Off(60)}));
  std::lock_guard lock(sent.mutex);
  EXPECT_GE(sent.at_ns[1], t0) << "never early";
  EXPECT_GE(sent.at_ns[2], t0 + 30 * kMs);
  EXPECT_GE(sent.at_ns[4], t0 + 50 * kMs);
}

// A port that places messages at their times itself is handed each one its lead ahead, with its
// time: here the lead is far longer than the test could be held up, and the notes far ahead.
TEST(TimedSender, APortWithALeadIsHandedEachMessageThatLongAheadWithItsTime) {
  constexpr int64_t kPortLead_ns = 60'000 * kMs;
  Sent sent;
  auto sender = MakeSender(sent, 80, false, kPortLead_ns);
  const int64_t t0 = SteadyNowNs() + 20'000 * kMs;
  sender->Note(t0, t0 + 300 * kMs, t0 + 400 * kMs, 60);
  sender->Note(t0 + 400 * kMs, t0 + 700 * kMs, t0 + 800 * kMs, 62);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 5; }, 10)) << "not handed ahead";
  EXPECT_LT(SteadyNowNs(), t0) << "the test was held up too long to tell";
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 80}, On(60), Off(60), On(62), Off(62)}));
  std::lock_guard lock(sent.mutex);
  EXPECT_EQ(sent.due_ns,
            (std::vector<int64_t>{t0, t0, t0 + 300 * kMs, t0 + 400 * kMs, t0 + 700 * kMs}));
}

// Without a lead each message is handed over at its time, and with it: never before.
TEST(TimedSender, APortWithoutALeadIsHandedEachMessageAtItsTime) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs() + 20 * kMs;
  sender->Note(t0, t0 + 30 * kMs, t0 + 40 * kMs, 60);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 3; }, 10));
  std::lock_guard lock(sent.mutex);
  EXPECT_EQ(sent.due_ns, (std::vector<int64_t>{t0, t0, t0 + 30 * kMs}));
  for (size_t i = 0; i < sent.due_ns.size(); ++i) EXPECT_GE(sent.at_ns[i], sent.due_ns[i]) << i;
}

// When a sound is heard is an estimate that wavers: a note may come before the one before it has
// ended. It ends that one where it begins, so every note on has its note off, in order.
TEST(TimedSender, ANoteBeforeTheLastOneEndsEndsThatOne) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs() + 20 * kMs;
  sender->Note(t0, t0 + 40 * kMs, t0 + 40 * kMs, 60);
  sender->Note(t0 + 35 * kMs, t0 + 60 * kMs, t0 + 60 * kMs, 60);  // the same key, 5 ms early
  sender->Note(t0 + 55 * kMs, t0 + 70 * kMs, t0 + 70 * kMs, 62);  // another key, 5 ms early
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 7; }, 10));
  EXPECT_EQ(sent.Messages(),
            (std::vector<Message>{{0xC0, 80}, On(60), Off(60), On(60), Off(60), On(62), Off(62)}));
}

TEST(TimedSender, AQuietAfterTheLastSoundSendsAllNotesOffOnce) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs();
  sender->Note(t0, t0 + 5 * kMs, t0 + 10 * kMs, 70);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 4; }, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * TimedSender::kQuiet_ns / kMs));
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 80}, On(70), Off(70), kAllOff}));
}

TEST(TimedSender, SilenceNowEndsWhatSoundsAndDropsWhatIsToCome) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs();
  sender->Note(t0, t0 + 10'000 * kMs, t0 + 10'000 * kMs, 50);                 // long
  sender->Note(t0 + 20'000 * kMs, t0 + 30'000 * kMs, t0 + 30'000 * kMs, 52);  // far ahead
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 2; }, 10));
  sender->SilenceNow();
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 4; }, 10));
  sender.reset();  // nothing sounds: nothing more to end
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 80}, On(50), Off(50), kAllOff}));
}

TEST(TimedSender, SilenceAtComesAfterWhatIsDueBeforeIt) {
  Sent sent;
  auto sender = MakeSender(sent, 0);
  const int64_t t0 = SteadyNowNs() + 10 * kMs;
  sender->SilenceAt(t0 + 15 * kMs);  // a pause, with a note still to be heard before it
  sender->Note(t0, t0 + 10 * kMs, t0 + 10 * kMs, 64);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 4; }, 10));
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 0}, On(64), Off(64), kAllOff}));
}

TEST(TimedSender, EndingWhileANoteSoundsEndsIt) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs();
  sender->Note(t0, t0 + 60'000 * kMs, t0 + 60'000 * kMs, 40);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 2; }, 10));
  const int64_t ending = SteadyNowNs();
  sender.reset();
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 80}, On(40), Off(40), kAllOff}));
  EXPECT_LT(sent.at_ns.back() - ending, 2 * TimedSender::kDrain_ns) << "not its natural end";
}

TEST(TimedSender, APortGoneTakesNothingMoreAndIsToldOnce) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs();
  sender->Note(t0, t0 + 60'000 * kMs, t0 + 60'000 * kMs, 45);
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 2; }, 10));
  sent.there = false;
  ASSERT_TRUE(test::PollUntil([&] { return sender->lost(); }, 10));
  sender->Note(SteadyNowNs(), SteadyNowNs() + kMs, SteadyNowNs() + kMs, 47);
  sender.reset();
  EXPECT_EQ(sent.lost_calls, 1);
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC0, 80}, On(45)}));
}

// Each note on its channel at its velocity: the program change on a channel before its first
// note, and a silence ends every channel's notes.
TEST(TimedSender, EachNoteGoesOnItsChannelAtItsVelocity) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs() + 20 * kMs;
  sender->Note(t0, t0 + 10 * kMs, t0 + 10 * kMs, 60, 120, {.channel = 2, .velocity = 112});
  sender->Note(t0 + 10 * kMs, t0 + 20 * kMs, t0 + 20 * kMs, 60, 120,
               {.channel = 3, .velocity = 80});
  sender->Note(t0 + 20 * kMs, t0 + 60'000 * kMs, t0 + 60'000 * kMs, 64, 120, {.channel = 2});
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 7; }, 10));
  sender->SilenceNow();
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= 10; }, 10));
  sender.reset();
  EXPECT_EQ(sent.Messages(), (std::vector<Message>{{0xC2, 80},
                                                   {0x92, 60, 112},
                                                   {0x82, 60, 0},
                                                   {0xC3, 80},
                                                   {0x93, 60, 80},
                                                   {0x83, 60, 0},
                                                   {0x92, 64, 100},
                                                   {0x82, 64, 0},
                                                   {0xB2, 123, 0},
                                                   {0xB3, 123, 0}}));
}

// A channel that played untuned before a tuning was chosen is set up for it at its first tuned
// note, once; a channel new to the tuned notes gets its program change first.
TEST(TimedSender, AChannelPlayedUntunedIsSetUpAtItsFirstTunedNote) {
  Sent sent;
  auto sender = MakeSender(sent);
  const int64_t t0 = SteadyNowNs() + 20 * kMs;
  const TunedPitch pitch = *TunePitch(450);
  const NoteStyle tuned{.channel = 0, .tuning = TuningForm::kPitchBend, .pitch = pitch};
  NoteStyle next = tuned;
  next.channel = 1;
  sender->Note(t0, t0 + 10 * kMs, t0 + 10 * kMs, 60);
  sender->Note(t0 + 10 * kMs, t0 + 20 * kMs, t0 + 20 * kMs, pitch.key, 120, tuned);
  sender->Note(t0 + 20 * kMs, t0 + 30 * kMs, t0 + 30 * kMs, pitch.key, 120, next);
  sender->Note(t0 + 30 * kMs, t0 + 40 * kMs, t0 + 40 * kMs, pitch.key, 120, tuned);
  std::vector<Message> expected = {{0xC0, 80}, On(60), Off(60)};
  auto add = [&](const std::vector<MidiBytes>& messages) {
    for (const MidiBytes& m : messages) expected.emplace_back(m.begin(), m.end());
  };
  add(ChannelSetup(TuningForm::kPitchBend, 0));
  add({PitchMessage(TuningForm::kPitchBend, 0, pitch),
       {0x90, pitch.key, 100},
       {0x80, pitch.key, 0},
       {0xC1, 80}});
  add(ChannelSetup(TuningForm::kPitchBend, 1));
  add({PitchMessage(TuningForm::kPitchBend, 1, pitch),
       {0x91, pitch.key, 100},
       {0x81, pitch.key, 0},
       PitchMessage(TuningForm::kPitchBend, 0, pitch),
       {0x90, pitch.key, 100},
       {0x80, pitch.key, 0}});
  ASSERT_TRUE(test::PollUntil([&] { return sent.size() >= expected.size(); }, 10));
  EXPECT_EQ(sent.Messages(), expected);
}

// MIDI clock: Start before the first note, 24 pulses a quarter note at each note's tempo, the
// pulses counted from each note, and Stop when the music stops. The notes are handed in well
// ahead of their times, so that a test held up on a busy machine still gives them in time.
constexpr int64_t kLead_ns = 100 * kMs;

TEST(TimedSenderClock, PulsesAtTheTempoOfEachNote) {
  struct Case {
    int first_tempo, second_tempo;  // quarter notes per minute, of two sixteenths in a row
  };
  const Case cases[] = {{120, 120}, {255, 255}, {40, 40}, {120, 60}, {60, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first_tempo) + " then " + std::to_string(c.second_tempo));
    Sent sent;
    auto sender = MakeSender(sent, 80, true);
    const int64_t t0 = SteadyNowNs() + kLead_ns;
    const int64_t t1 = t0 + SixteenthNs(c.first_tempo), t2 = t1 + SixteenthNs(c.second_tempo);
    sender->Note(t0, t0 + SixteenthNs(c.first_tempo) * 7 / 8, t1, 60, c.first_tempo);
    sender->Note(t1, t1 + SixteenthNs(c.second_tempo) * 7 / 8, t2, 62, c.second_tempo);
    sender->SilenceAt(t2);  // the end: nothing after the last sixteenth
    ASSERT_TRUE(test::PollUntil([&] { return !Where(sent.Messages(), kAllOff).empty(); }, 10));
    const std::vector<Message> messages = sent.Messages();
    ASSERT_EQ(messages.front(), (Message{0xC0, 80}));
    EXPECT_EQ(messages[1], kSongStart);
    EXPECT_EQ(messages[2], kStart);
    EXPECT_EQ(messages[3], kPulse) << "the first note on a pulse";
    EXPECT_EQ(messages[4], On(60));
    EXPECT_EQ(messages[messages.size() - 2], kStop) << "then what sounds ends";
    EXPECT_EQ(Where(messages, kStart).size(), 1u);
    const std::vector<size_t> pulses = Where(messages, kPulse);
    ASSERT_EQ(pulses.size(), 12u) << "six to a sixteenth, none at the end";
    std::lock_guard lock(sent.mutex);
    for (size_t k = 0; k < pulses.size(); ++k) {
      const int64_t due = k < 6 ? t0 + int64_t(k) * PulseNs(c.first_tempo)
                                : t1 + int64_t(k - 6) * PulseNs(c.second_tempo);
      EXPECT_GE(sent.at_ns[pulses[k]], due - 1000) << "pulse " << k << " never early";
    }
    EXPECT_EQ(messages[pulses[6] + 1], On(62)) << "the second note on its pulse";
  }
}

// Handed a lead ahead, the clock's messages carry their times: Start and the first pulse the first
// note's, each pulse its own, counted from each note at its tempo, and Stop the silence's.
TEST(TimedSenderClock, APortWithALeadIsHandedThePulsesWithTheirTimes) {
  constexpr int64_t kPortLead_ns = 60'000 * kMs;
  constexpr int kTempo = 120;
  Sent sent;
  auto sender = MakeSender(sent, 80, true, kPortLead_ns);
  const int64_t t0 = SteadyNowNs() + 20'000 * kMs, t1 = t0 + SixteenthNs(kTempo);
  const int64_t t2 = t1 + SixteenthNs(kTempo);
  {
    // The port is held busy meanwhile: all of it is known before the first message goes.
    std::lock_guard busy(sent.mutex);
    sender->Note(t0, t0 + SixteenthNs(kTempo) / 2, t1, 60, kTempo);
    sender->Note(t1, t1 + SixteenthNs(kTempo) / 2, t2, 62, kTempo);
    sender->SilenceAt(t2);
  }
  ASSERT_TRUE(test::PollUntil([&] { return !Where(sent.Messages(), kAllOff).empty(); }, 10));
  EXPECT_LT(SteadyNowNs(), t0) << "the test was held up too long to tell";
  const std::vector<Message> messages = sent.Messages();
  std::lock_guard lock(sent.mutex);
  EXPECT_EQ(sent.due_ns[Where(messages, kStart).at(0)], t0);
  EXPECT_EQ(sent.due_ns[Where(messages, kStop).at(0)], t2);
  const std::vector<size_t> pulses = Where(messages, kPulse);
  ASSERT_EQ(pulses.size(), 12u);
  for (size_t k = 0; k < pulses.size(); ++k) {
    const int64_t due = (k < 6 ? t0 : t1) + int64_t(k % 6) * PulseNs(kTempo);
    EXPECT_NEAR(double(sent.due_ns[pulses[k]]), double(due), 1000) << "pulse " << k;
  }
  for (size_t i = 1; i < messages.size(); ++i)
    EXPECT_GE(sent.due_ns[i], sent.due_ns[i - 1]) << "in time order, message " << i;
}

// A note that comes after the pulses of the rest before it went to a port with a lead (it came
// late) sends none of them again: the count goes on after the last, on the note's grid.
TEST(TimedSenderClock, ANoteLateToAPortWithALeadSendsNoPulseTwice) {
  constexpr int64_t kPortLead_ns = 60'000 * kMs;
  constexpr int kTempo = 120;
  Sent sent;
  auto sender = MakeSender(sent, 80, true, kPortLead_ns);
  // The second note outlasts the rest's silence, so the pulses handed over for the rest all fall
  // within it.
  const int64_t t0 = SteadyNowNs() + 20'000 * kMs, t1 = t0 + SixteenthNs(kTempo);
  const int64_t t2 = t1 + 2 * SixteenthNs(kTempo);
  ASSERT_GT(t2 - t1, TimedSender::kQuiet_ns);
  sender->Note(t0, t0 + SixteenthNs(kTempo) / 2, t1, 60, kTempo);
  // The note's pulses and the rest's, up to the silence due kQuiet_ns after its sound.
  size_t handed = 0;
  while (int64_t(handed) * PulseNs(kTempo) < t1 - t0 + TimedSender::kQuiet_ns) ++handed;
  ASSERT_TRUE(
      test::PollUntil([&] { return Where(sent.Messages(), kPulse).size() == handed; }, 10));
  {
    std::lock_guard busy(sent.mutex);  // the silence is known before the note goes
    sender->Note(t1, t1 + SixteenthNs(kTempo) / 2, t2, 62, kTempo);
    sender->SilenceAt(t2);
  }
  ASSERT_TRUE(test::PollUntil([&] { return !Where(sent.Messages(), kAllOff).empty(); }, 10));
  const std::vector<size_t> pulses = Where(sent.Messages(), kPulse);
  std::lock_guard lock(sent.mutex);
  ASSERT_EQ(pulses.size(), size_t((t2 - t0) / PulseNs(kTempo)));
  for (size_t k = 0; k < pulses.size(); ++k)
    EXPECT_NEAR(double(sent.due_ns[pulses[k]]), double(t0 + int64_t(k) * PulseNs(kTempo)), 1000)
        << "pulse " << k;
}

// When a sound is heard wavers, and a note that comes after a gap is off the pulses' beat: the
// pulse nearest to a note moves to it, so the count keeps to the music and none comes twice.
TEST(TimedSenderClock, ThePulseNearestToANoteMovesToIt) {
  const int kTempo = 120;
  const int64_t pulse = PulseNs(kTempo);
  struct Case {
    const char* what;
    int64_t off_beat_ns;  // the second note's, from where the pulses would put it
  };
  const Case cases[] = {{"late", pulse / 4}, {"early", -pulse / 4}, {"far late", pulse * 3 / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sent sent;
    auto sender = MakeSender(sent, 80, true);
    const int64_t t0 = SteadyNowNs() + kLead_ns;
    const int64_t t1 = t0 + SixteenthNs(kTempo) + c.off_beat_ns, t2 = t1 + SixteenthNs(kTempo);
    sender->Note(t0, t0 + SixteenthNs(kTempo) / 2, t0 + SixteenthNs(kTempo), 60);
    sender->Note(t1, t1 + SixteenthNs(kTempo) / 2, t2, 62);
    sender->SilenceAt(t2);
    ASSERT_TRUE(test::PollUntil([&] { return !Where(sent.Messages(), kAllOff).empty(); }, 10));
    const std::vector<Message> messages = sent.Messages();
    const std::vector<size_t> pulses = Where(messages, kPulse);
    // Far late, the note is nearer to the pulse after the one it was due on: a pulse more.
    EXPECT_EQ(pulses.size(), c.off_beat_ns > pulse / 2 ? 13u : 12u);
    const size_t second_on = Where(messages, On(62)).front();
    std::lock_guard lock(sent.mutex);
    const auto next =
        std::find_if(pulses.begin(), pulses.end(), [&](size_t i) { return i > second_on; });
    ASSERT_NE(next, pulses.end());
    EXPECT_GE(sent.at_ns[*next], t1 + pulse - 1000) << "the pulses counted from the note";
  }
}

TEST(TimedSenderClock, StopsWithEverySilenceAndContinuesWithTheNextNote) {
  Sent sent;
  auto sender = MakeSender(sent, 80, true);
  const int64_t t0 = SteadyNowNs();
  sender->Note(t0, t0 + 5 * kMs, t0 + 10 * kMs, 70);
  // The music stops (M): a quiet after the last sound.
  ASSERT_TRUE(test::PollUntil([&] { return !Where(sent.Messages(), kStop).empty(); }, 10));
  const int64_t t1 = SteadyNowNs();
  sender->Note(t1, t1 + 60'000 * kMs, t1 + 60'000 * kMs, 72);
  ASSERT_TRUE(test::PollUntil([&] { return Where(sent.Messages(), kContinue).size() == 1; }, 10));
  sender->SilenceNow();  // Esc, a quit signal
  ASSERT_TRUE(test::PollUntil([&] { return Where(sent.Messages(), kStop).size() == 2; }, 10));
  sender.reset();
  const std::vector<Message> messages = sent.Messages();
  // A rest is no new song: a DAW following goes on from where it stopped.
  EXPECT_EQ(Where(messages, kStart).size(), 1u);
  EXPECT_EQ(Where(messages, kSongStart).size(), 1u);
  EXPECT_EQ(Where(messages, kStop).size(), 2u) << "no Stop more at the end, stopped already";
  EXPECT_EQ(messages.back(), kAllOff);
  // Nothing of the clock between a Stop and the Continue.
  const size_t first_stop = Where(messages, kStop)[0], resume = Where(messages, kContinue)[0];
  EXPECT_LT(first_stop, resume);
  for (size_t i = first_stop; i < resume; ++i) EXPECT_NE(messages[i], kPulse) << i;
}

// A note from the start (a new drawing) is the song's start again, stopped or running: the song
// position goes back to 0 while the clock is stopped, then Start.
TEST(TimedSenderClock, ANoteFromTheStartStartsTheSongAgain) {
  struct Case {
    const char* what;
    bool rest_before;  // the music stopped before the new drawing's first note
  };
  const Case cases[] = {{"while the music sounds", false}, {"after a rest", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sent sent;
    auto sender = MakeSender(sent, 80, true);
    const int64_t t0 = SteadyNowNs() + kLead_ns;
    const int64_t t1 = t0 + (c.rest_before ? 4 * TimedSender::kQuiet_ns : 20 * kMs);
    sender->Note(t0, t0 + 10 * kMs, t0 + 20 * kMs, 60);
    if (c.rest_before) {
      ASSERT_TRUE(test::PollUntil([&] { return !Where(sent.Messages(), kStop).empty(); }, 10));
    }
    sender->Note(t1, t1 + 10 * kMs, t1 + 20 * kMs, 62, 120, {.from_start = true});
    sender->SilenceAt(t1 + 20 * kMs);
    ASSERT_TRUE(test::PollUntil([&] { return Where(sent.Messages(), kStop).size() == 2; }, 10));
    const std::vector<Message> messages = sent.Messages();
    EXPECT_TRUE(Where(messages, kContinue).empty());
    ASSERT_EQ(Where(messages, kStart).size(), 2u);
    ASSERT_EQ(Where(messages, kSongStart).size(), 2u);
    const size_t second_start = Where(messages, kStart)[1];
    EXPECT_EQ(messages[second_start - 1], kSongStart);
    EXPECT_LT(Where(messages, kStop)[0], second_start - 1) << "the position set while stopped";
    EXPECT_EQ(messages[second_start + 1], kPulse);
    EXPECT_EQ(messages[second_start + 2], On(62));
  }
}

// The end of the run, and live out turned off, while the music sounds: Stop, then what sounds
// ends.
TEST(TimedSenderClock, EndingWhileTheMusicSoundsStopsTheClock) {
  Sent sent;
  auto sender = MakeSender(sent, 80, true);
  const int64_t t0 = SteadyNowNs();
  sender->Note(t0, t0 + 60'000 * kMs, t0 + 60'000 * kMs, 40);
  ASSERT_TRUE(test::PollUntil([&] { return Where(sent.Messages(), kPulse).size() >= 3; }, 10));
  sender.reset();
  const std::vector<Message> messages = sent.Messages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(std::vector<Message>(messages.end() - 3, messages.end()),
            (std::vector<Message>{kStop, Off(40), kAllOff}));
  EXPECT_EQ(Where(messages, kStop).size(), 1u);
}

}  // namespace
}  // namespace qel::io
