// A recording's file. Its name is claimed by the free-number rule: free is nothing there, or an
// empty regular file; a link, device, FIFO, socket, folder or file with content is taken. The
// claim is exclusive, so programs recording in one folder never share a file. The file always
// ends with its closing text: each addition goes in before it, so the file is whole at every
// moment, even when the disk fills up or the program is killed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::io {

class RecordingFile {
 public:
  enum class Claim { kClaimed, kTaken, kFailed };

  RecordingFile() = default;
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // kTaken: the name is not free, try the next; kFailed: it was free but could not be had (a
  // read-only folder, a full disk).
  Claim Open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }

  // Writes text after what the file holds and closing after that. Whole or not at all: on
  // failure the file is as it was. When even that cannot be restored, the file is closed.
  bool Append(std::string_view text, std::string_view closing);
  // Bytes before the closing text.
  int64_t body_bytes() const { return body_bytes_; }
  // The whole file as it stands, closing included; nullopt when it cannot be read.
  std::optional<std::string> Contents() const;
  void Close();
  // Closes the file, and removes it when this program made it and not even the first text went in
  // (a full disk from the start): no empty file of ours is left behind.
  void CloseAndRemoveIfUnwritten();

 private:
  int fd_ = -1;
  std::string path_;
  bool made_here_ = false;  // the name was free of any file, and this program made it
  int64_t body_bytes_ = 0;
  std::string closing_;
};

}  // namespace qel::io
