// A small CLAP host of the tests' own: clap_host PLUGIN.clap FOLDER loads the plugin, activates it
// at 48 kHz with 256-frame blocks and plays it, its transport rolling at 120 and then 150 beats a
// minute, then keeps its state and plays on; a second instance loads that state and plays as
// long. It says on standard output, a line each:
//   note PHASE FRAME KEY VELOCITY   a note on (VELOCITY 0: off) at FRAME of the phase's timeline
//   allocations N                   allocations on the host's audio thread while it processed
//   peak P                          the loudest sample of the sound
// PHASE is "played" (up to the state), "after" (the first instance after it) or "reopened" (the
// second). Frames count only the blocks the plugin played: one it was not ready for (its
// "underruns" output went up) is no time on its timeline. The journal in the state (the framework
// keeps each state as its key and value, each ended by a zero byte) goes to FOLDER/state.txt.
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "clap/entry.h"
#include "clap/events.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/host.h"
#include "clap/plugin-factory.h"
#include "clap/plugin.h"
#include "clap/process.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr double kRate_hz = 48000;
constexpr uint32_t kBlock_frames = 256;

const void* NoExtension(const clap_host_t*, const char*) { return nullptr; }
void Nothing(const clap_host_t*) {}

const clap_host_t kHost = {CLAP_VERSION, nullptr,     "qel test host", "qel30g8", "",
                           "1",          NoExtension, Nothing,         Nothing,   Nothing};

uint32_t NoEvents(const clap_input_events_t*) { return 0; }
const clap_event_header_t* NoEvent(const clap_input_events_t*, uint32_t) { return nullptr; }
const clap_input_events_t kNoInput = {nullptr, NoEvents, NoEvent};

struct Note {
  int64_t frame;
  int key, velocity;
};

// What the plugin sends in a block, kept without allocating.
struct Collected {
  static constexpr size_t kMax = 256;
  Note notes[kMax];
  size_t count = 0;
};

bool Push(const clap_output_events_t* list, const clap_event_header_t* event) {
  auto* collected = static_cast<Collected*>(list->ctx);
  if (event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_MIDI) return true;
  const auto* midi = reinterpret_cast<const clap_event_midi_t*>(event);
  const int status = midi->data[0] & 0xF0;
  if ((status == 0x90 || status == 0x80) && collected->count < Collected::kMax)
    collected->notes[collected->count++] = {int64_t(event->time), midi->data[1],
                                            status == 0x90 ? midi->data[2] : 0};
  return true;
}

