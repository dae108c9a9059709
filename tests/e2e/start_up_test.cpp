// The program as a user starts it: the title program check, bad options, the end sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "tests/support/run_program.h"
#include "tests/support/screen_text.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kQuickRun = {"--headless", "--clock", "10:00:00.00",
                                             "--speed", "max", "--keys", "Q"};

void WriteBytes(const fs::path& path, size_t count) { WriteFile(path, std::string(count, 'x')); }

// What can stand at the title program's name, and what the program makes of it: always exit
// status 1 after its message, and nothing removed but an empty file.
struct TitleFileCase {
  const char* what;
  std::function<void(const WorkFolder&)> make;  // with the folder holding no title program
  std::string out;               // standard output is exactly this, or (contains) holds it
  bool contains;
  bool says_where_it_looked;     // standard error tells where to start the program
  std::function<bool(const fs::path&)> left;  // what stands at the name afterwards
  bool unprivileged = false;     // root could read any file
  std::string err_holds = "";    // standard error names the fault (empty: not checked)
};

bool Nothing(const fs::path& at) { return !fs::exists(fs::symlink_status(at)); }
std::function<bool(const fs::path&)> FileOf(uintmax_t size) {
  return [size](const fs::path& at) { return fs::is_regular_file(at) && fs::file_size(at) == size; };
}

TEST(StartUp, EveryWrongTitleFileIsReportedAndLeftAsItWas) {
  const TitleFileCase cases[] = {
      {"no file", [](const WorkFolder&) {}, "File QELTITLE.EXE is missing!\n", false, true,
       Nothing},
      {"an empty file", [](const WorkFolder& f) { WriteBytes(f / "QELTITLE.EXE", 0); },
       "File QELTITLE.EXE is missing!\n", false, true, Nothing},
      {"one byte short", [](const WorkFolder& f) { WriteBytes(f / "QELTITLE.EXE", 49717); },
       "File QELTITLE.EXE is corrupt!\n", false, false, FileOf(49717)},
      {"one byte too long", [](const WorkFolder& f) { WriteBytes(f / "QELTITLE.EXE", 49719); },
       "File QELTITLE.EXE is corrupt!\n", false, false, FileOf(49719)},
      {"the right size but no program",
       [](const WorkFolder& f) { WriteBytes(f / "QELTITLE.EXE", 49718); }, "", true, false,
       FileOf(49718), false, "QELTITLE.EXE"},
      {"a folder", [](const WorkFolder& f) { fs::create_directory(f / "QELTITLE.EXE"); },
       "QELTITLE.EXE", true, false, [](const fs::path& at) { return fs::is_directory(at); }},
      {"a file nobody may read",
       [](const WorkFolder& f) {
         fs::copy_file(TitleProgramPath(), f / "QELTITLE.EXE");
         fs::permissions(f.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
         fs::permissions(f / "QELTITLE.EXE", fs::perms::none);
       },
       "QELTITLE.EXE cannot be read", true, false, FileOf(49718), true},
  };
  for (const TitleFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder(false);
    c.make(folder);
    const RunResult r = c.unprivileged ? folder.RunUnprivileged(kQuickRun) : folder.Run(kQuickRun);
    EXPECT_EQ(r.exit_status, 1);
    if (c.contains) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    } else {
      EXPECT_EQ(r.out, c.out);
    }
    if (c.says_where_it_looked) {
      EXPECT_EQ(r.err, "qel30g8: looked for QELTITLE.EXE in " +
                           fs::canonical(folder.path()).string() +
                           "; the program runs in the folder that holds its title program "
                           "(cd build/out, or start it with ./run)\n");
    }
    if (!c.err_holds.empty()) {
      EXPECT_NE(r.err.find(c.err_holds), std::string::npos) << r.err;
    }
    EXPECT_TRUE(c.left(folder / "QELTITLE.EXE"));
  }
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
  EXPECT_EQ(DumpText(folder.Read("end.txt"), 58, 25, 21), "Hit any key to end...");
}

// A headless run without a video starts quickly: it loads neither the window's libraries nor the
// video's (the dynamic loader names every library it opens), nor without a sound file the sound
// file's library and its codecs.
// Neither a headless run, its title program included, nor --help and --version load a window,
// video or sound file library: the dynamic loader names every file it loads, in each process.
TEST(StartUp, AHeadlessRunAndItsAnswersLoadNoWindowVideoOrSoundFileLibraries) {
  WorkFolder folder;
  std::vector<std::string> env = OwnEnvironment();
  env.push_back("LD_DEBUG=files");
  for (const std::vector<std::string>& options :
       {kQuickRun, std::vector<std::string>{"--version"}, {"--help"}}) {
    std::vector<std::string> args = {ProgramPath().string()};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = RunToEnd(args, folder.path(), env);
    ASSERT_EQ(run.exit_status, 0) << options.front() << run.err;
    EXPECT_NE(run.err.find("libc.so"), std::string::npos) << "the loader's lines are there";
    for (const char* library : {"libSDL2", "libX11", "libavcodec", "libavformat", "libsndfile",
                                "libFLAC", "libvorbis", "libopus", "libmpg123", "libmp3lame"}) {
      EXPECT_EQ(run.err.find(library), std::string::npos) << options.front() << ": " << library;
    }
  }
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

// An answer that cannot be written is a failed output (status 3), said on standard error, from the
// launcher that answers itself and from the whole build started directly.
TEST(StartUp, AnAnswerThatCannotBeWrittenFails) {
  WorkFolder folder(false);
  const fs::path builds = ProgramPath().parent_path() / "libexec";
  for (const fs::path& program : {ProgramPath(), builds / "qel30g8-window"}) {
    for (const auto& [option, what] : {std::pair{"--help", "usage"}, {"--version", "version"}}) {
      SCOPED_TRACE(program.filename().string() + " " + option);
      ChildProcess run;
      ASSERT_TRUE(run.Start({program.string(), option}, OwnEnvironment(), folder.path(),
                            "/dev/full", folder / "err.txt"));
      EXPECT_EQ(run.Wait(60), std::optional<int>(3));
      EXPECT_EQ(folder.Read("err.txt"), std::string("qel30g8: cannot write the ") + what +
                                            " to standard output: No space left on device\n");
    }
  }
}

}  // namespace
}  // namespace qel::test
