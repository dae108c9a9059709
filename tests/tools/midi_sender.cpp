// A JACK client for the tests: plays MIDI out of its port at the moments a script on standard
// input gives, each event at its own frame within the cycle, and says on standard output what it
// sent and when.
//   midi_sender CLIENT   (its port: CLIENT:output)
//
// The script, a command a line (numbers decimal, a channel 1 to 16, data bytes 0 to 127):
//   connect PORT                 connects CLIENT:output to PORT; answers "ok" or "error WHY"
//   note CH KEY VEL              note on (VEL 0 is sent as it is: a note on of velocity 0)
//   off CH KEY [VEL]             note off, of velocity 0 unless given
//   cc CH NUMBER VALUE           control change
//   program CH NUMBER            program change
//   raw HEX...                   these bytes as one event, whatever they are: a running status's
//                                data bytes, SysEx, an unknown status (raw f0 7e 7f 09 01 f7)
//   start | continue | stop      the real-time messages of those names
//   spp SIXTEENTHS               Song Position Pointer, 0 to 16383
//   clock BPM COUNT [JITTER_US]  COUNT pulses 24 a quarter at BPM (decimals allowed), the first at
//                                once, each moved at random by up to JITTER_US either way. The
//                                clock runs beside the script: what follows plays between pulses.
//   wait MS                      what follows plays MS (decimals allowed) later
//   sync                         answers "done" once everything before it has been sent
//   quit                         ends at once, as the end of the input does; use sync before it
// Empty lines and lines beginning with # are passed over. A line it cannot read ends it with
// status 2 and the line on standard error: a script's mistake is never played around.
//
// The script has its own time: a command plays where the waits before it have brought that time,
// or, when the script is behind, as soon as an event read now can be in time for its cycle (two
// periods and 10 ms after it is read); so a script written all at once keeps its spacing to the
// frame, a clock's pulses included (the moment of pulse i is worked out from the clock's start,
// never summed up from rounded steps).
// Each event sent is a line "sent AT_US HEX..." with AT_US the moment it is due on the steady
// clock (CLOCK_MONOTONIC, in microseconds), as tests/tools/midi_recorder.cpp stamps what it gets:
// the moment this client's cycle ran, plus the event's offset into it. The moments are kept on
// that clock, not in the server's frames, for the recorder's reason: a busy machine's cycles run
// late, and the server's frame count drifts from real time.
//
// The process callback neither allocates nor locks: the events come to it through one ring, in
// the order they are due, and what it wrote goes back through another.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A record in either ring: this header, then its bytes. Towards the callback `at` is the moment
// the event is due (ns); back from it, the moment it was written for (µs), or -1 when it is larger
// than a JACK MIDI buffer takes.
struct Header {
  int64_t at;
  uint32_t size;
};

constexpr size_t kRing_bytes = 1 << 20;
constexpr auto kPumpNap = std::chrono::milliseconds(1);

jack_client_t* g_client = nullptr;
jack_port_t* g_output = nullptr;
jack_ringbuffer_t* g_to_cycle = nullptr;    // the pump thread to the process callback
jack_ringbuffer_t* g_from_cycle = nullptr;  // the process callback to the pump thread
double g_ns_per_frame = 0;
// How far ahead of its moment an event goes to the callback, and so the earliest an event read
// now is played: the cycle before its own must have it, the pump thread may be late.
int64_t g_lead_ns = 0;

// The events not yet handed to the callback, by their moment (ns on the steady clock), events of
// one moment in the order they came; and the script's time.
struct Timeline {
  std::mutex mutex;
  std::multimap<int64_t, Bytes> events;
  int64_t script_ns = 0;
  uint64_t scheduled = 0;  // events ever put on it
};
Timeline g_timeline;
std::atomic<uint64_t> g_reported{0};  // events the callback has handled and the pump told of
std::atomic<bool> g_ending{false};
std::mutex g_stdout;

int64_t Now_ns() { return int64_t(jack_get_time()) * 1000; }

