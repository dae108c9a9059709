#include "tests/support/jack_session.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>

namespace qel::test {
namespace {

// JACK's own tools, asked again and again while a server starts or a port comes: a server that is
// wedged (paused, or on a machine too busy) must not hold a question up for ever.
constexpr double kJackTool_s = 10;

RunResult AskJack(const std::vector<std::string>& args) {
  return RunToEnd(args, std::filesystem::temp_directory_path(), {}, kJackTool_s);
}

// The lines a client has written out whole so far (while it runs, the last may be half written).
std::vector<std::string> WrittenLines(const TempFolder& folder, const std::string& name) {
  std::string text = folder.Read(name);
  text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  return Lines(text);
}

// An event's bytes, two hex digits each, to the end of the line.
std::vector<uint8_t> HexBytes(std::istringstream& in) {
  std::vector<uint8_t> bytes;
  std::string byte;
  while (in >> byte && byte.size() == 2 && std::isxdigit(uint8_t(byte[0])) &&
         std::isxdigit(uint8_t(byte[1])))
    bytes.push_back(uint8_t(std::stoi(byte, nullptr, 16)));
  return bytes;
}

}  // namespace

bool JackServer::Installed() {
  return RunToEnd({"sh", "-c", "command -v jackd"}, std::filesystem::temp_directory_path())
             .exit_status == 0;
}

bool JackServer::Start(int period_frames, std::string* why) {
  // A name of its own each time: a server just stopped may still hold its name for a moment.
  static int started = 0;
  name_ = "qel-test-" + std::to_string(::getpid()) + "-" + std::to_string(started++);
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  // Real-time scheduling where the machine grants it (jackd goes on without it where not), so
  // that a busy machine does not make the clients late.
  server_.Start({"jackd", "-n", name_, "-d", "dummy", "-r", std::to_string(kRate_hz), "-p",
                 std::to_string(period_frames)},
                OwnEnvironment(), folder_.path(), folder_ / "jackd.out", folder_ / "jackd.err");
  const bool up = PollUntil([] { return AskJack({"jack_wait", "-c"}).out == "running\n"; });
  if (!up) *why = "the JACK server did not start: " + folder_.Read("jackd.err");
  return up;
}

void JackServer::Stop() {
  Resume();  // a paused server could not end
  server_.Stop();
  if (!name_.empty()) ::unsetenv("JACK_DEFAULT_SERVER");
  name_.clear();
}

bool JackPortExists(const std::string& port) {
  const RunResult listed = AskJack({"jack_lsp"});
  for (const std::string& line : Lines(listed.out))
    if (line == port) return true;
  return false;
}

bool MidiRecorder::Start(const std::string& client) {
  client_ = client;
  if (!recorder_.Start({QEL_MIDI_RECORDER, client}, OwnEnvironment(), folder_.path(),
                       folder_ / "events.txt", folder_ / "recorder.err"))
    return false;
  return PollUntil([this] { return JackPortExists(port()); });
}

std::vector<RecordedEvent> MidiRecorder::Events() const {
  // Lines such as "8123456789: 90 4c 64".
  std::vector<RecordedEvent> events;
  for (const std::string& line : WrittenLines(folder_, "events.txt")) {
    std::istringstream in(line);
    RecordedEvent event{};
    char colon = 0;
    if (!(in >> event.at_us >> colon) || colon != ':') continue;
    event.bytes = HexBytes(in);
    events.push_back(std::move(event));
  }
  return events;
}

bool MidiSender::Start(const std::string& client) {
  client_ = client;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const bool started = sender_.Start({QEL_MIDI_SENDER, client}, OwnEnvironment(), folder_.path(),
                                     folder_ / "sent.txt", folder_ / "sender.err", -1, ends[1]);
  ::close(ends[1]);
  script_fd_ = ends[0];
  return started && PollUntil([this] { return !sender_.Running() || JackPortExists(port()); }) &&
         sender_.Running();
}

void MidiSender::Send(const std::string& commands) {
  std::string text = commands;
  if (text.empty() || text.back() != '\n') text += '\n';
  // A sender that has ended takes no more: the next Sync says so.
  for (size_t at = 0; at < text.size();) {
    const ssize_t n = ::send(script_fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += size_t(n);
  }
}

std::vector<std::string> MidiSender::Answers(const std::vector<std::string>& words) const {
  std::vector<std::string> answers;
  for (const std::string& line : WrittenLines(folder_, "sent.txt"))
    for (const std::string& word : words)
      if (line == word || line.rfind(word + " ", 0) == 0) answers.push_back(line);
  return answers;
}

std::string MidiSender::NthAnswer(size_t n, const std::vector<std::string>& words,
                                  double timeout_s) {
  std::vector<std::string> answers;
  PollUntil(
      [&] {
        answers = Answers(words);
        return answers.size() >= n || !sender_.Running();
      },
      timeout_s);
  answers = Answers(words);  // all it wrote, should it have ended just now
  return answers.size() >= n ? answers[n - 1] : "";
}

bool MidiSender::Connect(const std::string& port, std::string* why) {
  Send("connect " + port);
  *why = NthAnswer(++connects_, {"ok", "error"}, 10);
  if (why->empty()) *why = "no answer: " + Errors();
  return *why == "ok";
}

bool MidiSender::Sync(double timeout_s) {
  Send("sync");
  return NthAnswer(++syncs_, {"done"}, timeout_s) == "done";
}

std::vector<SentEvent> MidiSender::Sent() const {
  // Lines such as "sent 8123456789 90 4c 64", among the answers.
  std::vector<SentEvent> events;
  for (const std::string& line : WrittenLines(folder_, "sent.txt")) {
    std::istringstream in(line);
    std::string word;
    SentEvent event{};
    if (!(in >> word >> event.at_us) || word != "sent") continue;
    event.bytes = HexBytes(in);
    events.push_back(std::move(event));
  }
  return events;
}

void MidiSender::Stop() {
  if (script_fd_ < 0) return;
  ::close(script_fd_);  // the end of its script
  script_fd_ = -1;
  if (!sender_.Wait(10)) sender_.Kill();
}

TransportMaster::~TransportMaster() {
  master_.Kill();
  if (commands_fd_ >= 0) ::close(commands_fd_);
}

bool TransportMaster::Start(const std::string& client, double bpm) {
  // A socket rather than a pipe, so that a command sent to a master that has gone fails rather
  // than ends the test (SIGPIPE).
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  commands_fd_ = ends[0];
  const bool started =
      master_.Start({QEL_TRANSPORT_MASTER, client, std::to_string(bpm)}, OwnEnvironment(),
                    folder_.path(), folder_ / "master.out", folder_ / "master.err", -1, ends[1]);
  ::close(ends[1]);
  return started && PollUntil([this] {
           return folder_.Read("master.out") == "ready\n" || !master_.Running();
         }) &&
         master_.Running();
}

bool TransportMaster::Send(const std::string& command) {
  const std::string line = command + "\n";
  return commands_fd_ >= 0 &&
         ::send(commands_fd_, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
}

void TransportMaster::Quit() {
  Send("quit");
  if (!master_.Wait(kJackTool_s)) master_.Kill();
}

std::vector<MidiNote> RecordedNotes(const std::vector<RecordedEvent>& events) {
  std::vector<MidiNote> notes;
  std::map<int, size_t> sounding;  // key: the note it began
  PitchTracker pitches;
  for (const RecordedEvent& e : events) {
    pitches.Take(e.bytes);
    if (e.bytes.size() != 3) continue;
    const int status = e.bytes[0] & 0xF0, key = e.bytes[1];
    const double at_s = double(e.at_us) * 1e-6;
    const bool on = status == 0x90 && e.bytes[2] > 0;
    const bool off = status == 0x80 || (status == 0x90 && e.bytes[2] == 0);
    if (on) {
      sounding[key] = notes.size();
      notes.push_back(
          {at_s, -1, key, e.bytes[0] & 0x0F, e.bytes[2], pitches.KeyHz(e.bytes[0] & 0x0F, key)});
    } else if (off && sounding.count(key)) {
      notes[sounding[key]].off_s = at_s;
      sounding.erase(key);
    }
  }
  return notes;
}

}  // namespace qel::test
