// The music log: one line per string or tone given to the player, with the clock's time.
#pragma once

#include <string>
#include <string_view>

#include "files/output_file.h"

namespace qel::io {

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

  // Starts the log; the file appears under its name when closed. On failure says so in one line
  // on standard error.
  bool Open(const std::string& path);
  void Write(double time_s, std::string_view text);
  // False when the log could not be written whole (the file at its name is then as it was).
  bool Close();
  bool is_open() const { return file_.is_open(); }

 private:
  OutputFile file_;
};

}  // namespace qel::io
