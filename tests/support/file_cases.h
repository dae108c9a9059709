// For the file-safety tests: the things that can stand at a file's name, a full view of what a
// folder holds, and a small disk that fills up.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qel::test {

// Everything a folder holds, by relative name: the kind and, for a regular file its bytes, for a
// link its target. Two listings are equal when nothing was made, changed or removed.
std::map<std::string, std::string> Listing(const std::filesystem::path& folder);

// A thing put at a name. make returns false when this machine cannot make it (a device node
// needs root); the test then says so and goes on. Links point into outside, a folder of its own.
struct NameCase {
  std::string what;
  std::function<bool(const std::filesystem::path& at, const std::filesystem::path& outside)> make;
  bool special = false;  // a FIFO, socket or device, or a link to one
};
// Everything but a regular file: links (to a file outside, to one in the same folder, to
// nothing, to a device), a FIFO, a socket, a device and a folder with a file inside.
const std::vector<NameCase>& NotRegularFiles();

// The ways a run ends before its first drawing: the title program missing, of the wrong size or
// not starting, or the journal to replay refused. make prepares a folder with no title program.
struct FailedStart {
  std::string what;
  std::function<void(const std::filesystem::path& folder)> make;
  std::vector<std::string> args;  // what the run is given beyond its outputs
  int exit_status;
};
const std::vector<FailedStart>& FailedStarts();

// A tmpfs of a few KiB mounted at a folder for the time of a test, for the full-disk cases.
// Mounting needs root: available() is false otherwise, with the reason in why_not().
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& at, int size_kib);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool available() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  // Fills the disk with one file until at most room_bytes are left.
  void Fill(const std::string& filler_name, size_t room_bytes = 0);

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace qel::test
