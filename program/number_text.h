// The one text form of numbers: captions, panel lines and the MIDI text file all use it.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

// A blank or "-", then the digits: 7 -> " 7", -12 -> "-12".
std::string NumberText(int32_t n);
// A blank or "-", then at most 7 significant digits, fixed or exponent form: 0.5 -> " .5".
std::string NumberText(float v);
// The number text followed by one blank.
std::string PrintedNumber(int32_t n);
std::string PrintedNumber(float v);
// The digits without the sign position (a minus sign stays for negatives).
std::string BareDigits(int32_t n);
// The picture "###.######": right-aligned in 10 characters with six decimals; "%" and the full
// number when it does not fit.
std::string PictureNumber(double v);

}  // namespace qel
