/*
 * Checks that WritePng and ReadPng carry a Snapshot through a file unchanged, that equal screens
 * give equal bytes, and that bad paths or data come back as a false or empty result. The tests
 * write into one shared temporary folder through TempPath. SampleScreen supplies a drawn picture,
 * while Chunks splits the raw file so that its header and palette can be checked without relying
 * on ReadPng.
 */
#include "machine/screen_png.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/vga_palette.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

std::string TempPath(const std::string& name) {
  // The static folder is created on the first call and shared by all tests in the process, so two
  // tests using the same name would write to the same file.
  static const test::TempFolder folder;
  return (folder / name).string();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

// A screen with every colour, a circle and some text.
Snapshot SampleScreen() {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  s.SetTextRows(60);
  for (int c = 0; c < 16; ++c) {
    s.SetViewport(c * 40, 0, c * 40 + 39, 99);
    s.FloodFill(0, 0, c, c == 15 ? 14 : 15);  // a border colour not present: the whole strip
  }
  s.ResetViewport();
  s.Circle(320, 300, 100, 12);
  s.Locate(50, 10);
  s.Print("Hello", false);
  return s.Capture();
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Walks the chunks after the 8-byte signature; each has a 4-byte big-endian length, a 4-byte type,
// its data and a 4-byte checksum, which is not verified. IHDR at 8 with 13 data bytes puts the
// next chunk at 8 + 12 + 13 = 33. A chunk running past the end stops the walk, so a truncated file
// yields a list without IEND.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
  std::vector<Chunk> chunks;
  for (size_t i = 8; i + 12 <= png.size();) {
    const size_t length = size_t(png[i]) << 24 | size_t(png[i + 1]) << 16 | size_t(png[i + 2]) << 8 | png[i + 3];
    if (i + 12 + length > png.size()) break;
    chunks.push_back({std::string(png.begin() + i + 4, png.begin() + i + 8),
                      std::vector<uint8_t>(png.begin() + i + 8, png.begin() + i + 8 + length)});
    i += 12 + length;
  }
  return chunks;
}

TEST(PngIo, RoundTripKeepsEveryPixel) {
  const Snapshot screen = SampleScreen();
  const std::string path = TempPath("round.png");
  ASSERT_TRUE(WritePng(screen, path));
  const std::optional<Snapshot> back = ReadPng(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 640);
  EXPECT_EQ(back->height, 480);
  EXPECT_EQ(back->pixels, screen.pixels);
  // Row 50 lies inside the colour strips, and column 15 * 40 + 5 = 605 falls in the strip of
  // colour 15.
  EXPECT_EQ(back->pixels[50 * 640 + 15 * 40 + 5], 15);
  EXPECT_EQ(back->pixels[50 * 640 + 9 * 40 + 5], 9);
}

TEST(PngIo, SameScreenGivesTheSameBytes) {
  const std::string a = TempPath("a.png"), b = TempPath("b.png");
  ASSERT_TRUE(WritePng(SampleScreen(), a));
  ASSERT_TRUE(WritePng(SampleScreen(), b));
  const std::vector<uint8_t> bytes = ReadBytes(a);
  // Without this, two missing or empty files could compare as equal.
  EXPECT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes, ReadBytes(b));
}

TEST(PngIo, IndexedWithTheVgaPaletteAndNoTimeStamp) {
  const std::string path = TempPath("chunks.png");
  Snapshot small{3, 2, {0, 1, 2, 13, 14, 15}, 0, {}};
  ASSERT_TRUE(WritePng(small, path));
  const std::vector<Chunk> chunks = Chunks(ReadBytes(path));
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  const std::vector<uint8_t>& ihdr = chunks.front().data;
  ASSERT_EQ(ihdr.size(), 13u);
  // Width and height are 4-byte big-endian numbers; for values this small the last byte holds the
  // whole number.
  EXPECT_EQ(ihdr[3], 3);   // width
  EXPECT_EQ(ihdr[7], 2);   // height
  EXPECT_EQ(ihdr[8], 8);   // bit depth
  EXPECT_EQ(ihdr[9], 3);   // colour type: palette
  bool found_palette = false;
  for (const Chunk& c : chunks) {
    // A time stamp would make files of the same screen differ from one second to the next.
    EXPECT_NE(c.type, "tIME");
    if (c.type != "PLTE") continue;
    found_palette = true;
    const std::vector<uint8_t> expected = {
        0, 0, 0,     0, 0, 170,    0, 170, 0,    0, 170, 170,  170, 0, 0,    170, 0, 170,
        170, 85, 0,  170, 170, 170, 85, 85, 85,  85, 85, 255,  85, 255, 85,  85, 255, 255,
        255, 85, 85, 255, 85, 255, 255, 255, 85, 255, 255, 255};
    EXPECT_EQ(c.data, expected);
  }
  EXPECT_TRUE(found_palette);
  const std::optional<Snapshot> back = ReadPng(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pixels, small.pixels);
}

TEST(PngIo, FailuresAreReportedNotThrown) {
  const Snapshot screen = SampleScreen();
  EXPECT_FALSE(WritePng(screen, TempPath("no/such/folder/x.png")));
  EXPECT_FALSE(WritePng(Snapshot{2, 2, {1, 2, 3}, 0, {}}, TempPath("short.png")));  // too few pixels
  EXPECT_FALSE(ReadPng(TempPath("missing.png")).has_value());

  const std::string garbage = TempPath("garbage.png");
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before ReadPng opens it.
  std::ofstream(garbage, std::ios::binary) << "not a png at all";
  EXPECT_FALSE(ReadPng(garbage).has_value());

  // A cut-off file is refused rather than half read.
  const std::string full = TempPath("full.png"), cut = TempPath("cut.png");
  ASSERT_TRUE(WritePng(screen, full));
  std::vector<uint8_t> bytes = ReadBytes(full);
  // The first half still has a valid signature and header, so the refusal must come from the
  // missing rest.
  bytes.resize(bytes.size() / 2);
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_FALSE(ReadPng(cut).has_value());
}

}  // namespace
}  // namespace qel::io
