/*
 * Checks how numbers become text, in three styles that differ in their blanks and digits.
 * NumberText keeps a place for the sign in front, PrintedNumber adds a blank behind that, and
 * BareDigits has neither blank. PictureNumber instead fits a value into a fixed layout with six
 * decimals.
 */
#include "program/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qel {
namespace {

struct RealCase {
  float v;
  const char* text;
};

// At most seven significant digits are kept, and the zero before the point is dropped. A value is
// written plainly while seven digits suffice on its side of the point: 1000000 stays plain and
// 10000000 becomes 1E+07. Below one, .0000001 has seven decimals and stays, while .00000012 would
// need eight and becomes 1.2E-07. Negative zero prints without a sign.
TEST(NumberText, Reals) {
  const RealCase cases[] = {
      {0.5f, " .5"},
      {12.0f, " 12"},
      {1000000.0f, " 1000000"},
      {10000000.0f, " 1E+07"},
      {0.0005f, " .0005"},
      {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      {-2.5f, "-2.5"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {22.0f, " 22"},
      {1e-7f, " .0000001"},
      {0.00000012f, " 1.2E-07"},
      // Half up on the exact value, not half to even.
      {12345665.0f, " 1.234567E+07"},
      {12345675.0f, " 1.234568E+07"},
      {1234567.0f, " 1234567"},
      {9999999.5f, " 1E+07"},  // rounds up into the next power of ten
      {-0.75f, "-.75"},
      {3.14159265f, " 3.141593"},
      {0.1f, " .1"},  // the float is 0.100000001490116...
      {1.1f, " 1.1"},
      {100.25f, " 100.25"},
      {-12.0f, "-12"},
      {123456.7f, " 123456.7"},
      {1e20f, " 1E+20"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {0.05f, " .05"},
      {2.0f / 3.0f, " .6666667"},
      {1e-6f, " .000001"},
      {-1e-8f, "-1E-08"},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(NumberText(c.v), c.text) << "value " << c.v;
    EXPECT_EQ(PrintedNumber(c.v), std::string(c.text) + " ") << "value " << c.v;
  }
}

TEST(NumberText, HalfUpSeesTheExactBinaryValue) {
  // Exact halves round up: 2^-11 is .00048828125 exactly, 10000005 is a float.
  EXPECT_EQ(NumberText(0.00048828125f), " 4.882813E-04");
  // Scaled to 1.0000005 this is an exact half in the eighth digit, so the seventh goes up to 1.
  EXPECT_EQ(NumberText(10000005.0f), " 1.000001E+07");
  // The float nearest 1.0000005 is 1.00000047..., below the half; 1.0000006 is above it.
  EXPECT_EQ(NumberText(1.0000005f), " 1");
  EXPECT_EQ(NumberText(1.0000006f), " 1.000001");
}

struct WholeCase {
  int32_t n;
  const char* text;
  const char* bare;
};

TEST(NumberText, WholeNumbers) {
  const WholeCase cases[] = {
      {7, " 7", "7"},
      {-12, "-12", "-12"},
      {30, " 30", "30"},
      {0, " 0", "0"},
      {21, " 21", "21"},
      {32767, " 32767", "32767"},
      {-32768, "-32768", "-32768"},
      {2147483647, " 2147483647", "2147483647"},
      {-2147483647 - 1, "-2147483648", "-2147483648"},
  };
  for (const WholeCase& c : cases) {
    EXPECT_EQ(NumberText(c.n), c.text) << "value " << c.n;
    EXPECT_EQ(PrintedNumber(c.n), std::string(c.text) + " ") << "value " << c.n;
    EXPECT_EQ(BareDigits(c.n), c.bare) << "value " << c.n;
  }
  const int16_t offset = 0;
  // One blank before the 0 comes from the literal and one is the sign's place; the last is the
  // trailing blank.
  EXPECT_EQ("offset = " + PrintedNumber(offset), "offset =  0 ");
}

struct PictureCase {
  double v;
  const char* text;
};

TEST(NumberText, Picture) {
  const PictureCase cases[] = {
      {1.5, "  1.500000"},
      {0.5, "  0.500000"},
      {0.0, "  0.000000"},
      {-0.0, "  0.000000"},
      {-1.25, " -1.250000"},
      {999.999999, "999.999999"},
      {-99.123456, "-99.123456"},
      {12.3456789, " 12.345679"},
      {1000.0, "%1000.000000"},
      {-100.5, "%-100.500000"},
      {123456.0, "%123456.000000"},
      {std::floor(-22.1234567 * 1e6) / 1e6, "-22.123457"},
  };
  for (const PictureCase& c : cases) EXPECT_EQ(PictureNumber(c.v), c.text) << "value " << c.v;
}

TEST(NumberText, PictureOfNonFiniteValuesIsMarkedAsNotFitting) {
  // Only the leading mark is fixed here; the text after it is left open.
  EXPECT_EQ(PictureNumber(std::numeric_limits<double>::infinity())[0], '%');
  EXPECT_EQ(PictureNumber(std::nan(""))[0], '%');
}

}  // namespace
}  // namespace qel