void Answer(const std::string& line) {
  const std::lock_guard<std::mutex> lock(g_stdout);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Writes the events due before this cycle ends, each at its offset into the cycle.
int Process(jack_nframes_t frames, void* /*arg*/) {
  const jack_time_t cycle_us = jack_get_time();
  const int64_t cycle_ns = int64_t(cycle_us) * 1000;
  const int64_t end_ns = cycle_ns + int64_t(frames * g_ns_per_frame);
  void* buffer = jack_port_get_buffer(g_output, frames);
  jack_midi_clear_buffer(buffer);
  jack_nframes_t offset = 0;  // never back: JACK takes a cycle's events in time order
  bool written = false;
  Header due{};
  while (jack_ringbuffer_peek(g_to_cycle, reinterpret_cast<char*>(&due), sizeof due) ==
             sizeof due &&
         due.at < end_ns) {
    // A record half written, or no room to tell of it: the rest in the next cycle.
    if (jack_ringbuffer_read_space(g_to_cycle) < sizeof due + due.size ||
        jack_ringbuffer_write_space(g_from_cycle) < sizeof due + due.size)
      break;
    if (due.at > cycle_ns)
      offset = std::max(
          offset, std::min(frames - 1, jack_nframes_t(double(due.at - cycle_ns) / g_ns_per_frame)));
    jack_midi_data_t* room = jack_midi_event_reserve(buffer, offset, due.size);
    if (!room && written) break;  // this cycle's buffer is full
    jack_ringbuffer_read_advance(g_to_cycle, sizeof due);
    const Header report{room ? int64_t(cycle_us) + int64_t(offset * g_ns_per_frame / 1000) : -1,
                        due.size};
    jack_ringbuffer_write(g_from_cycle, reinterpret_cast<const char*>(&report), sizeof report);
    jack_ringbuffer_data_t parts[2];
    jack_ringbuffer_get_read_vector(g_to_cycle, parts);
    size_t copied = 0;
    for (const jack_ringbuffer_data_t& part : parts) {
      const size_t n = std::min<size_t>(due.size - copied, part.len);
      if (room) std::memcpy(room + copied, part.buf, n);
      jack_ringbuffer_write(g_from_cycle, part.buf, n);
      copied += n;
    }
    jack_ringbuffer_read_advance(g_to_cycle, due.size);
    written = written || room;
  }
  return 0;
}

// Hands the callback what is due within the lead, in order.
void Feed() {
  const std::lock_guard<std::mutex> lock(g_timeline.mutex);
  const int64_t horizon_ns = Now_ns() + g_lead_ns;
  auto& events = g_timeline.events;
  while (!events.empty() && events.begin()->first < horizon_ns) {
    const Bytes& bytes = events.begin()->second;
    const Header due{events.begin()->first, uint32_t(bytes.size())};
    if (jack_ringbuffer_write_space(g_to_cycle) < sizeof due + bytes.size()) break;
    jack_ringbuffer_write(g_to_cycle, reinterpret_cast<const char*>(&due), sizeof due);
    jack_ringbuffer_write(g_to_cycle, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    events.erase(events.begin());
  }
}

// Tells of what the callback has handled.
void Report() {
  std::string lines;
  uint64_t handled = 0;
  Header report{};
  Bytes bytes;
  while (jack_ringbuffer_peek(g_from_cycle, reinterpret_cast<char*>(&report), sizeof report) ==
             sizeof report &&
         jack_ringbuffer_read_space(g_from_cycle) >= sizeof report + report.size) {
    jack_ringbuffer_read_advance(g_from_cycle, sizeof report);
    bytes.resize(report.size);
    jack_ringbuffer_read(g_from_cycle, reinterpret_cast<char*>(bytes.data()), report.size);
    std::string hex;
    for (const uint8_t b : bytes) {
      char two[4];
      std::snprintf(two, sizeof two, " %02x", b);
      hex += two;
    }
    if (report.at < 0)
      std::fprintf(stderr, "midi_sender: %u bytes are more than a JACK MIDI buffer takes:%s\n",
                   report.size, hex.c_str());
    else
      lines += "sent " + std::to_string(report.at) + hex + "\n";
    ++handled;
  }
  if (handled == 0) return;
  {
    const std::lock_guard<std::mutex> lock(g_stdout);
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
  }
  g_reported += handled;
}

void Pump() {
  while (!g_ending) {
    Feed();
    Report();
    std::this_thread::sleep_for(kPumpNap);
  }
  Report();
}

// The moment the command being read plays (the timeline locked).
int64_t ScriptTime_ns() {
  g_timeline.script_ns = std::max(g_timeline.script_ns, Now_ns() + g_lead_ns);
  return g_timeline.script_ns;
}

void Play(Bytes bytes) {
  const std::lock_guard<std::mutex> lock(g_timeline.mutex);
  g_timeline.events.emplace(ScriptTime_ns(), std::move(bytes));
  ++g_timeline.scheduled;
}

// A command's words after its name, taken in order.
class Args {
 public:
  explicit Args(std::istringstream& in) {
    for (std::string word; in >> word;) words_.push_back(word);
  }
  bool empty() const { return next_ == words_.size(); }
  std::string Word(const char* what) {
    if (empty()) throw std::invalid_argument(std::string("no ") + what);
    return words_[next_++];
  }
  double Real(const char* what, double min, double max) {
    const std::string word = Word(what);
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !(value >= min && value <= max))
      throw std::invalid_argument(std::string(what) + " " + word + " is not a number from " +
                                  Text(min) + " to " + Text(max));
    return value;
  }
  int Whole(const char* what, int min, int max) {
    const double value = Real(what, min, max);
    if (value != std::floor(value)) throw std::invalid_argument(std::string(what) + " not whole");
    return int(value);
  }
  void End() const {
    if (!empty()) throw std::invalid_argument("too much: " + words_[next_]);
  }

 private:
  static std::string Text(double x) {
    std::ostringstream out;
    out << x;
    return out.str();
  }
  std::vector<std::string> words_;
  size_t next_ = 0;
};

// The channel messages: their status, their data bytes, and the last one's value when it is left
// out (-1: it may not be).
struct ChannelMessage {
  std::string_view name;
  uint8_t status;
  int data_bytes;
  int last_left_out;
};
constexpr ChannelMessage kChannelMessages[] = {
    {"note", 0x90, 2, -1}, {"off", 0x80, 2, 0}, {"cc", 0xB0, 2, -1}, {"program", 0xC0, 1, -1}};

struct OneByteMessage {
  std::string_view name;
  uint8_t status;
};
constexpr OneByteMessage kOneByteMessages[] = {{"start", 0xFA}, {"continue", 0xFB}, {"stop", 0xFC}};

void Connect(const std::string& port) {
  const int failed = jack_connect(g_client, jack_port_name(g_output), port.c_str());
  Answer(failed == 0 || failed == EEXIST
             ? "ok"
             : "error cannot connect " + std::string(jack_port_name(g_output)) + " to " + port);
}

void Clock(Args& args) {
  const double bpm = args.Real("BPM", 1e-3, 1e5);
  const int count = args.Whole("COUNT", 0, 10'000'000);
  const double jitter_ns = args.empty() ? 0 : args.Real("JITTER_US", 0, 1e7) * 1000;
  args.End();
  const double pulse_ns = 60e9 / (bpm * 24);
  static std::mt19937 jitter_source(33);  // the same jitter each run
  std::uniform_real_distribution<double> jitter(-jitter_ns, jitter_ns);
  const std::lock_guard<std::mutex> lock(g_timeline.mutex);
  const int64_t start_ns = ScriptTime_ns();
  for (int i = 0; i < count; ++i) {
    const double moved_ns = jitter_ns > 0 ? jitter(jitter_source) : 0;
    const int64_t at_ns = start_ns + std::llround(i * pulse_ns + moved_ns);
    g_timeline.events.emplace(std::max(at_ns, start_ns), Bytes{0xF8});
  }
  g_timeline.scheduled += count;
}

void Wait(Args& args) {
  const double ms = args.Real("MS", 0, 1e9);
  args.End();
  const std::lock_guard<std::mutex> lock(g_timeline.mutex);
  g_timeline.script_ns = ScriptTime_ns() + std::llround(ms * 1e6);
}

void Sync() {
  uint64_t scheduled = 0;
  {
    const std::lock_guard<std::mutex> lock(g_timeline.mutex);
    scheduled = g_timeline.scheduled;
  }
  while (g_reported < scheduled) std::this_thread::sleep_for(kPumpNap);
  Answer("done");
}

Bytes Raw(Args& args) {
  Bytes bytes;
  do {
    const std::string word = args.Word("HEX byte");
    if (word.size() > 2 || !std::all_of(word.begin(), word.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        }))
      throw std::invalid_argument(word + " is not a hex byte");
    bytes.push_back(uint8_t(std::stoi(word, nullptr, 16)));
  } while (!args.empty());
  return bytes;
}

