/*
 * Turns a snapshot's pixels into a palette PNG held in memory, and reads such a file back into a
 * snapshot. EncodePng checks and masks the pixels, lays row pointers over a copy and has
 * EncodeRows append libpng's output to a string; WritePng hands that string on only once it is
 * complete. ReadPng goes the other way through ReadIndexed. A libpng error in either direction
 * jumps back to the setjmp of the function that created the png struct, which frees it and returns
 * false.
 */
#include "machine/screen_png.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "machine/vga_palette.h"

namespace qel::io {
namespace {

// Failures are reported by the return value; libpng's own messages on standard error would only
// repeat them.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: these functions keep only plain locals between setjmp and the
// calls that may jump, so nothing with a destructor is skipped.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
// Given no flush function, libpng would flush its target as a FILE*, and here the target is a
// string.
void NoFlush(png_structp) {}

bool EncodeRows(std::string* out, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // png and info are set before setjmp and not changed until they are destroyed, so both still
  // hold when Fail jumps here. Bytes already appended stay in *out, which EncodePng then drops.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads an indexed image, one byte per pixel, into *pixels.
bool ReadIndexed(std::FILE* file, std::vector<uint8_t>* pixels, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Assigned after setjmp, so without volatile its value would be indeterminate after a jump. It
  // is null until then, which delete[] accepts when the error comes before the allocation.
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // A side of 16384 passes and 16385 does not, which keeps the pixel buffer to 2^28 bytes at most.
  if (type != PNG_COLOR_TYPE_PALETTE || w == 0 || h == 0 || w > 1 << 14 || h > 1 << 14) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Spreads smaller indexes to one byte each: a 4-bit row of 640 pixels then fills 640 bytes, not
  // 320, as the row pointers below expect. Must come before png_read_update_info.
  if (depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  pixels->resize(size_t(w) * h);
  rows = new png_bytep[h];
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels->data() + size_t(y) * w;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  delete[] rows;
  png_destroy_read_struct(&png, &info, nullptr);
  *width = int(w);
  *height = int(h);
  return true;
}

}  // namespace

std::optional<std::string> EncodePng(const Snapshot& snapshot) {
  const int w = snapshot.width, h = snapshot.height;
  // A 640x480 snapshot must hold exactly 307200 pixels, or the row pointers would leave the
  // buffer.
  if (w <= 0 || h <= 0 || snapshot.pixels.size() != size_t(w) * h) return std::nullopt;
  // Indexes beyond the palette would make an invalid file.
  std::vector<uint8_t> data(snapshot.pixels);
  for (uint8_t& p : data) p &= 15;
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[y] = data.data() + size_t(y) * w;
  std::string png;
  if (!EncodeRows(&png, w, h, rows.data())) return std::nullopt;
  return png;
}

bool WritePng(const Snapshot& snapshot, const std::string& path, std::string_view what) {
  const std::optional<std::string> png = EncodePng(snapshot);
  if (!png) {
    std::fprintf(stderr, "qel30g8: cannot write the %.*s %s: no image to write\n", int(what.size()),
                 what.data(), path.c_str());
    return false;
  }
  return WriteWholeFile(path, what, *png);
}

std::optional<Snapshot> ReadPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Snapshot s;
  const bool ok = ReadIndexed(file, &s.pixels, &s.width, &s.height);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return s;
}

}  // namespace qel::io
