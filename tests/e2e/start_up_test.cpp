// The program as a user starts it: the title program check, bad options, the end sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kQuickRun = {"--headless", "--clock", "10:00:00.00",
                                             "--speed", "max", "--keys", "Q"};

void WriteBytes(const fs::path& path, size_t count) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(count, 'x');
}

TEST(StartUp, TitleProgramMissingLeavesNoFileBehind) {
  WorkFolder folder(false);
  const RunResult r = folder.Run(kQuickRun);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "File QELTITLE.EXE is missing!\n");
  EXPECT_FALSE(fs::exists(folder / "QELTITLE.EXE"));
}

TEST(StartUp, EmptyTitleProgramIsMissingAndDeleted) {
  WorkFolder folder(false);
  WriteBytes(folder / "QELTITLE.EXE", 0);
  const RunResult r = folder.Run(kQuickRun);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "File QELTITLE.EXE is missing!\n");
  EXPECT_FALSE(fs::exists(folder / "QELTITLE.EXE"));
}

TEST(StartUp, TitleProgramOfWrongSizeIsCorruptAndKept) {
  for (size_t size : {49717u, 49719u}) {
    WorkFolder folder(false);
    WriteBytes(folder / "QELTITLE.EXE", size);
    const RunResult r = folder.Run(kQuickRun);
    EXPECT_EQ(r.exit_status, 1) << size;
    EXPECT_EQ(r.out, "File QELTITLE.EXE is corrupt!\n") << size;
    EXPECT_EQ(fs::file_size(folder / "QELTITLE.EXE"), size);
  }
}

TEST(StartUp, TitleFileOfRightSizeThatIsNoProgramFailsClearly) {
  WorkFolder folder(false);
  WriteBytes(folder / "QELTITLE.EXE", 49718);
  const RunResult r = folder.Run(kQuickRun);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("QELTITLE.EXE"), std::string::npos) << r.err;
}

TEST(StartUp, TitleFileThatIsAFolderFailsClearly) {
  WorkFolder folder(false);
  fs::create_directory(folder / "QELTITLE.EXE");
  const RunResult r = folder.Run(kQuickRun);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.out.find("QELTITLE.EXE"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "QELTITLE.EXE"));
}

TEST(StartUp, UnreadableTitleFileFailsClearly) {
  WorkFolder folder;
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  fs::permissions(folder / "QELTITLE.EXE", fs::perms::none);
  const RunResult r = folder.RunUnprivileged(kQuickRun);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.out.find("QELTITLE.EXE cannot be read"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(fs::file_size(folder / "QELTITLE.EXE"), 49718u);
}

TEST(StartUp, TheBuiltTitleProgramHasItsExactSize) {
  EXPECT_EQ(fs::file_size(TitleProgramPath()), 49718u);
}

TEST(StartUp, ExactTitleProgramRunsAndQuitEndsWithItsMessage) {
  WorkFolder folder;
  std::vector<std::string> args = kQuickRun;
  args.insert(args.end(), {"--text-dump", "end.txt"});
  const RunResult r = folder.Run(args);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::istringstream dump(folder.Read("end.txt"));
  std::string line;
  for (int row = 1; row <= 58; ++row) std::getline(dump, line);
  EXPECT_EQ(line.substr(24, 21), "Hit any key to end...");  // row 58, column 25
}

TEST(StartUp, BadOptionsExitWithUsage) {
  WorkFolder folder;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-such-option"}, {"--headless", "--keys", "NoSuchKey"},
        {"--headless", "--speed", "fast"}, {"--headless", "--clock", "25:00:00.00"}}) {
    const RunResult r = folder.Run(args);
    EXPECT_EQ(r.exit_status, 2) << args.back();
    EXPECT_NE(r.err.find(args.back()), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qel::test
