// The music log: one line per string or tone given to the player, with the clock's time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qel::platform {

// "tone 1000 0.1": both numbers in their shortest exact decimal form.
std::string ToneLogText(double freq_hz, double ticks);
// "12.345678 n=46": the time in seconds with six decimals, a blank, the text.
std::string MusicLogLine(double time_s, std::string_view text);

class MusicLog {
 public:
  MusicLog() = default;
  ~MusicLog();
  MusicLog(const MusicLog&) = delete;
  MusicLog& operator=(const MusicLog&) = delete;

  // Creates (or empties) the file; on failure says so in one line on standard error.
  bool Open(const std::string& path);
  // Each line reaches the file at once, so an interrupted run keeps what it logged.
  void Write(double time_s, std::string_view text);
  void Close();
  bool is_open() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace qel::platform
