// Live out's sender: messages leave at their times and in their order, and every way it stops
// leaves no note on. A port of the test's own records what it is sent.
#include "backends/live_midi/timed_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "backends/common/wall_clock.h"
#include "tests/support/child_process.h"

namespace qel::platform {
namespace {

using Message = std::vector<uint8_t>;
constexpr int64_t kMs = 1'000'000;

struct Sent {
  std::mutex mutex;
  std::vector<Message> messages;
  std::vector<int64_t> at_ns;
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

class RecordingPort final : public MidiPort {
 public:
  explicit RecordingPort(Sent& sent) : sent_(sent) {}
  void Send(std::span<const uint8_t> message) override {
    std::lock_guard lock(sent_.mutex);
    sent_.messages.emplace_back(message.begin(), message.end());
    sent_.at_ns.push_back(SteadyNowNs());
  }
  bool StillThere() override { return sent_.there; }

 private:
  Sent& sent_;
};

std::unique_ptr<TimedSender> MakeSender(Sent& sent, uint8_t program = 80) {
  return std::make_unique<TimedSender>(std::make_unique<RecordingPort>(sent), program,
                                       [&sent] { ++sent.lost_calls; });
}

const Message kAllOff = {0xB0, 123, 0};
Message On(uint8_t key) { return {0x90, key, 100}; }
Message Off(uint8_t key) { return {0x80, key, 0}; }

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

}  // namespace
}  // namespace qel::platform
