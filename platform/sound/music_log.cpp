/*
 * Writes timed lines to a text file through C stdio. Open supplies the handle, and Write does
 * nothing without one. A failed write reports once and closes the log, so later lines are dropped
 * and the program runs on.
 */
#include "platform/sound/music_log.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace qel::platform {
namespace {

std::string Shortest(double v) {
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same double:
  // 1000.0 becomes 1000. It adds no terminating null, so result.ptr marks the end.
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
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

MusicLog::~MusicLog() { Close(); }

bool MusicLog::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    std::fprintf(stderr, "qel30g8: cannot write the music log %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  path_ = path;
  return true;
}

void MusicLog::Write(double time_s, std::string_view text) {
  if (!file_) return;
  const std::string line = MusicLogLine(time_s, text) + "\n";
  // fputs may only fill the buffer; the flush brings a disk error out here.
  if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    std::fprintf(stderr, "qel30g8: writing the music log %s failed: %s\n", path_.c_str(),
                 std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
  }
}

void MusicLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace qel::platform
