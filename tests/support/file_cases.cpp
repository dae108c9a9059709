/*
 * Sets up awkward file system states for tests and records what a folder holds. The two case
 * tables store functions, so nothing is created until a caller runs a case's function on a folder.
 * SmallDisk mounts a tmpfs over a folder, which Fill() can then use up, and the destructor takes
 * the mount away again.
 */
#include "tests/support/file_cases.h"

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/run_program.h"

namespace qel::test {

namespace fs = std::filesystem;

// Maps each path, relative to folder, to its type number, a colon and its content. Two listings
// are equal when names, types, link targets and file bytes agree; times and permissions play no
// part.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> listing;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    // Does not follow links, so a link is listed with its target rather than with the bytes behind
    // it. Other types get no content, and a FIFO is never opened, which could block.
    const fs::file_status status = e.symlink_status();
    std::string& entry = listing[name];
    entry = std::to_string(int(status.type())) + ":";
    if (fs::is_symlink(status)) {
      entry += fs::read_symlink(e.path()).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      entry += bytes.str();
    }
  }
  return listing;
}

const std::vector<FailedStart>& FailedStarts() {
  static const std::vector<FailedStart> starts = {
      {"no title program", [](const fs::path&) {}, {}, 1},
      {"a title program of the wrong size",
       [](const fs::path& f) { WriteFile(f / "QELTITLE.EXE", std::string(1000, 'x')); }, {}, 1},
      {"a title program that does not start",
       [](const fs::path& f) { WriteFile(f / "QELTITLE.EXE", std::string(49718, 'x')); }, {}, 1},
      {"a refused journal",
       [](const fs::path& f) {
         // The title program is in place here, so the journal is what remains to be refused.
         fs::copy_file(TitleProgramPath(), f / "QELTITLE.EXE");
         WriteFile(f / "bad.txt", "no journal\n");
       },
       {"--replay", "bad.txt"}, 2},
  };
  return starts;
}

namespace {

bool MakeSocket(const fs::path& at) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too: with a 108-byte sun_path, 107 characters pass and 108 do
  // not.
  if (at.string().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, at.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool made =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);  // the socket file stays, with nobody listening
  return made;
}

}  // namespace

// Each function puts one thing at the path and returns whether it could; the fs:: calls throw on
// failure instead.
const std::vector<NameCase>& NotRegularFiles() {
  static const std::vector<NameCase> cases = {
      {"a link to an empty file outside",
       [](const fs::path& at, const fs::path& outside) {
         // The temporary stream creates the file and closes it by the end of the statement.
         std::ofstream(outside / "empty");
         fs::create_symlink(outside / "empty", at);
         return true;
       }},
      {"a link to an empty file in the same folder",
       [](const fs::path& at, const fs::path&) {
         std::ofstream(at.parent_path() / "empty-beside");
         // A relative target is resolved from the link's own folder.
         fs::create_symlink("empty-beside", at);
         return true;
       }},
      {"a link to nothing outside",
       [](const fs::path& at, const fs::path& outside) {
         fs::create_symlink(outside / "dangling", at);
         return true;
       }},
      {"a link to a device",
       [](const fs::path& at, const fs::path&) {
         fs::create_symlink("/dev/null", at);
         return true;
       },
       true},
      {"a FIFO",
       [](const fs::path& at, const fs::path&) { return ::mkfifo(at.c_str(), 0666) == 0; }, true},
      {"a socket", [](const fs::path& at, const fs::path&) { return MakeSocket(at); }, true},
      {"a device (the full device's numbers)",
       [](const fs::path& at, const fs::path&) {
         // Making a device node needs privilege; without it the case returns false.
         return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
       },
       true},
      {"a folder with a file inside",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         std::ofstream(at / "inside") << "kept";
         return true;
       }},
  };
  return cases;
}

// Failure to mount does not throw: why_not_ holds the reason and mounted_ keeps its value, which
// the destructor goes by.
SmallDisk::SmallDisk(const fs::path& at, int size_kib) : at_(at) {
  if (::geteuid() != 0) {
    why_not_ = "mounting a small tmpfs for the full-disk cases needs root";
    return;
  }
  // Looked up before mounting, because the mount hides what the folder held. The program is then
  // copied in afresh and counts against size_kib.
  const bool with_title = fs::exists(at / "QELTITLE.EXE");
  const std::string options = "size=" + std::to_string(size_kib) + "k";
  if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
  if (with_title) fs::copy_file(TitleProgramPath(), at / "QELTITLE.EXE");
}

SmallDisk::~SmallDisk() {
  // A lazy unmount works even while files on the disk are still open.
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

// Needs a mounted disk, since the loops end only when a write fails. The spare file holds its room
// until the rest is full. Space goes by whole pages: with 4096-byte pages, a room_bytes of 5000
// frees 8192.
void SmallDisk::Fill(const std::string& filler_name, size_t room_bytes) {
  const fs::path spare = at_ / ".spare";
  if (room_bytes > 0) std::ofstream(spare, std::ios::binary) << std::string(room_bytes, 's');
  {
    std::ofstream filler(at_ / filler_name, std::ios::binary);
    const std::string block(4096, 'f');
    // Without the flush, a full disk would go unnoticed while bytes sat in the stream's buffer.
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }
  // What the filler could not take a whole block of: one byte at a time.
  std::ofstream tail(at_ / filler_name, std::ios::binary | std::ios::app);
  while (tail.put('f') && tail.flush()) {
  }
  tail.close();
  // Removed last, or the filler would take this room as well. With room_bytes 0 there is no spare,
  // and remove just returns false.
  fs::remove(spare);
}

}  // namespace qel::test
