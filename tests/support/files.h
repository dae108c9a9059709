// Temporary folders and whole files: every test that writes or reads files uses these.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel::test {

// A fresh empty folder under the system's temporary folder, removed with the object (made
// writable first, for tests that take the rights away).
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // A file in the folder, whole; empty when there is none.
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A temporary folder that is the working folder while the object lives, for code that writes
// files by relative names (the recordings).
class InTempFolder : public TempFolder {
 public:
  InTempFolder();
  ~InTempFolder();
  InTempFolder(const InTempFolder&) = delete;
  InTempFolder& operator=(const InTempFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// A whole file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The lines of a text, without their line ends ("\r" of a "\r\n" stays).
std::vector<std::string> Lines(const std::string& text);

}  // namespace qel::test
