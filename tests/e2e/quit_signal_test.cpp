// SIGINT, SIGTERM and SIGHUP in a headless run: a quit request, so the open recording closes
// whole, every output is written, and the signal is told afterwards. The program runs in a child
// of the test that raises the signal itself at a chosen note, so it always falls in the recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "commands/key_handler.h"
#include "backends/common/backends.h"
#include "session/command_line.h"
#include "backends/common/quit_signals.h"
#include "program/program.h"
#include "tests/support/child_process.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSignalAtNote = 100;

// Set in a child: the window's display hangs up just before the signal.
bool g_hang_up_first = false;

// The child's exit status: the quit signal seen, or 99 when the run failed otherwise.
[[noreturn]] void RunAndRaise(const fs::path& folder, int signal_number, const char* keys = "M W") {
  if (::chdir(folder.c_str()) != 0) ::_exit(98);
  io::Options options;
  options.headless = true;
  options.clock_seconds = 12 * 3600.0;
  options.max_seconds = 1000;
  std::string error;
  options.script = *io::ParseKeyScript(keys, &error);
  options.wav = "sound.wav";
  options.screenshot = "shot.png";
  options.text_dump = "dump.txt";
  options.music_log = "music.log";
  std::unique_ptr<io::System> system = io::MakeHeadlessSystem(options);
  Program program(*system, CommandUpCalls());
  int notes = 0;
  system->music().SetListener([&](const std::string& line) {
    if (!line.starts_with("n=") || ++notes != kSignalAtNote) return;
    if (g_hang_up_first) io::NoteDisplayHangUp();
    ::raise(signal_number);
  });
  const int status = RunQel30g8(program);
  const bool written = system->Finish();
  ::_exit(status == 0 && written ? io::QuitSignalNumber() : 99);
}

// The last case: a desktop that ends may cut the window's connection (a hang-up, not a signal) and
// then send SIGHUP, which is still the first quit signal, not a second that ends the run at once.
TEST(QuitSignal, HeadlessRunsEndThroughTheirEndSequence) {
  struct Case {
    int signal_number;
    bool after_hang_up;
  };
  for (const Case& c :
       {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
    const int signal_number = c.signal_number;
    SCOPED_TRACE(std::to_string(signal_number) + (c.after_hang_up ? " after a hang-up" : ""));
    WorkFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_hang_up_first = c.after_hang_up;
      RunAndRaise(folder.path(), signal_number);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), signal_number);

    const std::string text = folder.Read("TXT2MIDI.000");
    EXPECT_TRUE(text.ends_with(" Meta TrkEnd\r\nTrkEnd\r\n"));
    EXPECT_LT(text.size(), 100000u) << "the size limit was far";
    EXPECT_TRUE(fs::is_regular_file(folder / "TXT2MIDI.000.mid"));
    for (const char* name : {"sound.wav", "shot.png", "dump.txt", "music.log"})
      EXPECT_GT(fs::file_size(folder / name), 0u) << name;
    // The run ended right after the signal, not at its time limit.
    size_t logged_notes = 0;
    for (const std::string& line : Lines(folder.Read("music.log")))
      logged_notes += line.find(" n=") != std::string::npos;
    EXPECT_GE(logged_notes, size_t(kSignalAtNote));
    EXPECT_LT(logged_notes, size_t(kSignalAtNote + 20));
  }
}

// From the command line: a run that would last for ever ends on SIGTERM with 128 + 15, its files
// written. The signal may come before or after the recording's size limit closed it.
TEST(QuitSignal, TheExitStatusTellsTheSignal) {
  WorkFolder folder;
  ChildProcess run;
  ASSERT_TRUE(run.Start({ProgramPath().string(), "--headless", "--clock", "12:00:00.00", "--speed",
                         "max", "--max-seconds", "100000000", "--keys", "W", "--screenshot",
                         "shot.png", "--text-dump", "dump.txt"},
                        OwnEnvironment(), folder.path(), folder / "out.txt", folder / "err.txt"));
  ASSERT_TRUE(PollUntil([&] { return fs::exists(folder / "TXT2MIDI.000"); }, 60));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(60), std::optional<int>(128 + SIGTERM)) << folder.Read("err.txt");
  EXPECT_TRUE(folder.Read("TXT2MIDI.000").ends_with(" Meta TrkEnd\r\nTrkEnd\r\n"));
  EXPECT_GT(fs::file_size(folder / "shot.png"), 0u);
  EXPECT_GT(fs::file_size(folder / "dump.txt"), 0u);
}

// SIGKILL cannot be caught: the run leaves the temporary files of the outputs it was writing, and
// the next start in the folder removes them and nothing else.
TEST(QuitSignal, TheNextStartRemovesWhatAKilledRunLeft) {
  WorkFolder folder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunAndRaise(folder.path(), SIGKILL, "M wait:100 W");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
    if (entry.path().extension() == ".tmp") left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // Mid-recording, the sound and the music log were being written (each named by the process).
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[0].starts_with(".music.log." + std::to_string(child) + "-")) << left[0];
  EXPECT_TRUE(left[1].starts_with(".sound.wav." + std::to_string(child) + "-")) << left[1];
  const std::string recording = folder.Read("TXT2MIDI.000");
  EXPECT_TRUE(recording.ends_with(" Meta TrkEnd\r\nTrkEnd\r\n")) << "whole from the start";
  EXPECT_FALSE(fs::exists(folder / "TXT2MIDI.000.mid")) << "the recording was still open";

  const RunResult next = folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", "Q"});
  EXPECT_EQ(next.exit_status, 0) << next.err;
  for (const std::string& name : left)
    EXPECT_NE(next.err.find("qel30g8: removed " + (folder / name).string() +
                            ", left by a run that was cut off\n"),
              std::string::npos)
        << next.err;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"QELTITLE.EXE", "TXT2MIDI.000"}));
  EXPECT_EQ(folder.Read("TXT2MIDI.000"), recording) << "the killed run's recording is kept";
}

}  // namespace
}  // namespace qel::test
