// OSC end to end: Debian's oscsend drives a headless run's --osc-in, whose journal must hold the
// keys the messages stand for while junk passes; a receiver of the test's own takes --osc-out's
// notes, which must be the run's --midi notes, and its points.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

bool OscToolsInstalled() {
  return RunToEnd({"sh", "-c", "command -v oscsend"}, ".").exit_status == 0;
}

// The keys of a journal, in order, as its key lines name them.
std::vector<std::string> JournalKeys(const std::string& journal) {
  std::vector<std::string> keys;
  static const std::regex kKeyLine("\nkey [0-9]+ ([^\n]+)");
  for (auto it = std::sregex_iterator(journal.begin(), journal.end(), kKeyLine);
       it != std::sregex_iterator(); ++it)
    keys.push_back((*it)[1]);
  return keys;
}

TEST(Osc, MessagesInAreTheirKeysAndJunkIsLetPass) {
  if (!OscToolsInstalled()) GTEST_SKIP() << "liblo-tools is not installed (scripts/setup test)";
  WorkFolder folder;
  ChildProcess program;
  ASSERT_TRUE(program.Start({ProgramPath().string(), "--headless", "--osc-in", "0", "--clock",
                             "12:00:00.00", "--max-seconds", "60", "--journal", "session.txt"},
                            OwnEnvironment(), folder.path(), folder / "out.txt",
                            folder / "err.txt"));
  std::smatch port;
  const std::regex kListening("OSC in on 127\\.0\\.0\\.1:([0-9]+)");
  ASSERT_TRUE(PollUntil(
      [&] {
        static std::string err;
        err = folder.Read("err.txt");
        return std::regex_search(err, port, kListening);
      },
      20))
      << folder.Read("err.txt");
  const std::string at = port[1];
  auto send = [&](std::vector<std::string> message) {
    message.insert(message.begin(), {"oscsend", "127.0.0.1", at});
    EXPECT_EQ(RunToEnd(message, folder.path()).exit_status, 0) << message[3];
  };
  // Junk first, between the messages that count: none of it may act or end the run.
  const std::string huge(60000, 'A');
  const std::vector<std::vector<std::string>> sent = {
      {"/qel/generator", "i", "3"},
      {"/qel/generator", "s", "3"},
      {"/qel/no-such", "i", "1"},
      {"/qel/set-tempo", "f", "140"},
      {"/qel/set-tempo", "i", "999"},
      {"/qel/key", "s", huge},
      {"/qel/key", "s", "Space"},
      {"/qel/key", "i", "7"},
      {"/elsewhere"},
      {"/qel/scale", "i", "1"},
      {"/qel/symmetry", "i", "20"},
      // The end comes from OSC too, however long a busy machine takes to send the rest.
      {"/qel/key", "s", "Q"},
      {"/qel/key", "s", "Space"},
  };
  EXPECT_EQ(RunToEnd({"bash", "-c", "printf 'junk' > /dev/udp/127.0.0.1/" + at}, folder.path())
                .exit_status,
            0);
  for (const std::vector<std::string>& message : sent) send(message);
  const std::optional<int> status = program.Wait(30);
  ASSERT_TRUE(status) << "the run did not end";
  EXPECT_EQ(*status, 0) << folder.Read("err.txt");
  EXPECT_EQ(JournalKeys(folder.Read("session.txt")),
            (std::vector<std::string>{"F3", "tempo:140", "Space", "Right", "@", "Q", "Space"}));
  const std::string err = folder.Read("err.txt");
  EXPECT_NE(err.find("ignored 1 malformed packets, 2 messages to unknown addresses, 4 messages "
                     "with arguments no key stands for"),
            std::string::npos)
      << err;
}

// What a receiver on loopback got: each /qel/note's pitch, and the points.
struct Received {
  std::mutex lock;
  std::vector<int> pitches;
  std::atomic<int> points{0};
};

// liblo's arguments are not always aligned as lo_arg is: read whole.
int32_t IntAt(const lo_arg* value) {
  int32_t number = 0;
  std::memcpy(&number, value, sizeof number);
  return number;
}

int TakeNote(const char*, const char*, lo_arg** argv, int, lo_message, void* data) {
  auto* received = static_cast<Received*>(data);
  std::lock_guard hold(received->lock);
  received->pitches.push_back(IntAt(argv[0]));
  return 0;
}

int TakePoint(const char*, const char*, lo_arg** argv, int, lo_message, void* data) {
  auto* received = static_cast<Received*>(data);
  const int32_t x = IntAt(argv[0]), y = IntAt(argv[1]);
  EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << x << " " << y;
  ++received->points;
  return 0;
}

TEST(Osc, OutSendsTheNotesHeardAndThePointsShown) {
  Received received;
  lo_server_thread server = lo_server_thread_new(nullptr, nullptr);
  ASSERT_NE(server, nullptr);
  lo_server_thread_add_method(server, "/qel/note", "ifi", TakeNote, &received);
  lo_server_thread_add_method(server, "/qel/point", "iii", TakePoint, &received);
  lo_server_thread_start(server);
  const std::string port = std::to_string(lo_server_thread_get_port(server));
  WorkFolder folder;
  const RunResult run =
      folder.Run({"--headless", "--osc-out", "127.0.0.1:" + port, "--clock", "12:00:00.00",
                  "--keys", "M wait:2500 Q", "--max-seconds", "4", "--midi", "heard.mid"});
  lo_server_thread_stop(server);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::optional<MidiContent> heard = ReadMidi(folder.Read("heard.mid"));
  ASSERT_TRUE(heard);
  std::vector<int> pitches;
  for (const MidiNote& note : heard->notes) pitches.push_back(note.key);
  ASSERT_FALSE(pitches.empty());
  EXPECT_EQ(received.pitches, pitches);
  EXPECT_GT(received.points, 0);
  EXPECT_NE(run.err.find(std::to_string(pitches.size()) + " notes and " +
                         std::to_string(received.points) + " points"),
            std::string::npos)
      << run.err;
  lo_server_thread_free(server);
}

}  // namespace
}  // namespace qel::test
