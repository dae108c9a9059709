// Which folder the launcher runs the program in, and how it makes the per-user one.
#include "app/files_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/files.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Checks how the folder the program runs in is named, chosen, recognised and made. The first two
// tests are tables: environment values and options go in as plain arguments, so no case has to
// change the process environment. The other three work on real files below a TempFolder, since
// their results depend on what exists on disk. An empty path is a result in its own right, meaning
// that no user folder can be named or that the program stays in the working folder.
TEST(FilesFolder, TheUserFolderFollowsTheXdgDataHome) {
  struct Case {
    const char *xdg_data_home, *home, *folder;
  } cases[] = {
      {"/data", "/home/u", "/data/qel30g8"},
      {nullptr, "/home/u", "/home/u/.local/share/qel30g8"},
      {"", "/home/u", "/home/u/.local/share/qel30g8"},             // empty counts as unset
      {"rel/data", "/home/u", "/home/u/.local/share/qel30g8"},     // so does a relative one
      {"/data", nullptr, "/data/qel30g8"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  // Null is printed as "unset" because a null char pointer must not be streamed.
  for (const Case& c : cases)
    EXPECT_EQ(UserFilesFolder(c.xdg_data_home, c.home), fs::path(c.folder))
        << (c.xdg_data_home ? c.xdg_data_home : "unset") << ", " << (c.home ? c.home : "unset");
}

// The installed program never stays where it is started unless told (--files-dir .): a title
// program found there may be anything of that name.
TEST(FilesFolder, AnInstalledProgramMovesUnlessToldWhere) {
  struct Case {
    std::string files_dir;
    bool installed;
    std::string chosen;  // empty: stays in the working folder
  } cases[] = {
      {"", true, "/user"}, {"", false, ""}, {"mine", true, "mine"},
      {"mine", false, "mine"}, {".", true, "."},
  };
  // The user folder is "/user" in every row, so it may come back only when the program is
  // installed and no folder was given. A given "." stays ".", distinct from the empty path.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseFilesFolder(c.files_dir, c.installed, "/user"), fs::path(c.chosen))
        << "files_dir '" << c.files_dir << "', installed " << c.installed;
}

TEST(FilesFolder, TheLayoutIsInstalledOnlyWhereTheInstalledTitleProgramIs) {
  const TempFolder prefix;
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "libexec/qel30g8");
  // The libexec folder exists but is still empty, which must not be enough to count as installed.
  const ProgramLayout build = FindLayout(prefix / "bin", "../libexec/qel30g8");
  EXPECT_FALSE(build.installed);
  EXPECT_EQ(build.builds, prefix / "bin/libexec");
  EXPECT_EQ(build.title_program, prefix / "bin/QELTITLE.EXE");

  // This file is the only change between the two calls, so it alone decides the layout.
  WriteFile(prefix / "libexec/qel30g8/QELTITLE.EXE", "title");
  const ProgramLayout installed = FindLayout(prefix / "bin", "../libexec/qel30g8");
  EXPECT_TRUE(installed.installed);
  // Paths compare element by element, so the result must not keep the "bin/.." of the joined
  // relative path.
  EXPECT_EQ(installed.builds, prefix / "libexec/qel30g8");
  EXPECT_EQ(installed.title_program, prefix / "libexec/qel30g8/QELTITLE.EXE");
}

TEST(FilesFolder, IsMadeForTheUserWithTheTitleProgramCopiedIn) {
  const TempFolder temp;
  WriteFile(temp / "installed", "the title program");
  const fs::path folder = temp / "home/.local/share/qel30g8";
  std::string error;
  ASSERT_TRUE(PrepareFilesFolder(folder, temp / "installed", &error)) << error;
  EXPECT_EQ(ReadFile(folder / "QELTITLE.EXE"), "the title program");
  struct stat title {};
  ASSERT_EQ(stat((folder / "QELTITLE.EXE").c_str(), &title), 0);
  EXPECT_EQ(title.st_mode & 0777, 0755u) << "the program runs it";
  // Missing parents must be private too, not just the last folder. None of the three exists before
  // the call.
  for (const fs::path& made : {temp / "home", temp / "home/.local", folder}) {
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  // Made once: what the folder holds later is the user's, the title program included.
  WriteFile(folder / "QELTITLE.EXE", "the user's own");
  // Both copies now differ from the first text, so another copy would show.
  WriteFile(temp / "installed", "a newer one");
  ASSERT_TRUE(PrepareFilesFolder(folder, temp / "installed", &error)) << error;
  EXPECT_EQ(ReadFile(folder / "QELTITLE.EXE"), "the user's own");
}

TEST(FilesFolder, AFolderThatCannotBeMadeOrFilledIsReported) {
  const TempFolder temp;
  WriteFile(temp / "installed", "the title program");
  WriteFile(temp / "a file", "");
  std::string error;
  EXPECT_FALSE(PrepareFilesFolder(temp / "a file", temp / "installed", &error));
  EXPECT_NE(error.find("a file"), std::string::npos) << error;
  // Here a parent is a plain file, so the folder below it cannot be created.
  EXPECT_FALSE(PrepareFilesFolder(temp / "a file/below", temp / "installed", &error));
  EXPECT_NE(error.find("below"), std::string::npos) << error;
  // Cleared so that the text found next comes from the third call.
  error.clear();
  EXPECT_FALSE(PrepareFilesFolder(temp / "new", temp / "no such title", &error));
  EXPECT_NE(error.find("no such title"), std::string::npos) << error;
  // A leftover file would be kept as the user's own by a later call.
  EXPECT_FALSE(fs::exists(temp / "new/QELTITLE.EXE"));
}

}  // namespace
}  // namespace qel
