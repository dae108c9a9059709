// Build-time tool: turns a Linux console font (PSF 1 or 2, gzipped) into a C++ table of 256 glyphs
// in code page 437 order. Fonts with a Unicode table are remapped through it; fonts without one
// are taken to be in the PC's own layout. The result is checked on glyphs whose shape is known.
//
//   psf_to_cpp FONT.psf.gz HEIGHT SYMBOL OUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "machine/cp437_table.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "psf_to_cpp: %s\n", message.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadGzip(const char* path) {
  gzFile f = gzopen(path, "rb");
  if (!f) Fail(std::string("cannot open ") + path);
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  gzclose(f);
  return data;
}

struct Font {
  int height = 0;
  int count = 0;
  const uint8_t* glyphs = nullptr;
  std::map<char32_t, int> unicode;  // code point -> first glyph showing it
};

char32_t DecodeUtf8(const std::vector<uint8_t>& d, size_t& i) {
  uint8_t b = d[i++];
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra ? (b & (0x3F >> extra)) : b;
  for (int k = 0; k < extra && i < d.size(); ++k) c = (c << 6) | (d[i++] & 0x3F);
  return c;
}

Font Parse(const std::vector<uint8_t>& d) {
  Font font;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    font.height = d[3];
    font.count = (mode & 1) ? 512 : 256;
    const size_t glyph_end = 4 + size_t(font.count) * font.height;
    if (d.size() < glyph_end) Fail("truncated PSF1 font");
    font.glyphs = d.data() + 4;
    if (mode & 0x06) {
      size_t i = glyph_end;
      for (int g = 0; g < font.count && i + 1 < d.size(); ++g) {
        bool in_sequence = false;
        for (; i + 1 < d.size(); i += 2) {
          const uint16_t u = d[i] | (d[i + 1] << 8);
          if (u == 0xFFFF) { i += 2; break; }
          if (u == 0xFFFE) { in_sequence = true; continue; }
          if (!in_sequence) font.unicode.emplace(u, g);
        }
      }
    }
    return font;
  }
  if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    auto word = [&](int k) {
      return uint32_t(d[4 * k]) | uint32_t(d[4 * k + 1]) << 8 | uint32_t(d[4 * k + 2]) << 16 |
             uint32_t(d[4 * k + 3]) << 24;
    };
    const uint32_t header = word(2), flags = word(3), count = word(4), bytes = word(5);
    const uint32_t height = word(6), width = word(7);
    if (width != 8 || bytes != height) Fail("only 8-pixel-wide fonts are supported");
    font.height = int(height);
    font.count = int(count);
    const size_t glyph_end = header + size_t(count) * bytes;
    if (d.size() < glyph_end) Fail("truncated PSF2 font");
    font.glyphs = d.data() + header;
    if (flags & 1) {
      size_t i = glyph_end;
      for (int g = 0; g < font.count && i < d.size(); ++g) {
        bool in_sequence = false;
        while (i < d.size()) {
          if (d[i] == 0xFF) { ++i; break; }
          if (d[i] == 0xFE) { in_sequence = true; ++i; continue; }
          const char32_t c = DecodeUtf8(d, i);
          if (!in_sequence) font.unicode.emplace(c, g);
        }
      }
    }
    return font;
  }
  Fail("not a PSF font");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) Fail("usage: psf_to_cpp FONT.psf.gz HEIGHT SYMBOL OUT.cpp");
  const std::vector<uint8_t> data = ReadGzip(argv[1]);
  const Font font = Parse(data);
  const int height = std::atoi(argv[2]);
  if (font.height != height) Fail("font height differs from the one asked for");

  std::vector<std::vector<uint8_t>> glyphs(256, std::vector<uint8_t>(height, 0));
  for (int code = 0; code < 256; ++code) {
    int g = code;
    if (!font.unicode.empty()) {
      auto it = font.unicode.find(qel::io::kCp437ToUnicode[code]);
      if (it != font.unicode.end()) g = it->second;
    }
    if (code == 0 || code == 32 || code == 255) continue;  // blanks on the PC
    for (int r = 0; r < height; ++r) glyphs[code][r] = font.glyphs[size_t(g) * height + r];
  }

  // Shapes the panel relies on: full block, lower-half block, and some ink in the arrows and shade.
  for (int r = 0; r < height; ++r) {
    if (glyphs[219][r] != 0xFF) Fail("code 219 is not the full block: not a PC-layout font");
    const bool top = r < height / 2 - 1, bottom = r > height / 2;
    if ((top && glyphs[220][r] != 0) || (bottom && glyphs[220][r] != 0xFF))
      Fail("code 220 is not the lower-half block");
  }
  int shade = 0, arrows = 0;
  for (int r = 0; r < height; ++r) {
    shade += __builtin_popcount(glyphs[178][r]);
    arrows += ((glyphs[24][r] & 0x18) == 0x18) + ((glyphs[25][r] & 0x18) == 0x18);  // the stems
  }
  if (shade < height * 8 / 2 || arrows < height) Fail("codes 24, 25, 178 do not look like the PC's");

  std::ofstream out(argv[4]);
  out << "// Generated from " << argv[1] << " by psf_to_cpp; do not edit.\n"
      << "#include <array>\n#include <cstdint>\n"
      << "namespace qel::io {\n"
      << "extern const std::array<std::array<uint8_t, " << height << ">, 256> " << argv[3] << ";\n"
      << "const std::array<std::array<uint8_t, " << height << ">, 256> " << argv[3] << " = {{\n";
  for (int code = 0; code < 256; ++code) {
    out << "  {{";
    for (int r = 0; r < height; ++r) out << (r ? "," : "") << int(glyphs[code][r]);
    out << "}},\n";
  }
  out << "}};\n}  // namespace qel::io\n";
  return out ? 0 : 1;
}
