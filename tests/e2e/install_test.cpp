// The program installed into a prefix, as a packager or a user installs it, and started as a user
// starts it: from any folder, its files in the per-user folder unless --files-dir names another.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "session/command_line.h"
#include "session/program_actions.h"
#include "session/window_keys.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// Installs the build once into a temporary prefix and checks the result from outside: the files
// laid out there, the desktop, metainfo and manual files through their own tools, and the
// installed program in child processes. Runs of the program go through User, which gives them a
// home and a start folder of their own; the tests then compare exit status, messages and what the
// folders hold. The prefix is shared and made by the first test that asks for it, so tests may
// read it but must not change it.
constexpr char kAppId[] = "org.zelvarine.qel30g8";
// On a fresh folder these keys leave two recordings, TXT2MIDI.000 and .001, so a test that runs
// them again can expect the numbering to go on at .002.
const std::vector<std::string> kRecordingRun = {"--headless", "--clock", "12:00:00.00",
                                                 "--keys",     "M W wait:300 W"};

// One install for the whole test program, into a prefix removed at its end.
const fs::path& Prefix() {
  // Function statics are made on the first call and in this order: the folder must exist before
  // the install below uses it. Its destructor runs at program exit.
  static const TempFolder prefix;
  static const bool installed = [] {
    const RunResult install =
        RunToEnd({"cmake", "--install", QEL_BUILD_DIR, "--prefix", prefix.path().string()},
                 prefix.path());
    // EXPECT and not ASSERT, since gtest's fatal checks return without a value and this lambda
    // returns a bool.
    EXPECT_EQ(install.exit_status, 0) << install.out << install.err;
    return install.exit_status == 0;
  }();
  // The install is not tried again after a failure, so this marks every later test that asks for
  // the prefix as failed too, not just the first.
  if (!installed) ADD_FAILURE() << "the install failed";
  return prefix.path();
}

bool IsExecutable(const fs::path& path) {
  // The regular-file check matters because folders usually carry the execute bit as well. The bit
  // for others is the one tested: an installed program must start for users who neither own it nor
  // share its group.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXOTH);
}

// A user of the installed program: a home of their own and a folder to start it in.
struct User {
  TempFolder home, start;
  std::string xdg_data_home;  // empty: unset

  // The default place, whatever xdg_data_home says; tests with another folder chosen use it to
  // check that nothing was made here.
  fs::path UserFolder() const { return home / ".local/share/qel30g8"; }
  RunResult Run(const fs::path& program, const std::vector<std::string>& args) const {
    std::vector<std::string> env;
    // Both variables are taken out before the test's values go in, so a tester's own XDG_DATA_HOME
    // cannot redirect the files and HOME is not listed twice.
    for (const std::string& entry : OwnEnvironment())
      if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_DATA_HOME=")) env.push_back(entry);
    env.push_back("HOME=" + home.path().string());
    if (!xdg_data_home.empty()) env.push_back("XDG_DATA_HOME=" + xdg_data_home);
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(argv, start.path(), env);
  }
  RunResult RunInstalled(const std::vector<std::string>& args) const {
    return Run(Prefix() / "bin/qel30g8", args);
  }
};

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception. The order of a directory iteration is unspecified, hence the sort before comparing.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The width and height a PNG file's header gives.
std::pair<int, int> PngSize(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  // A PNG starts with 8 signature bytes, then the header chunk's length and type at 8 and 12, the
  // width at 16 and the height at 20, so 24 bytes are needed. The result {0, 0} equals no icon
  // size.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  // Big-endian: bytes 00 00 01 00 give 1 << 8 = 256. The uint8_t casts keep a byte such as 80 hex
  // at 128; where char is signed it would otherwise turn negative and spoil the sum.
  auto word = [&bytes](size_t at) {
    return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 |
           int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST(Install, PutsEveryFileWhereItsUsersLookForIt) {
  const fs::path& prefix = Prefix();
  for (const char* program :
       {"bin/qel30g8", "libexec/qel30g8/qel30g8-window", "libexec/qel30g8/QELTITLE.EXE"})
    EXPECT_TRUE(IsExecutable(prefix / program)) << program;
  EXPECT_EQ(ReadFile(prefix / "libexec/qel30g8/QELTITLE.EXE"), ReadFile(TitleProgramPath()));
  const std::string app_id = kAppId;
  // The last entry is wrapped in std::string because a braced list in a range-for needs one
  // element type, and the other two are already strings.
  for (const std::string& file : {"share/applications/" + app_id + ".desktop",
                                  "share/metainfo/" + app_id + ".metainfo.xml",
                                  std::string("share/man/man1/qel30g8.1")})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  // The names come from the program's own list, so a tuning added there but not installed fails
  // here.
  for (const io::ShippedTuning& tuning : io::ShippedTunings())
    EXPECT_EQ(ReadFile(prefix / "share/qel30g8/tunings" / tuning.file),
              ReadFile(fs::path(QEL_SOURCE_DIR) / "tunings" / tuning.file))
        << tuning.file;
  // The size is read from the image itself, so a picture installed under the wrong size's folder
  // is caught.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 192, 256, 512}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(PngSize(prefix / "share/icons/hicolor" / name / "apps/qel30g8.png"),
              std::make_pair(size, size))
        << name;
  }
}

