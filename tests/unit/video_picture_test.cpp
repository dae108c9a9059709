// The video's picture of the screen: its colours, and that painting only the rows that changed
// gives the same picture as painting all of it afresh.
#include "backends/video/video_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine/vga_palette.h"

namespace qel::io {
namespace {

using Form = VideoPicture::Form;

// A picture's planes in memory of their own, each line with room to spare past its end.
struct PictureMemory {
  static constexpr int kSpare = 24;
  PictureMemory(Form form, const VideoPicture& picture) {
    const int w = picture.width(), h = picture.height();
    const int count = form == Form::kRgb ? 1 : 3;
    for (int i = 0; i < count; ++i) {
      const int bytes = form == Form::kRgb ? 4 * w : i == 0 ? w : w / 2;
      const int lines = i == 0 ? h : h / 2;
      planes_memory[size_t(i)].assign(size_t(bytes + kSpare) * size_t(lines), 0xAA);
      planes.data[size_t(i)] = planes_memory[size_t(i)].data();
      planes.bytes_per_line[size_t(i)] = bytes + kSpare;
    }
  }
  uint8_t At(int plane, int x, int y) const {
    return planes_memory[size_t(plane)]
                        [size_t(y) * size_t(planes.bytes_per_line[size_t(plane)]) + size_t(x)];
  }
  std::array<std::vector<uint8_t>, 3> planes_memory;
  VideoPicture::Planes planes;
};

Snapshot BlackScreen(int height = Screen::kMaxHeight) {
  Snapshot shot;
  shot.width = Screen::kWidth;
  shot.height = height;
  shot.pixels.assign(size_t(shot.width) * size_t(height), kBlack);
  return shot;
}

TEST(VideoPicture, EachPixelIsABlockOfItsColour) {
  Snapshot shot = BlackScreen(Screen::kMaxHeight - 2);
  shot.pixels[0] = kWhite;
  shot.pixels[1] = kBlue;
  shot.pixels[size_t(Screen::kWidth) + 2] = kRed;
  struct Case {
    int x, y;        // a screen pixel
    uint8_t yuv[3];  // BT.709, limited range
  };
  const Case cases[] = {
      {0, 0, {235, 128, 128}},  // white
      {1, 0, {27, 203, 121}},   // blue 0,0,170
      {2, 1, {47, 111, 203}},   // red 170,0,0
      {3, 1, {16, 128, 128}},   // black
      {5, Screen::kMaxHeight - 1, {16, 128, 128}},  // below the screen
  };
  for (const int scale : {2, 4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    VideoPicture rgb(Form::kRgb, scale), yuv(Form::kYuv420, scale);
    PictureMemory rgb_memory(Form::kRgb, rgb), yuv_memory(Form::kYuv420, yuv);
    ASSERT_TRUE(rgb.Paint(shot, rgb_memory.planes));
    ASSERT_TRUE(yuv.Paint(shot, yuv_memory.planes));
    for (const Case& c : cases) {
      SCOPED_TRACE("pixel " + std::to_string(c.x) + "," + std::to_string(c.y));
      const bool on_screen = c.y < shot.height;
      const Rgb want = on_screen ? kVgaPalette[shot.pixels[c.y * shot.width + c.x]] : Rgb{0, 0, 0};
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          const int x = c.x * scale + dx, y = c.y * scale + dy;
          // 0RGB words: blue, green, red, then a zero byte in memory.
          EXPECT_EQ(rgb_memory.At(0, 4 * x, y), want.b);
          EXPECT_EQ(rgb_memory.At(0, 4 * x + 1, y), want.g);
          EXPECT_EQ(rgb_memory.At(0, 4 * x + 2, y), want.r);
          EXPECT_EQ(rgb_memory.At(0, 4 * x + 3, y), 0);
          EXPECT_EQ(yuv_memory.At(0, x, y), c.yuv[0]);
          EXPECT_EQ(yuv_memory.At(1, x / 2, y / 2), c.yuv[1]);
          EXPECT_EQ(yuv_memory.At(2, x / 2, y / 2), c.yuv[2]);
        }
      }
    }
  }
}

// At an odd scale a chroma sample covers pixels of different colours: it takes their average.
TEST(VideoPicture, ChromaAcrossColoursIsTheirAverage) {
  Snapshot shot = BlackScreen();
  shot.pixels[0] = kBlue;  // Cb 202.67, Cr 121.15 beside three blacks at 128
  VideoPicture yuv(Form::kYuv420, 1);
  PictureMemory memory(Form::kYuv420, yuv);
  ASSERT_TRUE(yuv.Paint(shot, memory.planes));
  EXPECT_EQ(memory.At(1, 0, 0), 147);  // (202.67 + 3 * 128) / 4 = 146.67
  EXPECT_EQ(memory.At(2, 0, 0), 126);  // (121.15 + 3 * 128) / 4 = 126.29
  EXPECT_EQ(memory.At(1, 1, 0), 128);
}

// Frame after frame into the same memory, against each frame painted afresh: pixels here and there,
// whole rows, the screen getting shorter and taller again, and a frame with no change.
TEST(VideoPicture, RepaintingWhatChangedGivesThePictureAfresh) {
  std::mt19937 random(7);
  std::vector<Snapshot> shots = {BlackScreen()};
  for (int i = 0; i < 12; ++i) {
    Snapshot next = i == 5 ? BlackScreen(Screen::kMaxHeight - 80) : shots.back();
    if (i == 8) next = BlackScreen();
    for (int k = 0; k < 20; ++k)
      next.pixels[random() % next.pixels.size()] = uint8_t(random() % 16);
    if (i % 4 == 3) {
      const size_t row = random() % size_t(next.height);
      std::fill_n(next.pixels.begin() + long(row * size_t(next.width)), next.width, kYellow);
    }
    shots.push_back(next);
    if (i == 10) shots.push_back(next);  // the same again
  }
  for (const Form form : {Form::kRgb, Form::kYuv420}) {
    for (const int scale : {1, 2, 3}) {
      SCOPED_TRACE(std::string(form == Form::kRgb ? "rgb" : "yuv") + " scale " +
                   std::to_string(scale));
      VideoPicture kept(form, scale);
      PictureMemory kept_memory(form, kept);
      for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const bool same = i > 0 && shots[i].pixels == shots[i - 1].pixels &&
                          shots[i].height == shots[i - 1].height;
        EXPECT_EQ(kept.Paint(shots[i], kept_memory.planes), !same);
        VideoPicture fresh(form, scale);
        PictureMemory fresh_memory(form, fresh);
        fresh.Paint(shots[i], fresh_memory.planes);
        ASSERT_TRUE(kept_memory.planes_memory == fresh_memory.planes_memory);
      }
    }
  }
}

}  // namespace
}  // namespace qel::io
