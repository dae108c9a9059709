// The temporary files of outputs by name, and the tidying of those a cut-off run left: only this
// program's own, of this user's, whose process is gone and that nobody holds locked.
#include "files/temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>

#include "files/output_file.h"
#include "tests/support/file_cases.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

namespace fs = std::filesystem;
using test::Listing;
using test::NameCase;
using test::NotRegularFiles;
using test::TempFolder;
using test::WriteFile;

// A process number that was this test's child's and is now free.
pid_t DeadProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(TemporaryFiles, OnlyTheNamesOutputsAreMadeUnderNameTheirProcess) {
  EXPECT_EQ(TemporaryFileName("TXT2MIDI.000.mid", 4242, 7, 1), ".TXT2MIDI.000.mid.4242-7-1.tmp");
  struct Case {
    const char* name;
    pid_t writer;  // 0: no temporary file's name
  } cases[] = {
      {".TXT2MIDI.000.mid.4242-0-0.tmp", 4242},
      {".qel-sound-000.wav.1-12-99.tmp", 1},
      {".a-1-2.b.7-0-0.tmp", 7},  // dots and dashes in the output's own name
      {".music.log.2147483647-0-0.tmp", 2147483647},
      {"music.log.4242-0-0.tmp", 0},  // not hidden
      {"..4242-0-0.tmp", 0},          // no output's name
      {".4242-0-0.tmp", 0},
      {".music.log.4242-0.tmp", 0},      // two numbers
      {".music.log.4242-0-0-0.tmp", 0},  // four
      {".music.log.4242--0.tmp", 0},
      {".music.log.04242-0-0.tmp", 0},  // not as the number is written
      {".music.log.+4242-0-0.tmp", 0},
      {".music.log.0-0-0.tmp", 0},  // no process has number 0
      {".music.log.2147483648-0-0.tmp", 0},
      {".music.log.4242-x-0.tmp", 0},
      {".music.log.4242-0-0.tmp~", 0},
      {".music.log.4242-0-0.TMP", 0},
      {".music.log.4242-0-0", 0},
      {".music.log.tmp", 0},
      {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WriterOfTemporaryFile(c.name), c.writer ? std::optional(c.writer) : std::nullopt)
        << "'" << c.name << "'";
}

TEST(TemporaryFiles, ALeftOverIsARegularFileOfTheUsersWhoseProcessIsGone) {
  constexpr uid_t kUser = 1000;
  constexpr pid_t kLiving = 4343;  // 4242 is gone
  auto lives = [](pid_t pid) { return pid == kLiving; };
  struct Case {
    const char* what;
    FoundFile file;
    bool left_over;
  } cases[] = {
      {"its process gone", {".out.wav.4242-0-0.tmp", S_IFREG, kUser}, true},
      {"its process (or one of that number) alive",
       {".out.wav.4343-0-0.tmp", S_IFREG, kUser},
       false},
      {"a name that only looks like one", {".out.wav.4242-0.tmp", S_IFREG, kUser}, false},
      {"not hidden", {"out.wav.4242-0-0.tmp", S_IFREG, kUser}, false},
      {"a link", {".out.wav.4242-0-0.tmp", S_IFLNK, kUser}, false},
      {"a folder", {".out.wav.4242-0-0.tmp", S_IFDIR, kUser}, false},
      {"a FIFO", {".out.wav.4242-0-0.tmp", S_IFIFO, kUser}, false},
      {"another user's", {".out.wav.4242-0-0.tmp", S_IFREG, kUser + 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLeftOver(c.file, kUser, lives), c.left_over) << c.what;
}

// A folder as a killed run and its neighbours leave it: only the dead run's own file goes.
TEST(TemporaryFiles, TidyingRemovesOnlyTheFilesOfRunsThatAreGone) {
  const TempFolder temp;
  const fs::path folder = temp / "run", outside = temp / "outside";
  fs::create_directories(folder);
  fs::create_directories(outside);
  const pid_t gone = DeadProcess();
  const std::string left = TemporaryFileName("music.log", gone, 0, 0);
  WriteFile(folder / left, "cut off");
  WriteFile(folder / TemporaryFileName("shot.png", ::getpid(), 0, 0), "being written");
  for (const std::string& look_alike :
       {"music.log." + std::to_string(gone) + "-0-0.tmp",
        "." + std::string("music.log.") + std::to_string(gone) + "-0.tmp",
        TemporaryFileName("music.log", gone, 0, 0) + "~"})
    WriteFile(folder / look_alike, "not ours");
  // Whatever is not a regular file stays, and so does what a link points to.
  std::vector<std::string> unusual;
  for (const NameCase& c : NotRegularFiles()) {
    const std::string name = TemporaryFileName(c.what, gone, 0, 0);
    if (c.make(folder / name, outside)) unusual.push_back(name);
  }
  EXPECT_GE(unusual.size(), 5u) << "links, a FIFO, a socket and a folder at least";
  // Locked: its writer still writes, under a number that means nothing here (another machine's).
  const std::string locked = TemporaryFileName("qel-sound-000.wav", gone, 1, 0);
  WriteFile(folder / locked, "still being written");
  const int lock_fd = ::open((folder / locked).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
  if (::geteuid() == 0) {  // only root can give a file to another user
    const std::string others = TemporaryFileName("TXT2MIDI.000.mid", gone, 0, 0);
    WriteFile(folder / others, "another user's");
    ASSERT_EQ(::chown((folder / others).c_str(), 65534, 65534), 0);
  }
  std::map<std::string, std::string> kept = Listing(folder);
  ASSERT_EQ(kept.erase(left), 1u);
  const auto outside_before = Listing(outside);

  EXPECT_EQ(RemoveLeftOverFiles(folder.string()),
            std::vector<std::string>{(folder / left).string()});
  EXPECT_EQ(Listing(folder), kept);
  EXPECT_EQ(Listing(outside), outside_before);
  ::close(lock_fd);
  // Unlocked, the same file is a left-over like the first.
  EXPECT_EQ(RemoveLeftOverFiles(folder.string()),
            std::vector<std::string>{(folder / locked).string()});
}

// An output being written holds its temporary file against the tidying of a start meanwhile.
TEST(TemporaryFiles, AnOutputBeingWrittenIsNeverALeftOver) {
  const TempFolder folder;
  OutputFile file;
  ASSERT_TRUE(file.Open((folder / "music.log").string(), "music log"));
  const int fd = ::open(file.temp_path().c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), -1) << "the writer holds it";
  ::close(fd);
  ASSERT_TRUE(file.Write("a line\n"));
  ASSERT_TRUE(file.Commit());
}

}  // namespace
}  // namespace qel::io