class Instance {
 public:
  Instance(const clap_plugin_factory_t* factory, const char* id) {
    plugin_ = factory->create_plugin(factory, &kHost, id);
    if (!plugin_ || !plugin_->init(plugin_)) return;
    params_ =
        static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ =
        static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    for (uint32_t i = 0; params_ && i < params_->count(plugin_); ++i) {
      clap_param_info_t info{};
      if (params_->get_info(plugin_, i, &info) && std::strcmp(info.name, "Underruns") == 0)
        underruns_id_ = info.id;
    }
    ready_ = plugin_->activate(plugin_, kRate_hz, 1, kBlock_frames) &&
             plugin_->start_processing(plugin_);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance() {
    if (!plugin_) return;
    if (ready_) {
      plugin_->stop_processing(plugin_);
      plugin_->deactivate(plugin_);
    }
    plugin_->destroy(plugin_);
  }
  bool ready() const { return ready_ && state_ && underruns_id_ != CLAP_INVALID_ID; }

  // seconds of the plugin's time with the transport at bpm, its notes said as phase.
  void Play(double seconds, double bpm, const char* phase, float* peak) {
    const auto blocks = int64_t(seconds * kRate_hz / kBlock_frames);
    for (int64_t played = 0; played < blocks;) {
      const double before = Underruns();
      Collected collected;
      const clap_output_events_t out = {&collected, Push};
      float left[kBlock_frames], right[kBlock_frames];
      float* channels[2] = {left, right};
      clap_audio_buffer_t audio{channels, nullptr, 2, 0, 0};
      clap_event_transport_t transport{};
      transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
      transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                        CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
      transport.tempo = bpm;
      transport.song_pos_beats =
          clap_beattime(double(frame_) / kRate_hz * bpm / 60 * double(CLAP_BEATTIME_FACTOR));
      transport.tsig_num = transport.tsig_denom = 4;
      clap_process_t process{};
      process.steady_time = frame_;
      process.frames_count = kBlock_frames;
      process.transport = &transport;
      process.audio_outputs = &audio;
      process.audio_outputs_count = 1;
      process.in_events = &kNoInput;
      process.out_events = &out;
      qel::test::CountAllocationsHere(true);
      plugin_->process(plugin_, &process);
      qel::test::CountAllocationsHere(false);
      // A real device's pace: the block's time, so the program runs ahead as in a DAW.
      const timespec pause{0, long(1e9 * kBlock_frames / kRate_hz)};
      nanosleep(&pause, nullptr);
      if (Underruns() != before) continue;
      for (size_t i = 0; i < collected.count; ++i)
        std::printf("note %s %" PRId64 " %d %d\n", phase, frame_ + collected.notes[i].frame,
                    collected.notes[i].key, collected.notes[i].velocity);
      for (float sample : left) *peak = std::max(*peak, std::fabs(sample));
      frame_ += kBlock_frames;
      ++played;
    }
  }
  void StartTimeline() { frame_ = 0; }

  std::string Save() {
    std::string saved;
    const clap_ostream_t stream = {
        &saved, [](const clap_ostream_t* s, const void* bytes, uint64_t size) -> int64_t {
          static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(bytes), size);
          return int64_t(size);
        }};
    return state_->save(plugin_, &stream) ? saved : std::string();
  }
  bool Load(const std::string& saved) {
    struct Reading {
      const std::string* text;
      size_t at;
    } reading{&saved, 0};
    const clap_istream_t stream = {
        &reading, [](const clap_istream_t* s, void* bytes, uint64_t size) -> int64_t {
          auto* r = static_cast<Reading*>(s->ctx);
          const size_t n = std::min<size_t>(size, r->text->size() - r->at);
          std::memcpy(bytes, r->text->data() + r->at, n);
          r->at += n;
          return int64_t(n);
        }};
    return state_->load(plugin_, &stream);
  }

 private:
  double Underruns() const {
    double value = 0;
    params_->get_value(plugin_, underruns_id_, &value);
    return value;
  }

  const clap_plugin_t* plugin_ = nullptr;
  const clap_plugin_params_t* params_ = nullptr;
  const clap_plugin_state_t* state_ = nullptr;
  clap_id underruns_id_ = CLAP_INVALID_ID;
  bool ready_ = false;
  int64_t frame_ = 0;
};

// The value of the state key "journal" in the plugin's state.
std::string JournalIn(const std::string& state) {
  const std::string key("journal\0", 8);
  const size_t at = state.find(key);
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size();
  return state.substr(begin, state.find('\0', begin) - begin);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clap_host PLUGIN.clap FOLDER\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "clap_host: %s\n", dlerror());
    return 1;
  }
  const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(module, "clap_entry"));
  if (!entry || !entry->init(argv[1])) {
    std::fprintf(stderr, "clap_host: no CLAP entry in %s\n", argv[1]);
    return 1;
  }
  const auto* factory =
      static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (!factory || factory->get_plugin_count(factory) != 1) {
    std::fprintf(stderr, "clap_host: not one plugin in the factory\n");
    return 1;
  }
  const char* id = factory->get_plugin_descriptor(factory, 0)->id;
  float peak = 0;
  std::string state;
  {
    Instance first(factory, id);
    if (!first.ready()) {
      std::fprintf(stderr, "clap_host: the plugin did not start\n");
      return 1;
    }
    qel::test::ResetAllocations();
    first.Play(2, 120, "played", &peak);
    first.Play(2, 150, "played", &peak);
    state = first.Save();
    std::printf("allocations %d\n", qel::test::AllocationsCounted());
    first.Play(2, 150, "after", &peak);
  }
  std::ofstream(std::string(argv[2]) + "/state.txt", std::ios::binary) << JournalIn(state);
  {
    Instance second(factory, id);
    if (!second.ready() || !second.Load(state)) {
      std::fprintf(stderr, "clap_host: the second instance did not take the state\n");
      return 1;
    }
    second.Play(1.5, 150, "reopened", &peak);
  }
  std::printf("peak %g\n", double(peak));
  entry->deinit();
  return 0;
}
