// Values as the command line, the key script and the journal write them.
#pragma once

#include <optional>
#include <string_view>

#include "machine/system.h"

namespace qel::io {

// A whole decimal integer within [min, max], digits only.
std::optional<long> ParseInteger(std::string_view text, long min, long max);
// A plain decimal number (digits with an optional fraction), finite and not negative.
std::optional<double> ParseDecimal(std::string_view text);
// HH:MM:SS with an optional .c or .cc: seconds since midnight.
std::optional<double> ParseClock(std::string_view text);
// MM-DD-YYYY, a real calendar day.
std::optional<Date> ParseDate(std::string_view text);

}  // namespace qel::io
