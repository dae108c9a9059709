#include "machine/sound/music_log.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace qel::io {
namespace {

std::string Shortest(double v) {
  char buf[64];
#ifdef __cpp_lib_to_chars
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
#else
  // A standard library without the floating to_chars (the web build's): the fewest digits that
  // read back as the same value.
  for (int digits = 1;; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (digits >= 17 || std::strtod(buf, nullptr) == v) return buf;
  }
#endif
}

}  // namespace

std::string ToneLogText(double freq_hz, double ticks) {
  return "tone " + Shortest(freq_hz) + " " + Shortest(ticks);
}

std::string MusicLogLine(double time_s, std::string_view text) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f ", time_s);
  return std::string(buf).append(text);
}

MusicLog::~MusicLog() = default;  // a log never closed is abandoned

bool MusicLog::Open(const std::string& path) { return file_.Open(path, "music log"); }

void MusicLog::Write(double time_s, std::string_view text) {
  if (file_.is_open()) file_.Write(MusicLogLine(time_s, text) + "\n");
}

bool MusicLog::Close() { return file_.is_open() && file_.Commit(); }

}  // namespace qel::io
