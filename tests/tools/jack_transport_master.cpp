// A JACK client for the tests: the timebase master, giving the transport bars, beats and ticks at
// a tempo of its own, and moving the transport as it is told on standard input, one command a
// line:
//   tempo BPM | start | stop | locate FRAME | quit
// Its song has 4 beats a bar and 1920 ticks a beat, and always had the tempo it has now: the
// position is worked out from the frame alone (frame * bpm / 60 / rate beats in), so a test knows
// where the beats fall from the frame and the tempo, and a new tempo moves them at once. Once it
// is the master it says "ready" on standard output; the end of its input ends it too.
//   jack_transport_master CLIENT BPM
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBeatsABar = 4;
constexpr double kTicksABeat = 1920;

std::atomic<double> g_bpm{120};

// The process thread's, each cycle while the transport rolls and once after each move.
void GiveBbt(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void*) {
  const double bpm = g_bpm.load(std::memory_order_relaxed);
  const double beats = double(pos->frame) * bpm / (60.0 * pos->frame_rate);
  const auto whole_beats = int64_t(std::floor(beats));
  pos->valid = JackPositionBBT;
  pos->bar = int32_t(whole_beats / kBeatsABar) + 1;
  pos->beat = int32_t(whole_beats % kBeatsABar) + 1;
  pos->tick = int32_t((beats - double(whole_beats)) * kTicksABeat);
  pos->bar_start_tick = double(whole_beats - whole_beats % kBeatsABar) * kTicksABeat;
  pos->beats_per_bar = kBeatsABar;
  pos->beat_type = 4;
  pos->ticks_per_beat = kTicksABeat;
  pos->beats_per_minute = bpm;
}

// A tempo from text, or 0 when it is none.
double TempoIn(const char* text) {
  char* end = nullptr;
  const double bpm = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(bpm) && bpm > 0 ? bpm : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || TempoIn(argv[2]) == 0) {
    std::fprintf(stderr, "usage: jack_transport_master CLIENT BPM\n");
    return 2;
  }
  g_bpm = TempoIn(argv[2]);
  jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
  if (!client) {
    std::fprintf(stderr, "jack_transport_master: no JACK server\n");
    return 1;
  }
  if (jack_set_timebase_callback(client, 0, GiveBbt, nullptr) != 0 || jack_activate(client) != 0) {
    std::fprintf(stderr, "jack_transport_master: cannot be the timebase master\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    line[std::strcspn(line, "\n")] = '\0';
    char word[16] = "";
    char argument[64] = "";
    std::sscanf(line, "%15s %63s", word, argument);
    const double bpm = TempoIn(argument);
    char* end = nullptr;
    const unsigned long frame = std::strtoul(argument, &end, 10);
    if (std::strcmp(word, "quit") == 0) break;
    if (std::strcmp(word, "start") == 0) {
      jack_transport_start(client);
    } else if (std::strcmp(word, "stop") == 0) {
      jack_transport_stop(client);
    } else if (std::strcmp(word, "tempo") == 0 && bpm > 0) {
      g_bpm = bpm;
    } else if (std::strcmp(word, "locate") == 0 && end != argument && *end == '\0') {
      jack_transport_locate(client, jack_nframes_t(frame));
    } else {
      std::fprintf(stderr, "jack_transport_master: what is '%s'?\n", line);
    }
  }
  jack_deactivate(client);
  jack_client_close(client);
  return 0;
}