TEST(Install, PutsThePluginsWhereHostsLookForThem) {
  // A run-time skip: the rest is still compiled when the plugins are off, so the QEL_ macros below
  // must be defined as string literals in either case.
  if (!QEL_PLUGINS_BUILT) GTEST_SKIP() << "the plugins are not built";
  const fs::path& prefix = Prefix();
  for (const char* file : {"lib/lv2/qel30g8-plugin.lv2/manifest.ttl",
                           "lib/lv2/qel30g8-plugin.lv2/" QEL_LV2_BINARY,
                           "lib/clap/qel30g8-plugin.clap",
                           "lib/vst3/qel30g8-plugin.vst3/Contents/" QEL_VST3_ARCH
                           "/qel30g8-plugin.so"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  // An LV2 host finds the installed bundle on its path.
  std::vector<std::string> env = OwnEnvironment();
  env.push_back("LV2_PATH=" + (prefix / "lib/lv2").string());
  const RunResult listed = RunToEnd({"lv2ls"}, prefix, env);
  // 127 is the customary status for a command not found. The file checks above have already
  // counted by then; only the host's lookup is skipped.
  if (listed.exit_status == 127) GTEST_SKIP() << "lilv-utils is not installed";
  EXPECT_NE(listed.out.find("urn:qel30g8:instrument"), std::string::npos) << listed.out;
}

TEST(Install, TheDesktopEntryAndTheMetainfoAreValid) {
  const fs::path& prefix = Prefix();
  const std::string desktop = (prefix / "share/applications" / kAppId).string() + ".desktop";
  const RunResult entry = RunToEnd({"desktop-file-validate", desktop}, prefix);
  EXPECT_EQ(entry.exit_status, 0) << entry.out << entry.err;
  // The validator can exit with 0 and still print hints, so its output has to be empty as well.
  EXPECT_EQ(entry.out + entry.err, "") << "not even a hint";
  // Without the network the result does not hang on whether the links in the file can be reached.
  const RunResult metainfo = RunToEnd(
      {"appstreamcli", "validate", "--no-net", "--pedantic",
       (prefix / "share/metainfo" / kAppId).string() + ".metainfo.xml"},
      prefix);
  EXPECT_EQ(metainfo.exit_status, 0) << metainfo.out << metainfo.err;
}

TEST(Install, TheManualPageRendersCleanlyWithEveryOptionAndItsSections) {
  const fs::path page = Prefix() / "share/man/man1/qel30g8.1";
  // -z suppresses the formatted page and -ww turns on all warnings, which go to stderr; they need
  // not change the exit status, so stderr is checked on its own.
  const RunResult render = RunToEnd({"groff", "-man", "-ww", "-z", page.string()}, Prefix());
  EXPECT_EQ(render.exit_status, 0);
  EXPECT_EQ(render.err, "") << "groff warns";
  const std::string roff = ReadFile(page);
  // The page's source writes a hyphen as \-, so --files-dir has to be looked for as
  // \-\-files\-dir.
  auto escaped = [](std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  for (const io::OptionDoc& option : io::OptionDocs()) {
    EXPECT_NE(roff.find("\\fB" + escaped(option.name) + "\\fR"), std::string::npos) << option.name;
    EXPECT_NE(roff.find(escaped(option.meaning)), std::string::npos) << option.name;
  }
  // Every key of the program and of the window, with what it does.
  for (const io::ActionKey& row : io::kActionKeys) {
    // A row without help text is not expected in the page.
    if (row.help.empty()) continue;
    EXPECT_NE(roff.find(escaped(row.keys.names)), std::string::npos) << row.keys.names;
    EXPECT_NE(roff.find("\n" + escaped(row.help)), std::string::npos) << row.keys.names;
  }
  for (const io::WindowKey& key : io::kWindowKeys) {
    // Stricter than for the program's keys: the key line and its whole description must follow
    // each other directly, as in ".B F12" and then its text alone on the next line.
    EXPECT_NE(roff.find(".B " + escaped(key.keys) + "\n" + escaped(key.does) + "\n"),
              std::string::npos)
        << key.keys;
  }
  for (const char* section : {".SH OPTIONS", ".SH KEYS", ".SH FILES", ".SH EXIT STATUS",
                              "QELTITLE.EXE", "TXT2MIDI.nnn", "XDG_DATA_HOME"})
    EXPECT_NE(roff.find(section), std::string::npos) << section;
}

TEST(Install, StartedInAnEmptyFolderItRecordsIntoTheUserFolder) {
  const User user;
  const RunResult run = user.RunInstalled(
      {"--headless", "--clock", "12:00:00.00", "--keys", "M W wait:300 W", "--screenshot",
       "shot.png"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("qel30g8: files go to " + user.UserFolder().string() + "\n"),
            std::string::npos)
      << run.err;
  const std::vector<std::string> made = Names(user.UserFolder());
  // One script, two recordings with a .mid each, and the title program copied in. Names sorts, so
  // the expected list must be in sorted order.
  EXPECT_EQ(made, (std::vector<std::string>{"QELTITLE.EXE", "TXT2MIDI.000", "TXT2MIDI.000.mid",
                                             "TXT2MIDI.001", "TXT2MIDI.001.mid"}));
  EXPECT_EQ(ReadFile(user.UserFolder() / "QELTITLE.EXE"), ReadFile(TitleProgramPath()));
  // A file name on the command line means the folder it was started in.
  EXPECT_EQ(Names(user.start.path()), std::vector<std::string>{"shot.png"});

  // The next start finds the folder and goes on numbering.
  ASSERT_EQ(user.RunInstalled(kRecordingRun).exit_status, 0);
  // .000 and .001 are taken by the first run, so this run's first recording gets .002.
  EXPECT_TRUE(fs::exists(user.UserFolder() / "TXT2MIDI.002"));
  EXPECT_EQ(Names(user.start.path()), std::vector<std::string>{"shot.png"});
}

// Where the recording of a run lands, folder by folder.
TEST(Install, TheFolderARunWritesIntoIsTheOneChosen) {
  // The paths are functions because the temporary folders differ for each User; set_up has to run
  // before the program starts, and folder is asked afterwards.
  struct Case {
    const char* what;
    std::function<void(User&)> set_up;
    std::function<fs::path(const User&)> folder;  // where TXT2MIDI.000 is looked for
    std::vector<std::string> extra_args;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set",
       [](User& u) { u.xdg_data_home = (u.home / "data").string(); },
       [](const User& u) { return u.home / "data/qel30g8"; }},
      {"XDG_DATA_HOME relative, so ignored",
       [](User& u) { u.xdg_data_home = "data"; },
       [](const User& u) { return u.UserFolder(); }},
      {"--files-dir, relative to the folder started in", [](User&) {},
       [](const User& u) { return u.start / "mine"; }, {"--files-dir", "mine"}},
      {"--files-dir ., the folder started in", [](User&) {},
       [](const User& u) { return u.start.path(); }, {"--files-dir", "."}},
      {"--files-dir ., a folder with its own title program",
       [](User& u) { fs::copy_file(TitleProgramPath(), u.start / "QELTITLE.EXE"); },
       [](const User& u) { return u.start.path(); }, {"--files-dir", "."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    User user;
    c.set_up(user);
    std::vector<std::string> args = kRecordingRun;
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    const RunResult run = user.RunInstalled(args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const fs::path folder = c.folder(user);
    EXPECT_TRUE(fs::is_regular_file(folder / "TXT2MIDI.000")) << folder;
    // The message must give the resolved path: for --files-dir . that is the start folder's own
    // path, with no dot at its end.
    EXPECT_NE(run.err.find("qel30g8: files go to " + folder.string() + "\n"), std::string::npos)
        << run.err;
    if (folder != user.UserFolder()) {
      EXPECT_FALSE(fs::exists(user.UserFolder()));
    }
  }
}

// A folder that cannot be made ends the start before anything runs, with exit status 1.
TEST(Install, AFolderThatCannotBeMadeIsReported) {
  const User user;
  // A regular file in the middle of the path makes creating the folder fail for root too, which a
  // permission bit would not.
  WriteFile(user.start / "a file", "kept");
  const RunResult run =
      user.RunInstalled({"--headless", "--keys", "Q", "--files-dir", "a file/below", "--wav",
                         "sound.wav"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("qel30g8: cannot make " + (user.start / "a file/below").string()),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("files go to"), std::string::npos) << run.err;
  // The listing also shows that the --wav output was not begun.
  EXPECT_EQ(Names(user.start.path()), std::vector<std::string>{"a file"});
  EXPECT_EQ(user.start.Read("a file"), "kept");
}

// A title program that stands in the folder the installed program is started in (a downloads
// folder may hold anything of that name) is never run unless asked for with --files-dir: the
// program runs in the user folder with the installed one.
TEST(Install, ATitleProgramWhereItIsStartedRunsOnlyWhenAskedFor) {
  struct Case {
    const char* what;
    bool foreign;  // a program that marks it ran; otherwise one of the wrong size
    bool asked;    // --files-dir .
    int exit_status;
    std::string out;
  };
  const Case cases[] = {
      {"a foreign program of the right size", true, false, 0, ""},
      {"a title program of the wrong size", false, false, 0, ""},
      {"a foreign program of the right size, asked for", true, true, 0, ""},
      {"a title program of the wrong size, asked for", false, true, 1,
       "File QELTITLE.EXE is corrupt!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const User user;
    const fs::path title = user.start / "QELTITLE.EXE", marker = user.start / "it ran";
    if (c.foreign) {
      std::string script = "#!/bin/sh\n: > '" + marker.string() + "'\n";
      // The script ends in a newline, so the padding forms a line of its own that starts with #
      // and the shell ignores it. With the newline added below, the size is 49717 + 1 = 49718.
      script.resize(49717, '#');  // a comment to the title program's size
      WriteFile(title, script + "\n");
      fs::permissions(title, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::add);
    } else {
      // One byte short of 49718; the last test tries 49719, so both sides of the right size are
      // covered.
      WriteFile(title, std::string(49717, 'x'));
    }
    // Guards the setup: with a wrong size the foreign program would be refused for that, and its
    // missing marker would prove nothing.
    ASSERT_EQ(fs::file_size(title), c.foreign ? 49718u : 49717u);
    std::vector<std::string> args = kRecordingRun;
    if (c.asked) args.insert(args.end(), {"--files-dir", "."});
    const RunResult run = user.RunInstalled(args);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(fs::exists(marker), c.foreign && c.asked);
    const fs::path folder = c.asked ? user.start.path() : user.UserFolder();
    // Expected for the corrupt program as well, so the installed program must name its folder even
    // when the title check then ends the run.
    EXPECT_NE(run.err.find("qel30g8: files go to " + folder.string() + "\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(fs::is_regular_file(folder / "TXT2MIDI.000"), c.exit_status == 0);
    EXPECT_EQ(fs::exists(user.home / ".local"), !c.asked);
    if (!c.asked) {
      // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binaries.
      EXPECT_TRUE(ReadFile(folder / "QELTITLE.EXE") == ReadFile(TitleProgramPath()))
          << "the installed title program, copied in";
    }
  }
}

// The build's own program runs where it is started: the title program is checked there, with the
// messages it always had.
TEST(Install, TheTitleProgramCheckStaysWhereItWas) {
  struct Case {
    const char* what;
    std::string title;  // what stands at QELTITLE.EXE in the folder started in; empty: nothing
    std::string out;
  };
  const Case cases[] = {
      {"no title program", "", "File QELTITLE.EXE is missing!\n"},
      {"a title program of the wrong size", std::string(49719, 'x'),
       "File QELTITLE.EXE is corrupt!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const User user;
    if (!c.title.empty()) WriteFile(user.start / "QELTITLE.EXE", c.title);
    // ProgramPath() in place of the installed program: it must look in the start folder without
    // --files-dir, and unlike the installed one print no line about where files go.
    const RunResult run = user.Run(ProgramPath(), kRecordingRun);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.find("files go to"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(user.home / ".local")) << "nothing made in the home";
  }
}

}  // namespace
}  // namespace qel::test
