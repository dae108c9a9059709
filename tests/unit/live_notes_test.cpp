// What the backend hands live out for each note heard: the time it is heard, moved by
// --midi-latency, and whether a drawing begins with it. A live out of the test's own keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backends/common/backends.h"
#include "backends/common/live_out.h"
#include "backends/common/wall_clock.h"

namespace qel::io {
namespace {

class KeptLiveOut final : public LiveOut {
 public:
  bool Open(std::string*) override { return true; }
  void Close() override {}
  bool is_open() const override { return true; }
  std::string port_name() const override { return "kept"; }
  void Note(const LiveNote& note) override { notes.push_back(note); }
  void SilenceAt(int64_t at_ns) override { silences_ns.push_back(at_ns); }
  void SilenceNow() override {}
  std::string TakeLostMessage() override { return ""; }

  std::vector<LiveNote> notes;
  std::vector<int64_t> silences_ns;
};

// Headless, a sound at the start of the run is heard as the run starts: a note's time, less the
// latency, falls within the making of the system.
TEST(LiveNotes, TheLatencyMovesEveryNoteAndTheSilenceAfterIt) {
  constexpr int64_t kMs = 1'000'000;
  for (const int latency_ms : {0, 300, -300}) {
    SCOPED_TRACE("--midi-latency " + std::to_string(latency_ms));
    Options options;
    options.headless = true;
    options.clock_seconds = 0;
    options.midi_latency_ms = latency_ms;
    auto out = std::make_shared<KeptLiveOut>();
    const int64_t before_ns = SteadyNowNs();
    auto system = MakeHeadlessSystem(options, std::nullopt, LiveLinks{out, nullptr});
    const int64_t after_ns = SteadyNowNs();
    system->music().Play("L64 n=40 n=42");
    system->WaitKey();  // the end: a silence after the sound so far
    ASSERT_EQ(out->notes.size(), 2u);
    const LiveOut::LiveNote& first = out->notes[0];
    // Headless, virtual time 0 is heard a margin after the machine is made (kAhead_ns, 50 ms),
    // so the first notes are handed over as far ahead as the others.
    constexpr int64_t kHeardAfterStart_ns = 50 * kMs;
    EXPECT_GE(first.on_ns - latency_ms * kMs, before_ns + kHeardAfterStart_ns);
    EXPECT_LE(first.on_ns - latency_ms * kMs, after_ns + kHeardAfterStart_ns);
    EXPECT_GT(first.off_ns, first.on_ns);
    EXPECT_EQ(out->notes[1].on_ns, first.end_ns) << "the second moved as the first";
    ASSERT_FALSE(out->silences_ns.empty());
    EXPECT_GE(out->silences_ns.front(), out->notes[1].end_ns);
  }
}

}  // namespace
}  // namespace qel::io
