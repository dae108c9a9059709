// Build-time tool: draws the program's icon, an attractor of the program's own Mira map, in the 16
// VGA colours: a C++ table for the windows, and PNGs on a transparent ground in the sizes desktops
// look for, each drawn at its own size (HICOLOR/NxN/apps/qel30g8.png).
//
//   make_icon OUT.cpp HICOLOR
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/window/window_icon.h"
#include "files/output_file.h"
#include "generators/mira.h"
#include "machine/vga_palette.h"

namespace {

using qel::io::Colour;
constexpr int kSettle = 1000;  // steps before the points lie on the attractor
constexpr int kSteps = 400000;
constexpr float kA = 0.7f, kB = 0.9998f;  // a flower of eight petals
// 192 and 512 also for the web page's manifest, which browsers want at least that big.
constexpr std::array<int, 10> kDesktopSizes_px = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};

// Dark to light by how often a pixel is hit, on the transparent background of colour 0.
constexpr std::array<uint8_t, 6> kRamp = {Colour::kBlue,      Colour::kLightBlue,
                                          Colour::kCyan,      Colour::kLightCyan,
                                          Colour::kYellow,    Colour::kWhite};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_icon: %s\n", message.c_str());
  std::exit(1);
}

std::vector<qel::MiraPoint> Attractor() {
  const qel::MiraParams mira = qel::MiraParamsFrom(kA, kB);
  std::vector<qel::MiraPoint> points;
  qel::MiraPoint q = qel::MiraStart(mira);
  for (int i = 0; i < kSettle + kSteps; ++i) {
    q = qel::MiraStep(mira, q);
    if (i >= kSettle) points.push_back(q);
  }
  return points;
}

// Colour indexes of a size x size icon, rows top-down, the attractor fitted to it.
std::vector<uint8_t> Draw(const std::vector<qel::MiraPoint>& points, int size) {
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const qel::MiraPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const float span = std::max(x1 - x0, y1 - y0);
  if (!(span > 0)) Fail("the attractor has no extent");
  std::vector<int> hits(size_t(size) * size);
  for (const qel::MiraPoint& p : points) {
    const int px = int(std::lround((p.x - (x0 + x1 - span) / 2) / span * (size - 1)));
    const int py = int(std::lround((p.y - (y0 + y1 - span) / 2) / span * (size - 1)));
    ++hits[size_t(size - 1 - py) * size + px];
  }
  const int most = *std::max_element(hits.begin(), hits.end());
  std::vector<uint8_t> icon(hits.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    if (hits[i] == 0) continue;
    // Logarithmic: the rare outer points stay visible beside the dense core.
    const double level = std::log(double(hits[i])) / std::log(double(most) + 1);
    icon[i] = kRamp[std::min(kRamp.size() - 1, size_t(level * kRamp.size()))];
  }
  return icon;
}

void WriteTable(const std::vector<uint8_t>& icon, const std::string& path) {
  std::ofstream out(path);
  out << "// Made by the build (tools/make_icon.cpp): a Mira attractor, a = " << kA << ".\n"
      << "#include \"backends/window/window_icon.h\"\n\n"
      << "const uint8_t qel::io::kWindowIcon[" << icon.size() << "] = {";
  for (size_t i = 0; i < icon.size(); ++i)
    out << (i % 32 == 0 ? "\n   " : "") << " " << int(icon[i]) << ",";
  out << "\n};\n";
  if (!out) Fail("cannot write " + path);
}

// Colour 0 is the transparent ground.
void WritePng(const std::vector<uint8_t>& icon, int size, const std::filesystem::path& path) {
  std::vector<uint8_t> rgba;
  for (const uint8_t index : icon) {
    const qel::io::Rgb& rgb = qel::io::kVgaPalette[index];
    rgba.insert(rgba.end(), {rgb.r, rgb.g, rgb.b, uint8_t(index == 0 ? 0 : 255)});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = png_uint_32(size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  if (!png_image_write_get_memory_size(image, bytes, 0, rgba.data(), 0, nullptr))
    Fail("cannot encode " + path.string() + ": " + image.message);
  std::string png(bytes, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr))
    Fail("cannot encode " + path.string() + ": " + image.message);
  png.resize(bytes);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (!qel::io::WriteWholeFile(path.string(), "icon", png)) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: make_icon OUT.cpp HICOLOR");
  const std::vector<qel::MiraPoint> points = Attractor();
  WriteTable(Draw(points, qel::io::kWindowIconSize_px), argv[1]);
  for (const int size : kDesktopSizes_px) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    WritePng(Draw(points, size), size, std::filesystem::path(argv[2]) / name / "apps/qel30g8.png");
  }
  return 0;
}
