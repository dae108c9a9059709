/*
 * Checks that output goes to a temporary file beside the target and takes the target's name only
 * on Commit. Abandoned and failed outputs must leave the folder as it was, which the tests see by
 * comparing listings. The last test commits under the first free numbered name instead of the one
 * opened.
 */
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/support/file_cases.h"
#include "tests/support/run_program.h"

namespace qel::io {
namespace {

namespace fs = std::filesystem;
using test::Listing;
using test::WorkFolder;

TEST(OutputFile, TheTargetChangesOnlyWhenTheFileIsComplete) {
  WorkFolder folder(false);
  const std::string target = (folder / "out.txt").string();
  std::ofstream(target) << "older";
  OutputFile file;
  ASSERT_TRUE(file.Open(target, "text dump"));
  ASSERT_TRUE(file.Write(std::string(200000, 'x')));  // more than the buffer holds
  EXPECT_EQ(folder.Read("out.txt"), "older");
  EXPECT_EQ(Listing(folder.path()).size(), 2u) << "the target and the temporary file beside it";
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(folder.Read("out.txt"), std::string(200000, 'x'));
  EXPECT_EQ(Listing(folder.path()).size(), 1u);
}

TEST(OutputFile, AbandonedOrFailedOutputsLeaveTheOldFileAndNothingElse) {
  WorkFolder folder(false);
  const std::string target = (folder / "out.txt").string();
  std::ofstream(target) << "older";
  const auto before = Listing(folder.path());
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(target, "text dump"));
    file.Write("new");
  }  // never committed
  EXPECT_EQ(Listing(folder.path()), before);

  // A write that fails part way (files may grow to 4096 bytes only, even for root).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered, so the saved one can be put back without privileges.
  rlimit small = saved;
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with "File too large",
  // which the message below reports.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  testing::internal::CaptureStderr();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteWholeFile(target, "text dump", std::string(100000, 'y'));
  // The limit and the handler belong to the whole process, so both are restored before the checks.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(written);
  EXPECT_EQ(err, "qel30g8: cannot write the text dump " + target + ": File too large\n");
  EXPECT_EQ(Listing(folder.path()), before);

  // Quiet outputs fail the same way without a word.
  testing::internal::CaptureStderr();
  // The folder "none" does not exist, so there is nowhere to create the file.
  EXPECT_FALSE(WriteWholeFile((folder / "none" / "x").string(), "MIDI file", "x",
                              OutputFile::Report::kQuiet));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OutputFile, FreeNumberedNamesSkipWhatOthersTookMeanwhile) {
  WorkFolder folder(false);
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  std::ofstream("cap-000.png") << "earlier";
  // The link points at nothing, yet its name is taken; a test that followed links would call it
  // free.
  fs::create_symlink("elsewhere", "cap-001.png");
  OutputFile file;
  ASSERT_TRUE(file.Open("cap-000.png", "screenshot"));
  file.Write("new");
  EXPECT_EQ(CommitUnderFreeName(file, "cap", ".png"), "cap-002.png");
  EXPECT_EQ(folder.Read("cap-000.png"), "earlier");
  EXPECT_TRUE(fs::is_symlink("cap-001.png"));
  EXPECT_EQ(folder.Read("cap-002.png"), "new");
  // The two earlier entries and the new file: the temporary one is gone.
  EXPECT_EQ(Listing(".").size(), 3u);
  // The working directory is shared by the whole process, so later tests need the old one back.
  fs::current_path(previous);
}

}  // namespace
}  // namespace qel::io
