#include "backends/window/window_feedback.h"

#include <algorithm>

#include "machine/fonts.h"

namespace qel::io {
namespace {

constexpr int kGlyphW = 8, kGlyphH = 16;
constexpr int kMargin_px = 8;  // around the text, inside the box, for each font pixel's size
// The font's pixels are doubled on a window this tall (a full screen of 1080 rows).
constexpr int kDoubleFrom_h = 960;

// The words of the text wrapped to lines of at most `columns` characters; a word longer than a
// line is cut.
std::vector<std::string> Wrap(std::string_view text, int columns) {
  std::vector<std::string> lines;
  if (columns <= 0) return lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    at = end;
    while (!word.empty()) {
      const int room = line.empty() ? columns : columns - int(line.size()) - 1;
      if (!line.empty() && int(word.size()) > room) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      const std::string_view piece = word.substr(0, std::min(word.size(), size_t(columns)));
      if (!line.empty()) line += ' ';
      line += piece;
      word.remove_prefix(piece.size());
      if (!word.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The text laid out in a room of room_w x room_h window pixels whose lower left corner is
// (left, bottom): empty when not one line fits.
FeedbackPlan Fit(std::string_view text, int scale, int left, int bottom, int room_w, int room_h) {
  FeedbackPlan plan;
  const int margin = kMargin_px * scale;
  const int columns = (room_w - 2 * margin) / (kGlyphW * scale);
  const int rows = (room_h - 2 * margin) / (kGlyphH * scale);
  if (columns <= 0 || rows <= 0) return plan;
  std::vector<std::string> lines = Wrap(text, columns);
  if (lines.empty()) return plan;
  if (int(lines.size()) > rows) lines.resize(size_t(rows));  // the first lines say most
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int w = int(longest) * kGlyphW * scale + 2 * margin;
  const int h = int(lines.size()) * kGlyphH * scale + 2 * margin;
  plan.box = {left, bottom - h, w, h};
  plan.scale = scale;
  plan.lines = std::move(lines);
  return plan;
}

// The longest word, in characters.
int LongestWord(std::string_view text) {
  int longest = 0, run = 0;
  for (char c : text) {
    run = c == ' ' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

FeedbackPlan PlanFeedback(PixelSize window, PixelRect picture, std::string_view text,
                          bool may_cover_picture) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return {};
  const int big = window.h >= kDoubleFrom_h ? 2 : 1;
  // Doubled letters where they keep the longest word whole, else plain ones.
  auto fit = [&](int left, int bottom, int room_w, int room_h) {
    for (int scale = big; scale > 1; --scale) {
      const bool whole = (room_w - 2 * kMargin_px * scale) / (kGlyphW * scale) >= LongestWord(text);
      FeedbackPlan plan = Fit(text, scale, left, bottom, room_w, room_h);
      if (whole && !plan.lines.empty()) return plan;
    }
    return Fit(text, 1, left, bottom, room_w, room_h);
  };
  const int side_bar = picture.x, bottom_bar = window.h - picture.y - picture.h;
  // A bar that holds a word of ten letters takes it; the left one, away from the panel.
  constexpr int kFewestColumns = 10;
  const int narrowest = kFewestColumns * kGlyphW + 2 * kMargin_px;
  if (side_bar >= narrowest) return fit(0, window.h, side_bar, window.h);
  if (bottom_bar >= kGlyphH + 2 * kMargin_px) return fit(0, window.h, window.w, bottom_bar);
  if (!may_cover_picture) return {};
  FeedbackPlan plan = fit(picture.x, picture.y + picture.h, picture.w, picture.h / 4);
  plan.over_picture = !plan.lines.empty();
  return plan;
}

std::vector<uint8_t> FeedbackInk(const FeedbackPlan& plan) {
  const PixelRect& box = plan.box;
  std::vector<uint8_t> ink(size_t(std::max(0, box.w)) * size_t(std::max(0, box.h)), 0);
  if (plan.lines.empty()) return ink;
  const int s = plan.scale;
  const int text_h = int(plan.lines.size()) * kGlyphH * s;
  const int top = (box.h - text_h) / 2;
  int widest = 0;
  for (const std::string& line : plan.lines) widest = std::max(widest, int(line.size()));
  const int left = (box.w - widest * kGlyphW * s) / 2;
  for (size_t row = 0; row < plan.lines.size(); ++row) {
    const std::string& line = plan.lines[row];
    for (size_t column = 0; column < line.size(); ++column) {
      const auto& glyph = kFont8x16[static_cast<unsigned char>(line[column])];
      for (int gy = 0; gy < kGlyphH * s; ++gy) {
        const uint8_t bits = glyph[size_t(gy / s)];
        const int y = top + int(row) * kGlyphH * s + gy;
        for (int gx = 0; gx < kGlyphW * s; ++gx) {
          if (!(bits & (0x80 >> (gx / s)))) continue;
          const int x = left + int(column) * kGlyphW * s + gx;
          ink[size_t(y) * size_t(box.w) + size_t(x)] = 1;
        }
      }
    }
  }
  return ink;
}

}  // namespace qel::io
