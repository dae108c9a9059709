// The tunings that come with the program: the usage lists exactly the files there are, and each
// holds the pitches its mathematics gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "machine/sound/scala_tuning.h"
#include "session/command_line.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

namespace fs = std::filesystem;

// Checks the tuning files in the source tree against the program's own list and against pitches
// computed here. The first test compares names only; the second parses files with ParseScl and
// compares their degrees in cents. Its rows are written by hand, so a new file needs a row of its
// own to have its pitches checked.
const fs::path kFolder = fs::path(QEL_SOURCE_DIR) / "tunings";

TEST(ShippedTunings, TheUsageListsEveryFileOfTheFolder) {
  std::set<std::string> listed, there;
  for (const ShippedTuning& tuning : ShippedTunings()) listed.insert(std::string(tuning.file));
  for (const fs::directory_entry& entry : fs::directory_iterator(kFolder))
    there.insert(entry.path().filename().string());
  // Comparing whole sets catches both a file nobody listed and a listed name without a file.
  EXPECT_EQ(listed, there);
  const std::string usage = UsageText();
  for (const ShippedTuning& tuning : ShippedTunings())
    EXPECT_NE(usage.find(std::string(tuning.file) + " "), std::string::npos) << tuning.file;
}

struct ShippedCase {
  const char* file;
  std::vector<double> cents;  // each degree's, the period last
};

// Starts at step 1, since a scale file leaves out the starting note; the last value is the octave,
// 1200.
std::vector<double> EqualSteps(int steps) {
  std::vector<double> cents;
  for (int k = 1; k <= steps; ++k) cents.push_back(1200.0 * k / steps);
  return cents;
}

// Harmonic 24 over 16 gives 1200 * log2(1.5), about 701.955 cents, and 32 gives the octave.
std::vector<double> Harmonics(const std::vector<int>& of_16) {
  std::vector<double> cents;
  cents.reserve(of_16.size());
  for (const int n : of_16) cents.push_back(1200.0 * std::log2(n / 16.0));
  return cents;
}

TEST(ShippedTunings, EachHoldsThePitchesItsMathematicsGives) {
  const std::vector<ShippedCase> rows = {
      {"19-edo.scl", EqualSteps(19)},
      {"31-edo.scl", EqualSteps(31)},
      {"24-quarter-tones.scl", EqualSteps(24)},
      // The overtone scale's notes are harmonics 18, 20, 22, 24, 26 and 28 of a tonic at 16.
      {"overtone-row.scl", Harmonics({17, 18, 19, 20, 21, 22, 24, 25, 26, 28, 30, 32})},
  };
  for (const ShippedCase& row : rows) {
    const ScalaReading<ScalaScale> scale = ParseScl(test::ReadFile(kFolder / row.file));
    ASSERT_TRUE(scale.ok()) << row.file << ": " << scale.refusal;
    ASSERT_EQ(scale.value->size(), int(row.cents.size())) << row.file;
    // The sizes are equal by now, so the index stays in range. The tolerance allows pitches
    // rounded to five decimals: 63.15789 for 1200/19 is off by less than 0.000005.
    for (size_t k = 0; k < row.cents.size(); ++k)
      EXPECT_NEAR(scale.value->degrees[k].cents, row.cents[k], 1e-5)
          << row.file << " degree " << k + 1;
  }
}

}  // namespace
}  // namespace qel::io
