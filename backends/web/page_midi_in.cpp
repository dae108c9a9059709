#include "backends/web/page_midi_in.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "backends/common/wall_clock.h"
#include "backends/web/page_bridge.h"
#include "session/midi_map.h"

namespace qel::io {
namespace {

PageMidiIn* g_page_midi_in = nullptr;

// A message older than this, or from the future, has a time the page's clock does not know: it is
// taken as come now.
constexpr double kMaxAge_ms = 1000;

// The bindings MIDI learn kept in the browser; the defaults when there are none, or none taken.
std::vector<MidiBinding> StoredBindings() {
  const int size = qel_page_stored_midi_map(nullptr, 0);
  if (size < 0) return DefaultMidiBindings();
  // A text beyond a map's largest is refused as such, without taking all of it.
  std::string text(size_t(std::min<int64_t>(size, kMaxMidiMapBytes + 1)), '\0');
  qel_page_stored_midi_map(text.data(), int(text.size()) + 1);
  MidiMapReading reading = ParseMidiMap(text);
  for (const std::string& refusal : reading.refusals)
    std::fprintf(stderr, "qel30g8: the MIDI map kept in the browser: %s\n", refusal.c_str());
  if (!reading.refused_whole) return std::move(reading.bindings);
  std::fprintf(stderr, "qel30g8: MIDI in goes by its default bindings\n");
  return DefaultMidiBindings();
}

}  // namespace

PageMidiIn::PageMidiIn() { g_page_midi_in = this; }

PageMidiIn::~PageMidiIn() {
  if (g_page_midi_in == this) g_page_midi_in = nullptr;
}

bool PageMidiIn::Open(std::string* error) {
  if (is_open()) return true;
  *error = "MIDI in (Ctrl+F12) asks the browser for it";
  return false;
}

bool PageMidiIn::is_open() const { return qel_page_midi_in_listening() != 0; }

void PageMidiIn::Arrive(double at_ms, const std::array<uint8_t, 3>& bytes, uint8_t size) {
  const double age_ms = qel_page_now_ms() - at_ms;
  const int64_t age_ns = age_ms >= 0 && age_ms <= kMaxAge_ms ? int64_t(age_ms * 1e6) : 0;
  arrived_.Push({SteadyNowNs() - age_ns, bytes, size});
}

std::shared_ptr<MidiInput> MakePageMidiInput(const Options& options) {
  auto input = std::make_shared<MidiInput>(std::make_shared<PageMidiIn>(), StoredBindings(),
                                           options.follow == Follow::kMidiClock, nullptr, "");
  input->KeepMapWith(
      [](const std::string& text) { return qel_page_keep_midi_map(text.c_str()) != 0; },
      Announcement{"saved in the browser", "saved in the browser", ""});
  return input;
}

}  // namespace qel::io

// A MIDI message from the page's script: its first size bytes (1 to 3; longer ones, SysEx, the
// page drops), which came at at_ms on the page's clock. Nothing when the page has no MIDI in (a
// replay, the run ended).
extern "C" EMSCRIPTEN_KEEPALIVE void qel_web_midi_arrived(double at_ms, int byte0, int byte1,
                                                          int byte2, int size) {
  using qel::io::g_page_midi_in;
  if (!g_page_midi_in || size < 1 || size > 3) return;
  g_page_midi_in->Arrive(at_ms, {uint8_t(byte0), uint8_t(byte1), uint8_t(byte2)}, uint8_t(size));
}
