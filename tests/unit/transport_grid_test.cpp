// A transport's beat grid from the bars, beats and ticks it gives: on the beat and between beats,
// at two tempos, two tick counts and two grids, across the ends of beats and bars of 4 and 3, with
// the asked time before and after the position's, rolling or not, and positions that make no
// sense.
#include "backends/common/transport_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qel::io {
namespace {

constexpr int64_t kAt_ns = 10'000'000'000;  // when each position held
constexpr int64_t kMs_ns = 1'000'000;
constexpr int kBeat = 24, kSixteenth = 6;

TransportPosition Rolling(double bpm, int32_t bar, int32_t beat, double tick, double ticks_per_beat,
                          double beats_per_bar = 4) {
  return TransportPosition{.rolling = true,
                           .bar = bar,
                           .beat = beat,
                           .tick = tick,
                           .ticks_per_beat = ticks_per_beat,
                           .beats_per_bar = beats_per_bar,
                           .beats_per_minute = bpm,
                           .at_ns = kAt_ns};
}

TransportPosition With(TransportPosition position, void (*change)(TransportPosition&)) {
  change(position);
  return position;
}

struct GridRow {
  std::string what;
  TransportPosition position;
  int64_t asked_ns;  // after the position's time
  int grid_pulses;
  std::optional<int64_t> grid_ns;  // after the position's time; none: no grid
};

TEST(TransportGrid, TheNextMultipleOfTheGridFallsWhereTheTempoPutsIt) {
  // At 120 a beat is 500 ms and a pulse 20.833 ms; at 150 they are 400 ms and 16.667 ms.
  const std::vector<GridRow> rows = {
      {"on the beat, asked then", Rolling(120, 1, 1, 0, 1920), 0, kBeat, 0},
      {"on the beat, asked just after", Rolling(120, 1, 1, 0, 1920), 1, kBeat, 500 * kMs_ns},
      {"on the beat, asked 600 ms on", Rolling(120, 3, 2, 0, 1920), 600 * kMs_ns, kBeat,
       1000 * kMs_ns},
      {"on the beat, asked 100 ms before", Rolling(120, 1, 2, 0, 1920), -100 * kMs_ns, kBeat, 0},
      {"mid-beat, 1920 ticks", Rolling(120, 1, 1, 960, 1920), 0, kBeat, 250 * kMs_ns},
      {"mid-beat, 960 ticks", Rolling(150, 2, 3, 480, 960), 0, kBeat, 200 * kMs_ns},
      {"a fraction of a tick", Rolling(150, 2, 3, 479.5, 960), 0, kBeat, 200'208'333},
      {"12.5 pulses in, sixteenths", Rolling(120, 1, 1, 1000, 1920), 0, kSixteenth, 114'583'333},
      {"on a sixteenth, asked then", Rolling(150, 1, 1, 240, 960), 0, kSixteenth, 0},
      {"on a sixteenth, asked just after", Rolling(150, 1, 1, 240, 960), 1, kSixteenth,
       100 * kMs_ns},
      {"the last tick of a beat", Rolling(120, 1, 2, 1919, 1920), 0, kBeat, 260'417},
      {"the last tick of a bar of 4", Rolling(120, 1, 4, 1919, 1920), 0, kBeat, 260'417},
      {"the last tick of a bar of 3", Rolling(120, 1, 3, 1919, 1920, 3), 0, kBeat, 260'417},
      {"a bar of 4 on a grid of a bar", Rolling(120, 1, 4, 1919, 1920), 0, 4 * kBeat, 260'417},
      {"a bar of 3 on a grid of a bar", Rolling(120, 1, 3, 1919, 1920, 3), 0, 3 * kBeat, 260'417},
      // The second bar of 4 begins on the song's beat 4, a grid of 4 beats' multiple; the second
      // bar of 3 on its beat 3, a beat before the next multiple.
      {"bar 2 of 4, grid of 4 beats", Rolling(120, 2, 1, 0, 1920), 0, 4 * kBeat, 0},
      {"bar 2 of 3, grid of 4 beats", Rolling(120, 2, 1, 0, 1920, 3), 0, 4 * kBeat, 500 * kMs_ns},
      {"bar 8 of 3, beat 2, grid of 2 beats", Rolling(150, 8, 2, 0, 960, 3), 0, 2 * kBeat, 0},
      {"bar 8 of 4, beat 2, grid of 2 beats", Rolling(150, 8, 2, 0, 960), 0, 2 * kBeat,
       400 * kMs_ns},
      {"standing",
       With(Rolling(120, 1, 1, 0, 1920), [](TransportPosition& p) { p.rolling = false; }), 0, kBeat,
       std::nullopt},
      {"no tempo", Rolling(0, 1, 1, 0, 1920), 0, kBeat, std::nullopt},
      {"no ticks in a beat", Rolling(120, 1, 1, 0, 0), 0, kBeat, std::nullopt},
      {"no beats in a bar", Rolling(120, 1, 1, 0, 1920, 0), 0, kBeat, std::nullopt},
      {"a tick that is no number", Rolling(120, 1, 1, std::nan(""), 1920), 0, kBeat, std::nullopt},
      {"an endless tempo", Rolling(std::numeric_limits<double>::infinity(), 1, 1, 0, 1920), 0,
       kBeat, std::nullopt},
      {"a tempo too slow to place", Rolling(1e-300, 1, 1, 1, 1920), 0, kBeat, std::nullopt},
      {"a song longer than decades", Rolling(120, 2'000'000'000, 1, 0, 1920), 0, kBeat,
       std::nullopt},
      {"no grid", Rolling(120, 1, 1, 0, 1920), 0, 0, std::nullopt},
      {"asked a minute on", Rolling(120, 1, 1, 0, 1920), 61'000 * kMs_ns, kBeat, std::nullopt},
      {"asked a minute before", Rolling(120, 1, 1, 0, 1920), -61'000 * kMs_ns, kBeat, std::nullopt},
  };
  for (const GridRow& row : rows) {
    SCOPED_TRACE(row.what);
    const std::optional<int64_t> grid_ns =
        NextTransportGridNs(row.position, kAt_ns + row.asked_ns, row.grid_pulses);
    ASSERT_EQ(grid_ns.has_value(), row.grid_ns.has_value());
    if (grid_ns) {
      EXPECT_EQ(*grid_ns - kAt_ns, *row.grid_ns);
    }
  }
}

TEST(TransportGrid, TimesFarApartOnTheClockAreNoOverflow) {
  const int64_t latest = std::numeric_limits<int64_t>::max(),
                earliest = std::numeric_limits<int64_t>::min();
  TransportPosition position = Rolling(120, 1, 1, 0, 1920);
  position.at_ns = earliest;
  EXPECT_FALSE(NextTransportGridNs(position, latest, kBeat));
  position.at_ns = latest;
  EXPECT_FALSE(NextTransportGridNs(position, earliest, kBeat));
}

}  // namespace
}  // namespace qel::io
