// The title banner at the top of the panel: 4 rows of exactly 15 characters.
#pragma once

#include <array>
#include <string_view>

namespace qel {

inline constexpr std::array<std::string_view, 4> kBannerRows = {
    "      The      ",
    "   Zelvarine   ",
    "Copyright 2026 ",
    "by the QEL team",
};
static_assert(kBannerRows[0].size() == 15 && kBannerRows[1].size() == 15 &&
              kBannerRows[2].size() == 15 && kBannerRows[3].size() == 15);

}  // namespace qel
