// A file that appears whole or not at all. It is written to a temporary file beside the target
// and renamed over it only when complete. Only a regular file (or nothing) at the target is ever
// replaced: a link, device, FIFO or folder there is left alone and the output fails. A failure
// leaves what was there and removes nothing but the temporary file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qel::io {

class OutputFile {
 public:
  // How a failure is told: one line on standard error naming the file and the system's reason,
  // or nothing (the recordings keep quiet).
  enum class Report { kMessage, kQuiet };

  OutputFile() = default;
  ~OutputFile();  // abandons a file not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the output for path; what names it in the message ("screenshot", "sound file").
  bool Open(const std::string& path, std::string_view what, Report report = Report::kMessage);
  // Buffered; the first failure is kept and every later call fails.
  bool Write(std::string_view bytes);
  // The temporary file's descriptor, for a library that writes by itself (buffered bytes are
  // written first). Its write failures are told through Fail.
  int fd();
  // Marks the output failed with the system's error number, or a reason in words (reported
  // once; later failures keep the first reason).
  void Fail(int error_number);
  void FailBecause(const std::string& reason);

  // Makes the file durable and renames it over the target. False (and reported) when any step
  // failed; the target is then as it was.
  bool Commit();
  // The same, but only to a name not in use: false with name_taken() when something already
  // stands at path (not reported, so the caller can try another name).
  bool CommitAsNew(const std::string& path);
  void Abandon();

  bool is_open() const { return fd_ >= 0; }
  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }
  bool name_taken() const { return name_taken_; }
  const std::string& path() const { return path_; }
  // For a library that opens the file by its name (the video muxer reads its file back).
  const std::string& temp_path() const { return temp_path_; }

 private:
  bool Flush();
  bool Finish();  // flush, sync and close the temporary file
  void Remove();

  int fd_ = -1;
  bool failed_ = false;
  std::string reason_;
  bool name_taken_ = false;
  std::string path_, temp_path_, what_;
  Report report_ = Report::kMessage;
  std::string buffer_;
};

// Writes bytes to path as one whole output; false (and reported) when it could not.
bool WriteWholeFile(const std::string& path, std::string_view what, std::string_view bytes,
                    OutputFile::Report report = OutputFile::Report::kMessage);
bool WriteWholeFile(const std::string& path, std::string_view what, std::span<const uint8_t> bytes,
                    OutputFile::Report report = OutputFile::Report::kMessage);

// stem-000.ending .. stem-999.ending: numbered names for outputs that never replace an earlier one.
constexpr int kLastNumberedName = 999;
std::string NumberedName(std::string_view stem, int number, std::string_view ending);
// Puts a finished output under the first numbered name not in use; a name another program took
// meanwhile is skipped. The name used, or "" (reported) when there was none or the output failed.
std::string CommitUnderFreeName(OutputFile& file, std::string_view stem, std::string_view ending);

}  // namespace qel::io
