// The floors again, built for this machine's processor (-O2 -march=native, still without fused
// multiply-adds): the fastest a plain loop of each map runs here, beside kBareMaps built with the
// project's flags.
#pragma once

#include <array>

#include "bench/bare_maps.h"
#include "generators/generators.h"

namespace qel::bench {

static_assert(kBareMaps.size() == kGeneratorCount, "a floor for every generator");
// In generator order, from 1, as kBareMaps.
extern const std::array<BareMap, kGeneratorCount> kNativeBareMaps;

}  // namespace qel::bench
