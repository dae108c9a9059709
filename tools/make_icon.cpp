// Build-time tool: draws the program's icon, an attractor of the program's own Mira map, in the 16
// VGA colours: a C++ table for the windows and an indexed PNG to look at.
//
//   make_icon OUT.cpp OUT.png
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "generators/mira.h"
#include "machine/screen_png.h"
#include "machine/vga_palette.h"
#include "backends/window/window_icon.h"

namespace {

using qel::platform::Colour;
constexpr int kSize = qel::platform::kWindowIconSize_px;
constexpr int kSettle = 1000;      // steps before the points lie on the attractor
constexpr int kSteps = 400000;
constexpr float kA = 0.7f, kB = 0.9998f;  // a flower of eight petals

// Dark to light by how often a pixel is hit, on the transparent background of colour 0.
constexpr std::array<uint8_t, 6> kRamp = {Colour::kBlue,      Colour::kLightBlue,
                                          Colour::kCyan,      Colour::kLightCyan,
                                          Colour::kYellow,    Colour::kWhite};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_icon: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: make_icon OUT.cpp OUT.png");
  const qel::MiraParams mira = qel::MiraParamsFrom(kA, kB);
  std::vector<qel::MiraPoint> points;
  qel::MiraPoint q = qel::MiraStart(mira);
  for (int i = 0; i < kSettle + kSteps; ++i) {
    q = qel::MiraStep(mira, q);
    if (i >= kSettle) points.push_back(q);
  }
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const qel::MiraPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const float span = std::max(x1 - x0, y1 - y0);
  if (!(span > 0)) Fail("the attractor has no extent");
  std::vector<int> hits(kSize * kSize);
  for (const qel::MiraPoint& p : points) {
    const int px = int((p.x - (x0 + x1 - span) / 2) / span * (kSize - 1) + 0.5f);
    const int py = int((p.y - (y0 + y1 - span) / 2) / span * (kSize - 1) + 0.5f);
    ++hits[size_t(kSize - 1 - py) * kSize + px];
  }
  const int most = *std::max_element(hits.begin(), hits.end());
  qel::platform::Snapshot icon{kSize, kSize, std::vector<uint8_t>(kSize * kSize)};
  for (size_t i = 0; i < hits.size(); ++i) {
    if (hits[i] == 0) continue;
    // Logarithmic: the rare outer points stay visible beside the dense core.
    const double level = std::log(double(hits[i])) / std::log(double(most) + 1);
    icon.pixels[i] = kRamp[std::min(kRamp.size() - 1, size_t(level * kRamp.size()))];
  }

  std::ofstream out(argv[1]);
  out << "// Made by the build (tools/make_icon.cpp): a Mira attractor, a = " << kA << ".\n"
      << "#include \"backends/window/window_icon.h\"\n\n"
      << "const uint8_t qel::platform::kWindowIcon[" << kSize * kSize << "] = {";
  for (size_t i = 0; i < icon.pixels.size(); ++i)
    out << (i % 32 == 0 ? "\n   " : "") << " " << int(icon.pixels[i]) << ",";
  out << "\n};\n";
  if (!out) Fail(std::string("cannot write ") + argv[1]);
  if (!qel::platform::WritePng(icon, argv[2])) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