// Runs one command; false for quit.
bool Run(const std::string& line) {
  std::istringstream in(line);
  std::string name;
  in >> name;
  if (name.empty() || name[0] == '#') return true;
  if (name == "quit") return false;
  if (name == "connect") {
    std::string port;
    std::getline(in >> std::ws, port);
    if (port.empty()) throw std::invalid_argument("no PORT");
    Connect(port);
    return true;
  }
  Args args(in);
  for (const ChannelMessage& m : kChannelMessages) {
    if (name != m.name) continue;
    Bytes bytes{uint8_t(m.status | (args.Whole("CH", 1, 16) - 1))};
    for (int i = 0; i < m.data_bytes; ++i)
      bytes.push_back(i == m.data_bytes - 1 && m.last_left_out >= 0 && args.empty()
                          ? uint8_t(m.last_left_out)
                          : uint8_t(args.Whole("data byte", 0, 127)));
    args.End();
    Play(bytes);
    return true;
  }
  for (const OneByteMessage& m : kOneByteMessages) {
    if (name != m.name) continue;
    args.End();
    Play({m.status});
    return true;
  }
  if (name == "spp") {
    const int sixteenths = args.Whole("SIXTEENTHS", 0, 16383);
    args.End();
    Play({0xF2, uint8_t(sixteenths & 0x7F), uint8_t(sixteenths >> 7)});
  } else if (name == "raw") {
    Play(Raw(args));
  } else if (name == "clock") {
    Clock(args);
  } else if (name == "wait") {
    Wait(args);
  } else if (name == "sync") {
    args.End();
    Sync();
  } else {
    throw std::invalid_argument("no such command");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: midi_sender CLIENT < SCRIPT\n");
    return 2;
  }
  g_client = jack_client_open(argv[1], JackOptions(JackNoStartServer | JackUseExactName), nullptr);
  if (!g_client) {
    std::fprintf(stderr, "midi_sender: no JACK server, or the name %s is taken\n", argv[1]);
    return 1;
  }
  g_output = jack_port_register(g_client, "output", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  g_to_cycle = jack_ringbuffer_create(kRing_bytes);
  g_from_cycle = jack_ringbuffer_create(kRing_bytes);
  jack_ringbuffer_mlock(g_to_cycle);
  jack_ringbuffer_mlock(g_from_cycle);
  g_ns_per_frame = 1e9 / jack_get_sample_rate(g_client);
  g_lead_ns = int64_t(2 * jack_get_buffer_size(g_client) * g_ns_per_frame) + 10'000'000;
  jack_set_process_callback(g_client, Process, nullptr);
  if (!g_output || jack_activate(g_client) != 0) {
    std::fprintf(stderr, "midi_sender: cannot take part\n");
    return 1;
  }
  std::thread pump(Pump);
  int status = 0;
  for (std::string line; std::getline(std::cin, line);) {
    try {
      if (!Run(line)) break;
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "midi_sender: %s: %s\n", line.c_str(), e.what());
      status = 2;
      break;
    }
  }
  jack_deactivate(g_client);
  g_ending = true;
  pump.join();
  jack_client_close(g_client);
  jack_ringbuffer_free(g_to_cycle);
  jack_ringbuffer_free(g_from_cycle);
  return status;
}
