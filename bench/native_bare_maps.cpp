// Built with the flags bench/CMakeLists.txt gives this file alone, and with nothing of the
// program's in it (inline code of the program's built so would be the linker's to pick).
#include "bench/bare_maps.h"

namespace qel::bench {

// Declared in bench/native_bare_maps.h, which holds the count to the generators'.
extern const std::array<BareMap, kBareMaps.size()> kNativeBareMaps;
const std::array<BareMap, kBareMaps.size()> kNativeBareMaps = kBareMaps;

}  // namespace qel::bench
