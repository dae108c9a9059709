// Mira drawings through the headless command line, checked on the screenshots.
#include <gtest/gtest.h>

#include "machine/screen_png.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

using io::ReadPng;
using io::Snapshot;

// Plays the keys headless at a fixed clock and reads back shot.png, so keys must include
// shot:shot.png. A failure is recorded without ending the test, and an unreadable picture comes
// back as an empty Snapshot.
Snapshot Shot(const WorkFolder& folder, const std::string& keys) {
  const RunResult r = folder.Run({"--headless", "--clock", "09:30:00.00", "--keys", keys});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  auto shot = ReadPng((folder / "shot.png").string());
  EXPECT_TRUE(shot.has_value());
  return shot.value_or(Snapshot{});
}

// Pixels lie row after row: at width 640, column 499 of row 1 is index 1139. Nothing checks the
// range.
int At(const Snapshot& s, int column, int row) { return s.pixels[row * s.width + column]; }

TEST(Mira, SameClockGivesTheSamePicture) {
  WorkFolder folder;
  const std::string keys = "wait:3000 shot:shot.png Q";
  const Snapshot first = Shot(folder, keys);
  const Snapshot second = Shot(folder, keys);
  // Two empty Snapshots would compare equal, so the size is settled first.
  ASSERT_EQ(first.width, 640);
  ASSERT_EQ(first.height, 480);
  EXPECT_EQ(first.pixels, second.pixels);
}

TEST(Mira, DrawsInsideTheDrawingAreaWithinItsFrame) {
  WorkFolder folder;
  const Snapshot s = Shot(folder, "wait:3000 shot:shot.png Q");
  // Stops here on an empty Snapshot, before At indexes it.
  ASSERT_EQ(s.pixels.size(), 640u * 480u);
  int lit = 0;
  // Starts inside both outlines, so frame pixels never count as lit.
  for (int row = 2; row < 478; ++row) {
    for (int column = 2; column < 499; ++column) lit += At(s, column, row) != 0;
  }
  EXPECT_GT(lit, 500) << "the drawing develops";
  // Outlines (0,0)-(500,479) in light blue and (1,1)-(499,478) in dark grey.
  for (int column = 0; column <= 500; ++column) {
    EXPECT_EQ(At(s, column, 0), 9);
    EXPECT_EQ(At(s, column, 479), 9);
  }
  for (int row = 0; row < 480; ++row) {
    EXPECT_EQ(At(s, 0, row), 9);
    EXPECT_EQ(At(s, 500, row), 9);
  }
  for (int column = 1; column <= 499; ++column) EXPECT_EQ(At(s, column, 1), 8);
  for (int row = 1; row <= 478; ++row) EXPECT_EQ(At(s, 499, row), 8);
  EXPECT_EQ(At(s, 501, 240), 0) << "the column between drawing area and panel stays black";
}

TEST(Mira, MirrorSymmetryKeyGivesAMirroredPicture) {
  WorkFolder folder;
  const Snapshot s = Shot(folder, "wait:500 @ wait:3000 shot:shot.png Q");
  int lit = 0;
  for (int row = 2; row < 478; ++row) {
    // Pairs mirror about column 250, from 249 and 251 out to 3 and 497.
    for (int offset = 1; offset < 248; ++offset) {
      ASSERT_EQ(At(s, 250 - offset, row), At(s, 250 + offset, row)) << "row " << row << " offset " << offset;
      lit += At(s, 250 - offset, row) != 0;
    }
  }
  // An all-black picture is symmetric too, so enough of the left half must be lit.
  EXPECT_GT(lit, 500);
}

}  // namespace
}  // namespace qel::test
