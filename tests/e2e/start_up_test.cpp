// The program as a user starts it: the title program check, bad options, the end sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

// Started from the wrong folder: the program's own line, then where it looked and where to start.
TEST(StartUp, MissingTitleProgramSaysWhereItLooked) {
  for (bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file ? "an empty file" : "no file");
    WorkFolder folder(false);
    if (empty_file) WriteBytes(folder / "QELTITLE.EXE", 0);
    const RunResult r = folder.Run(kQuickRun);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "File QELTITLE.EXE is missing!\n");
    EXPECT_EQ(r.err, "qel30g8: looked for QELTITLE.EXE in " +
                         fs::canonical(folder.path()).string() +
                         "; the program runs in the folder that holds its title program "
                         "(cd build/out, or start it with ./run)\n");
  }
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
    EXPECT_TRUE(r.err.ends_with("; try --help\n")) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// As ./run starts it: in the folder of its title program, the files where the caller is.
TEST(StartUp, OutputsGoToThePathsFromFolder) {
  WorkFolder program_folder, caller(false);
  const RunResult r = program_folder.Run({"--headless", "--clock", "10:00:00.00", "--speed", "max",
                                          "--paths-from", caller.path().string(), "--keys",
                                          "Q shot:during.png", "--screenshot", "end.png"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  for (const char* name : {"during.png", "end.png"}) {
    EXPECT_TRUE(fs::exists(caller / name)) << name;
    EXPECT_FALSE(fs::exists(program_folder / name)) << name;
  }
}

// Help and version are answers, not runs: standard output, status 0, no title program needed.
TEST(StartUp, HelpAndVersionPrintAndEnd) {
  WorkFolder folder(false);
  const std::regex version_line(R"(qel30g8 3\.0a \(([0-9a-f]{7,}|unknown)\)\n)");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"--help", true}, {"-h", true}, {"--version", false}, {"-V", false}};
  for (const auto& [option, usage] : cases) {
    SCOPED_TRACE(option);
    const RunResult r = folder.Run({option});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    if (usage) {
      EXPECT_TRUE(r.out.starts_with("usage: qel30g8 [options]\n")) << r.out;
      EXPECT_NE(r.out.find("-V, --version"), std::string::npos) << r.out;
    } else {
      EXPECT_TRUE(std::regex_match(r.out, version_line)) << r.out;
    }
  }
}

}  // namespace
}  // namespace qel::test
