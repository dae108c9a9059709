// The program in a real window: Xvfb is the display and xdotool the user's hands. Real key
// presses go through the window's event translation; numbered text and PNG dumps from the key
// script show, every quarter second, what the program made of them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/window_feedback.h"
#include "machine/screen_png.h"
#include "midi/standard_midi_file.h"
#include "tests/support/close_request.h"
#include "tests/support/file_cases.h"
#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/screen_text.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/virtual_display.h"

extern char** environ;

namespace qel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using io::Snapshot;

// The program's window once it draws (the title program's window is "The Zelvarine" alone).
constexpr char kWindowTitle[] = "^The Zelvarine - ";
// A loaded two-core machine can be slow to start a display, a window or a drawing.
constexpr double kPatience_s = 60;
// The time of day the window's runs start at. Its first drawing (Mira) runs long, so a recording
// started in it stays open until W or the run's end; at 12:00:00.00 that drawing ends at once, and
// the ones after it start from the real clock, some ending within a second.
constexpr char kClock[] = "12:00:00.25";

bool Installed(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
  return false;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Nap(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A runtime folder of our own, empty, so SDL finds no Wayland compositor of the desktop the
// tests may run in.
const fs::path& RuntimeFolder() {
  static const TempFolder folder;
  return folder.path();
}

// The environment of this process without anything that chooses a display, a sound driver, ALSA's
// configuration or the windows' class, plus the given settings, less the unset ones.
std::vector<std::string> Environment(std::map<std::string, std::string> settings,
                                     const std::set<std::string>& unset = {}) {
  if (!unset.count("XDG_RUNTIME_DIR"))
    settings.emplace("XDG_RUNTIME_DIR", RuntimeFolder().string());
  // Under the sanitizers: the desktop libraries SDL loads (D-Bus, X11, GL, some unloaded again
  // at the end) keep allocations of their own that the leak check cannot tell from ours, so it is
  // off for window runs; every other check stays on, and headless runs check leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings.emplace("ASAN_OPTIONS",
                   std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
  static const std::vector<std::string> kDropped = {
      "DISPLAY",         "WAYLAND_DISPLAY",       "SDL_VIDEODRIVER",           "SDL_AUDIODRIVER",
      "XDG_RUNTIME_DIR", "SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS", "ALSA_CONFIG_PATH"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(kDropped.begin(), kDropped.end(), name) == kDropped.end() &&
        !settings.count(name) && !unset.count(name))
      env.push_back(entry);
  }
  for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
  return env;
}

// openbox on the display, a window manager that reparents the windows it manages, until the object
// goes; it says when it is ready.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) {
    ready_ = openbox_.Start(
                 {"openbox", "--sm-disable", "--startup", "touch " + (scratch_ / "ready").string()},
                 Environment({{"DISPLAY", display}}), scratch_.path(), {}, {}) &&
             PollUntil([&] { return fs::exists(scratch_ / "ready"); }, kPatience_s);
  }
  ~WindowManager() { openbox_.Stop(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool ready() const { return ready_; }

 private:
  TempFolder scratch_;
  ChildProcess openbox_;
  bool ready_ = false;
};

// A tool run to its end in the scratch folder.
RunResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const fs::path& scratch) {
  return RunToEnd(args, scratch, env, kPatience_s);
}

// The pixels of a region, row by row.
std::vector<uint8_t> Region(const Snapshot& shot, int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> pixels;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) pixels.push_back(shot.pixels[size_t(y) * shot.width + x]);
  return pixels;
}

int Pixel(const Snapshot& shot, int x, int y) { return shot.pixels[size_t(y) * shot.width + x]; }

// The panel strip, right of the drawing area and the black column 501.
std::vector<uint8_t> Panel(const Snapshot& shot) { return Region(shot, 502, 0, 639, 479); }

// One dump of the running program: the text grid and the picture, taken at the same moment.
struct Dump {
  int number = -1;
  std::vector<std::u32string> rows;
  Snapshot shot;
  std::string Text(int row, int column, size_t length) const {
    return DumpText(rows, row, column, length);
  }
};

// qel30g8 in the window under Xvfb, its key script writing dumps d0000.txt/.png, d0001...
class WindowProgram {
 public:
  static constexpr int kDumpInterval_ms = 250;

  // settings: the program's environment beyond the display, the dummy sound driver and a home
  // that holds the work folder (the title writes that folder as ~/NAME). Without dumps the
  // options' own key script is the only one.
  WindowProgram(const std::string& display, const std::vector<std::string>& options,
                double max_seconds, std::map<std::string, std::string> settings = {},
                bool with_dumps = true)
      : display_(display) {
    std::string script;
    const int dumps = with_dumps ? int(max_seconds * 1000 / kDumpInterval_ms) : 0;
    for (int n = 0; n < dumps; ++n)
      script += "wait:" + std::to_string(kDumpInterval_ms) + " text:" + DumpName(n, ".txt") +
                " shot:" + DumpName(n, ".png") + " ";
    std::vector<std::string> args = {
        ProgramPath().string(),           "--clock", kClock, "--max-seconds",
        std::to_string(int(max_seconds)), "--keys",  script};
    args.insert(args.end(), options.begin(), options.end());
    settings.emplace("DISPLAY", display_);
    settings.emplace("SDL_AUDIODRIVER", "dummy");
    settings.emplace("HOME", fs::canonical(folder_.path()).parent_path().string());
    started_ = program_.Start(args, Environment(settings), folder_.path(), folder_ / "out.txt",
                              folder_ / "err.txt");
  }

  bool started() const { return started_; }
  const WorkFolder& folder() const { return folder_; }
  ChildProcess& process() { return program_; }
  std::string Err() const { return folder_.Read("err.txt"); }
  // The work folder as the title names it.
  std::string FolderShown() const { return "~/" + folder_.path().filename().string(); }

  std::vector<std::string> Env() const {
    return Environment({{"DISPLAY", display_}, {"SDL_AUDIODRIVER", "dummy"}});
  }

  // The window's id, once it exists: the program's window, or (title_program) the title
  // program's, while it shows. A search fails at once when a window it looks at goes away
  // meanwhile: it is tried again.
  // own_only: the window of this very process, for tests that run several at once.
  bool FindWindow(bool title_program = false, bool own_only = false) {
    std::vector<std::string> search = {"xdotool", "search", "--sync", "--name", kWindowTitle};
    if (own_only)
      search.insert(search.begin() + 3, {"--all", "--pid", std::to_string(program_.pid())});
    // The program's window stays hidden, and so out of this search, until the title has ended.
    if (title_program)
      search = {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^The Zelvarine$"};
    return Search(search);
  }
  // The program's own window while the title program shows: made, not yet shown.
  bool FindHiddenWindow() {
    return Search({"xdotool", "search", "--sync", "--all", "--pid", std::to_string(program_.pid()),
                   "--name", "^The Zelvarine$"});
  }

  // xdotool COMMAND --window ID ARGS...
  void Xdotool(const std::string& command, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool", command, "--window", window_};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult result = RunTool(argv, Env(), folder_.path());
    EXPECT_EQ(result.exit_status, 0) << "xdotool " << command;
  }
  void Press(const std::vector<std::string>& keys) { Xdotool("key", keys); }
  // Destroys the window, as a window manager's "kill" does, without asking the program.
  void DestroyWindow() {
    EXPECT_EQ(RunTool({"xdotool", "windowclose", window_}, Env(), folder_.path()).exit_status, 0);
  }
  // Cuts the X connection of the window's program, as xkill does.
  void KillConnection() {
    EXPECT_EQ(RunTool({"xdotool", "windowkill", window_}, Env(), folder_.path()).exit_status, 0);
  }
  // What the window manager's close button does.
  void RequestClose() { EXPECT_TRUE(SendCloseRequest(display_, window_)); }

  // "WIDTHxHEIGHT" of the window.
  std::string Size() {
    const std::string shell =
        RunTool({"xdotool", "getwindowgeometry", "--shell", window_}, Env(), folder_.path()).out;
    std::string width, height;
    for (const std::string& line : Lines(shell)) {
      if (line.starts_with("WIDTH=")) width = line.substr(6);
      if (line.starts_with("HEIGHT=")) height = line.substr(7);
    }
    return width + "x" + height;
  }

  // The window's WM_CLASS as xprop shows it: "NAME", "CLASS".
  std::string WindowClass() {
    const std::string said =
        RunTool({"xprop", "-id", window_, "WM_CLASS"}, Env(), folder_.path()).out;
    const size_t equals = said.find(" = ");
    return equals == std::string::npos ? said
                                       : said.substr(equals + 3, said.find('\n') - equals - 3);
  }

  std::string Title() {
    std::string title = RunTool({"xdotool", "getwindowname", window_}, Env(), folder_.path()).out;
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
  }
  // Until the window's title is the given one; the title last seen otherwise.
  std::optional<std::string> WaitForTitle(const std::string& title) {
    std::string seen;
    if (PollUntil([&] { return (seen = Title()) == title || !program_.Running(); }) &&
        seen == title)
      return std::nullopt;
    return seen;
  }

  // The newest dump whose files are complete: the next one has begun, so this one was written.
  int LatestDump() {
    while (fs::exists(folder_ / DumpName(latest_ + 2, ".txt"))) ++latest_;
    return latest_;
  }

  Dump ReadDump(int n) const {
    Dump dump;
    dump.number = n;
    dump.rows = DumpRows(folder_.Read(DumpName(n, ".txt")));
    dump.shot = io::ReadPng((folder_ / DumpName(n, ".png")).string()).value_or(Snapshot{});
    return dump;
  }

  // The first complete dump after `after` that shows what test asks for.
  std::optional<Dump> WaitForDump(int after, const std::function<bool(const Dump&)>& test) {
    std::optional<Dump> found;
    int next = after + 1;
    PollUntil([&] {
      for (; next <= LatestDump(); ++next) {
        Dump dump = ReadDump(next);
        if (dump.shot.width > 0 && test(dump)) {
          found = std::move(dump);
          return true;
        }
      }
      return !program_.Running();
    });
    return found;
  }

  bool WaitForErr(const std::string& text) {
    return PollUntil([&] { return Err().find(text) != std::string::npos; });
  }

 private:
  bool Search(const std::vector<std::string>& search) {
    return PollUntil(
        [&] {
          const RunResult found = RunTool(search, Env(), folder_.path());
          std::istringstream lines(found.out);
          std::getline(lines, window_);
          if (found.exit_status != 0) std::fprintf(stderr, "xdotool search: %s", found.err.c_str());
          return found.exit_status == 0 && !window_.empty();
        },
        kPatience_s);
  }

  static std::string DumpName(int n, const char* ending) {
    char name[32];
    std::snprintf(name, sizeof name, "d%04d%s", n, ending);
    return name;
  }

  std::string display_;
  WorkFolder folder_;
  ChildProcess program_;
  bool started_ = false;
  std::string window_;
  int latest_ = -1;
};

struct LogNote {
  double time_s;
  int note;
};

// The note lines of a music log ("t n=K"), rests and refused strings left out.
std::vector<LogNote> LoggedNotes(const std::string& log) {
  std::vector<LogNote> notes;
  for (const std::string& line : Lines(log)) {
    const size_t blank = line.find(' ');
    const std::string text = line.substr(blank + 1);
    if (text.rfind("n=", 0) != 0 || text.find("refused") != std::string::npos) continue;
    const int note = std::stoi(text.substr(2));
    if (note > 0) notes.push_back({std::stod(line.substr(0, blank)), note});
  }
  return notes;
}

// The sounding stretches of a capture: each note is followed by the silent part of its length.
struct Segment {
  size_t from, count;
};
std::vector<Segment> SoundingSegments(const std::vector<int16_t>& s) {
  constexpr size_t kGap = 200;  // zeros in a row that part two notes
  std::vector<Segment> segments;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i == s.size()) break;
    const size_t from = i;
    size_t last = i, zeros = 0;
    for (; i < s.size() && zeros < kGap; ++i) {
      zeros = s[i] == 0 ? zeros + 1 : 0;
      if (s[i] != 0) last = i;
    }
    segments.push_back({from, last + 1 - from});
  }
  return segments;
}

bool SoundsNote(const std::vector<int16_t>& s, const Segment& segment, int note, int rate_hz) {
  const double f = NoteFrequency(note);
  const double at_note = Power(s, segment.from, segment.count, f, rate_hz);
  const double off_note = Power(s, segment.from, segment.count, f * 1.19, rate_hz);  // minor third
  return at_note > 20 * off_note;
}

// A WAV file whose header was completed: RIFF and data sizes agree with the file's length.
bool WavComplete(const std::string& bytes) {
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || u32(4) != bytes.size() - 8)
    return false;
  for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1))
    if (bytes.compare(at, 4, "data") == 0) return u32(at + 4) == bytes.size() - at - 8;
  return false;
}

// The line standard error gets when the window announces a file: its whole path.
std::string Said(const fs::path& folder, const std::string& verb, const std::string& name) {
  return "qel30g8: " + verb + " " + (fs::canonical(folder) / name).string() + "\n";
}
std::string Saved(const fs::path& folder, const std::string& name) {
  return Said(folder, "saved", name);
}
// A sound capture: its .wav and the .mid of the same span.
std::string SavedPair(const fs::path& folder, const std::string& stem) {
  const std::string path = (fs::canonical(folder) / stem).string();
  return "qel30g8: saved " + path + ".wav and " + path + ".mid\n";
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed (./scripts/setup test installs them)";
    std::string error;
    ASSERT_TRUE(display_.Start(&error)) << error;
  }
  VirtualDisplay display_;
};

// The window tests that start a JACK server: they take turns with the other JACK tests (JACK
// names a client's socket by the client's name alone, whatever its server).
using WindowJackTest = WindowTest;

// What the window tests build on: a run started at kClock, or a hundredth or two later, keeps its
// first drawing for 45 s at full pace (no music; headless reads are the window's), with no
// time-of-day read for a next drawing.
TEST(WindowTestClock, StartsAFirstDrawingThatRunsLong) {
  const std::string clock = kClock;
  const std::string start = clock.substr(0, clock.size() - 2);
  const int hundredths = std::stoi(clock.substr(clock.size() - 2));
  for (int late = 0; late <= 2; ++late) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", hundredths + late);
    SCOPED_TRACE(start + digits);
    WorkFolder folder;
    const RunResult r = folder.Run({"--headless", "--clock", start + digits, "--keys",
                                    "W wait:45000 Q Space", "--journal", "j.txt"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // A headless journal holds no time of day; a line that moves it by nothing from read 2 on
    // comes back in the replay's own journal only if a time of day was read after the start.
    std::string journal = folder.Read("j.txt");
    const size_t date = journal.find("\ndate 1 ");
    ASSERT_NE(date, std::string::npos) << journal;
    journal.insert(journal.find('\n', date + 1) + 1, "clock 2 0\n");
    WriteFile(folder / "probe.txt", journal);
    const RunResult replay =
        folder.Run({"--headless", "--replay", "probe.txt", "--journal", "again.txt"});
    ASSERT_EQ(replay.exit_status, 0) << replay.err;
    EXPECT_EQ(folder.Read("again.txt").find("\nclock 2 0\n"), std::string::npos)
        << "a drawing after the first began: choose another kClock\n"
        << folder.Read("j.txt");
  }
}

// The window opens at the largest size of the screen's 4:3 shape that fits the display, whole
// multiple or not; so does the title program's.
TEST(WindowSize, OpensAtTheLargestSizeThatFitsTheDisplay) {
  if (!Installed("Xvfb") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is not installed (./scripts/setup test installs them)";
  struct Case {
    std::string screen, window;
  };
  for (const Case& c :
       std::vector<Case>{{"1366x768x24", "936x702"}, {"3840x2160x24", "2792x2094"}}) {
    SCOPED_TRACE(c.screen);
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(&error, c.screen)) << error;
    WindowProgram run(display.name(), {}, 60);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.FindWindow(true)) << run.Err();
    EXPECT_EQ(run.Size(), c.window) << "the title program's window";
    ASSERT_TRUE(run.FindWindow()) << run.Err();
    EXPECT_EQ(run.Size(), c.window);
    run.process().Stop();
  }
}

// Real key presses, one after another, each checked in the dumps that follow it.
TEST_F(WindowTest, RealKeysArriveWithTheirEffects) {
  WindowProgram run(display_.name(), {"--music-log", "music.log", "--text-dump", "final.txt"}, 240);
  ASSERT_TRUE(run.started());
  const fs::path folder = run.folder().path();
  // A screenshot file from before: the window's screenshots take the next free numbers.
  const std::string earlier_shot = "not a picture of this run";
  std::ofstream(folder / "qel-shot-000.png") << earlier_shot;

  ASSERT_TRUE(run.FindWindow()) << run.Err();
  std::optional<Dump> first = run.WaitForDump(-1, [](const Dump& d) {
    return d.Text(52, 65, 11) == "Mira       " && d.Text(43, 65, 12) == "Tempo =  120";
  });
  ASSERT_TRUE(first) << "the panel never appeared\n" << run.Err();

  struct Step {
    const char* what;
    std::vector<std::string> keys;
    std::function<bool(const Dump&)> shows;
    std::string title = {};  // the window's title after the key, when it says something
  };
  int seen = first->number;
  auto take = [&](const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const int before = run.LatestDump();
      ASSERT_FALSE(step.shows(run.ReadDump(before))) << "shown before the key";
      run.Press(step.keys);
      std::optional<Dump> after = run.WaitForDump(before, step.shows);
      ASSERT_TRUE(after) << run.Err();
      seen = after->number;
      if (!step.title.empty()) {
        EXPECT_EQ(run.WaitForTitle(step.title), std::nullopt) << run.Err();
      }
    }
  };
  take({
      {"@ (Shift+2) sets Sym 20",
       {"shift+2"},
       [](const Dump& d) { return d.Text(42, 65, 15) == "Sym =    < 2 > "; }},
      {"Home raises the tempo",
       {"Home"},
       [](const Dump& d) { return d.Text(43, 65, 12) == "Tempo =  130"; }},
      {"Ctrl+Home raises CF by 100",
       {"ctrl+Home"},
       [](const Dump& d) { return d.Text(51, 65, 9) == "CF = 101 "; }},
  });
  if (HasFatalFailure()) return;

  // The title tells what goes on: P waits for a key (which it drops), W records until W again.
  {
    SCOPED_TRACE("the title while paused and while recording");
    run.Press({"p"});
    EXPECT_EQ(run.WaitForTitle("The Zelvarine - Mira - paused"), std::nullopt) << run.Err();
    run.Press({"n"});
    EXPECT_EQ(run.WaitForTitle("The Zelvarine - Mira"), std::nullopt) << run.Err();
    // The end of a drawing closes its recording. This is still the first drawing, which runs long
    // (kClock); one chosen later starts from the real clock and may end within a second. Enter
    // starts it over, far from its end, and with music on its passes come at the notes' pace
    // (unpaced, a recording reaches its size limit within moments).
    run.Press({"m", "Return", "w"});
    EXPECT_TRUE(run.WaitForErr(Said(folder, "recording to", "TXT2MIDI.000"))) << run.Err();
    EXPECT_EQ(run.WaitForTitle("The Zelvarine - Mira - recording"), std::nullopt) << run.Err();
    run.Press({"w"});
    EXPECT_EQ(run.WaitForTitle("The Zelvarine - saved TXT2MIDI.000 and TXT2MIDI.000.mid in " +
                               run.FolderShown()),
              std::nullopt)
        << run.Err();
    const fs::path recording = fs::canonical(folder) / "TXT2MIDI.000";
    EXPECT_TRUE(run.WaitForErr("qel30g8: saved " + recording.string() + " and " +
                               recording.string() + ".mid\n"))
        << run.Err();
    run.Press({"m"});
  }

  take({
      {"F3 chooses Hopalong",
       {"F3"},
       [](const Dump& d) { return d.Text(52, 65, 11) == "Hopalong   "; },
       "The Zelvarine - Hopalong"},
      {"F1 chooses Mira",
       {"F1"},
       [](const Dump& d) { return d.Text(52, 65, 11) == "Mira       "; },
       "The Zelvarine - Mira"},
  });
  if (HasFatalFailure()) return;

  // Ctrl+F5 while the drawing develops: the panel (which music off leaves alone) is that of the
  // dumps around it, with the changes the keys made.
  run.Press({"ctrl+F5"});
  // The title names the file for a few seconds: looked at first.
  EXPECT_EQ(run.WaitForTitle("The Zelvarine - saved qel-shot-001.png in " + run.FolderShown()),
            std::nullopt)
      << run.Err();
  ASSERT_TRUE(run.WaitForErr(Saved(folder, "qel-shot-001.png"))) << run.Err();
  const std::optional<Snapshot> drawing_shot = io::ReadPng((folder / "qel-shot-001.png").string());
  ASSERT_TRUE(drawing_shot);
  std::optional<Dump> near_shot =
      run.WaitForDump(run.LatestDump(), [](const Dump&) { return true; });
  ASSERT_TRUE(near_shot);
  EXPECT_EQ(Panel(*drawing_shot), Panel(run.ReadDump(seen).shot));
  EXPECT_EQ(Panel(*drawing_shot), Panel(near_shot->shot));
  EXPECT_NE(Panel(*drawing_shot), Panel(first->shot)) << "the panel of the start";
  EXPECT_EQ(Pixel(*drawing_shot, 0, 0), 9);
  EXPECT_EQ(Pixel(*drawing_shot, 500, 479), 9);
  EXPECT_EQ(Pixel(*drawing_shot, 1, 1), 8);
  EXPECT_EQ(run.folder().Read("qel-shot-000.png"), earlier_shot);

  // Music on, then Ctrl+F6 twice around a few seconds of notes.
  // The music log appears whole at the end of the run, so real time lets the notes come: eight
  // a second at the start tempo.
  run.Press({"m"});
  Nap(1.5);
  run.Press({"ctrl+F6"});
  ASSERT_TRUE(run.WaitForErr(Said(folder, "capturing sound to", "qel-sound-000.wav"))) << run.Err();
  const Clock::time_point capture_start = Clock::now();
  Nap(4);
  run.Press({"ctrl+F6"});
  ASSERT_TRUE(run.WaitForErr(SavedPair(folder, "qel-sound-000"))) << run.Err();
  const double capture_s = SecondsSince(capture_start);
  // A second capture, left running to the end of the run.
  run.Press({"ctrl+F6"});
  ASSERT_TRUE(run.WaitForErr(Said(folder, "capturing sound to", "qel-sound-001.wav"))) << run.Err();

  // Alt + keypad 1 7 8 hides the panel: the drawing area is filled light grey.
  {
    SCOPED_TRACE("Alt+178 hides the panel");
    const int before = run.LatestDump();
    run.Xdotool("keydown", {"Alt_L"});
    run.Press({"KP_1", "KP_7", "KP_8"});
    run.Xdotool("keyup", {"Alt_L"});
    std::optional<Dump> hidden = run.WaitForDump(before, [](const Dump& d) {
      const std::vector<uint8_t> inside = Region(d.shot, 2, 2, 498, 477);
      const auto grey = std::count(inside.begin(), inside.end(), uint8_t{7});
      return grey > long(inside.size() * 9 / 10) && d.Text(42, 65, 15) == std::string(15, ' ');
    });
    ASSERT_TRUE(hidden) << run.Err();
    EXPECT_EQ(Pixel(hidden->shot, 0, 0), 9);
    const std::vector<uint8_t> strip = Region(hidden->shot, 501, 0, 639, 399);  // above row 51
    EXPECT_EQ(std::count(strip.begin(), strip.end(), uint8_t{0}), long(strip.size()));
  }

  // Q: the final wait.
  {
    SCOPED_TRACE("Q ends the drawings");
    const int before = run.LatestDump();
    run.Press({"q"});
    std::optional<Dump> end = run.WaitForDump(
        before, [](const Dump& d) { return d.Text(58, 25, 21) == "Hit any key to end..."; });
    ASSERT_TRUE(end) << run.Err();
  }

  // Ctrl+F5 in the final wait takes the still screen and does not end the wait.
  run.Press({"ctrl+F5"});
  ASSERT_TRUE(run.WaitForErr(Saved(folder, "qel-shot-002.png"))) << run.Err();
  std::optional<Dump> still = run.WaitForDump(run.LatestDump(), [](const Dump&) { return true; });
  ASSERT_TRUE(still);
  EXPECT_TRUE(run.process().Running()) << "Ctrl+F5 reached the program as a key";
  const std::optional<Snapshot> end_shot = io::ReadPng((folder / "qel-shot-002.png").string());
  ASSERT_TRUE(end_shot);
  EXPECT_EQ(end_shot->pixels, still->shot.pixels);
  EXPECT_EQ(end_shot->width, 640);
  EXPECT_EQ(end_shot->height, 480);

  // The last key ends the run.
  run.Press({"space"});
  EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(0)) << run.Err();
  const std::vector<std::u32string> final_rows = DumpRows(run.folder().Read("final.txt"));
  EXPECT_EQ(DumpText(final_rows, 58, 25, 21), "Hit any key to end...");

  // The capture left running was closed with the run.
  const std::string err = run.Err();
  EXPECT_NE(err.find(SavedPair(folder, "qel-sound-001")), std::string::npos) << err;
  EXPECT_TRUE(WavComplete(run.folder().Read("qel-sound-001.wav")));
  EXPECT_TRUE(WavComplete(run.folder().Read("qel-sound-000.wav")));

  // The first capture holds the logged notes of its span, in order and at their times.
  int rate_hz = 0;
  const std::vector<int16_t> sound = ReadSoundFile(folder / "qel-sound-000.wav", &rate_hz);
  ASSERT_EQ(rate_hz, 44100);
  const double length_s = double(sound.size()) / rate_hz;
  EXPECT_NEAR(length_s, capture_s, 0.5);
  const std::vector<Segment> segments = SoundingSegments(sound);
  ASSERT_GE(segments.size(), 20u);
  const std::vector<LogNote> log = LoggedNotes(run.folder().Read("music.log"));
  auto onset_s = [&](size_t j) { return double(segments[j].from) / rate_hz; };
  constexpr double kTimeSlack_s = 0.05;
  std::optional<size_t> match;
  for (size_t k = 0; !match && k + segments.size() <= log.size(); ++k) {
    bool all = true;
    for (size_t j = 0; all && j < segments.size(); ++j) {
      const double logged_s = log[k + j].time_s - log[k].time_s;
      all = SoundsNote(sound, segments[j], log[k + j].note, rate_hz) &&
            std::abs(onset_s(j) - onset_s(0) - logged_s) < kTimeSlack_s;
    }
    if (all) match = k;
  }
  ASSERT_TRUE(match) << segments.size() << " notes in the capture, none matching the log";
  const size_t k = *match;
  // Nothing of the span is missing: the logged note before came before the capture began, the
  // one after comes after it ended.
  ASSERT_GT(k, 0u);
  EXPECT_LT(onset_s(0) - (log[k].time_s - log[k - 1].time_s), kTimeSlack_s);
  const size_t next = k + segments.size();
  ASSERT_LT(next, log.size());
  EXPECT_GT(onset_s(0) + log[next].time_s - log[k].time_s, length_s - kTimeSlack_s);

  // Its MIDI file holds the same notes, at the nearest MIDI notes and the logged times.
  const std::optional<MidiContent> midi = ReadMidi(run.folder().Read("qel-sound-000.mid"));
  ASSERT_TRUE(midi) << "qel-sound-000.mid is not a well-formed MIDI file";
  ASSERT_EQ(midi->notes.size(), segments.size());
  for (size_t j = 0; j < segments.size(); ++j) {
    EXPECT_EQ(midi->notes[j].key, log[k + j].note + 35) << "note " << j;
    EXPECT_NEAR(midi->notes[j].on_s - midi->notes[0].on_s, log[k + j].time_s - log[k].time_s,
                kTimeSlack_s)
        << "note " << j;
  }
}

// Ctrl+F9 silences what the sound device plays (SDL's disk driver writes it to a file) while the
// notes keep their pace and a sound capture and a recording still get them; Ctrl+F9 again brings
// the sound back.
TEST_F(WindowTest, MuteSilencesTheDeviceAndKeepsThePaceAndTheRecordings) {
  const WorkFolder device_folder(false);
  const fs::path played = device_folder / "played.raw";
  WindowProgram run(display_.name(), {"--music-log", "music.log"}, 240,
                    {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played.string()}});
  ASSERT_TRUE(run.started());
  const fs::path folder = run.folder().path();
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  auto played_samples = [&] { return ReadFile(played).size() / sizeof(int16_t); };

  // The music log appears whole at the end of the run: real time lets the notes come.
  run.Press({"m", "w", "ctrl+F6"});
  Nap(2);
  run.Press({"ctrl+F9"});
  EXPECT_EQ(run.WaitForTitle("The Zelvarine - Mira - recording - capturing sound - muted"),
            std::nullopt)
      << run.Err();
  const size_t muted_from = played_samples();
  Nap(3);
  const size_t muted_to = played_samples();
  run.Press({"ctrl+F9"});
  EXPECT_EQ(run.WaitForTitle("The Zelvarine - Mira - recording - capturing sound"), std::nullopt)
      << run.Err();
  const size_t unmuted_from = played_samples();
  ASSERT_TRUE(PollUntil([&] { return played_samples() > unmuted_from + 44100; }));
  run.Press({"w", "ctrl+F6"});
  ASSERT_TRUE(run.WaitForErr(SavedPair(folder, "qel-sound-000"))) << run.Err();
  run.process().Stop();  // a quit request: the run ends through its end sequence
  ASSERT_FALSE(run.process().Running());

  // The device's samples count the run's time (it opened as the run began).
  constexpr size_t kQueued = 11025;  // a quarter second: what the device held at the key
  const std::vector<LogNote> all_notes = LoggedNotes(run.folder().Read("music.log"));
  std::vector<LogNote> muted_notes;
  for (const LogNote& note : all_notes)
    if (note.time_s * 44100 > double(muted_from + kQueued) && note.time_s * 44100 < muted_to)
      muted_notes.push_back(note);
  ASSERT_GE(muted_notes.size(), 12u) << all_notes.size() << " notes in all";

  // The device: sound before, silence while muted (after what was queued at the key), sound after.
  std::vector<int16_t> device(played_samples());
  {
    const std::string bytes = ReadFile(played);
    std::memcpy(device.data(), bytes.data(), device.size() * sizeof(int16_t));
  }
  auto loudest = [&](size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, device.size()); ++i)
      peak = std::max(peak, std::abs(int(device[i])));
    return peak;
  };
  ASSERT_GT(muted_to, muted_from + 2 * kQueued);
  EXPECT_GT(loudest(0, muted_from), 1000);
  EXPECT_EQ(loudest(muted_from + kQueued, muted_to), 0);
  EXPECT_GT(loudest(unmuted_from + kQueued, device.size()), 1000);

  // The pace: sixteenths at tempo 120, muted or not.
  std::vector<double> gaps;
  for (size_t i = 1; i < muted_notes.size(); ++i)
    gaps.push_back(muted_notes[i].time_s - muted_notes[i - 1].time_s);
  std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
  EXPECT_NEAR(gaps[gaps.size() / 2], 0.125, 0.02);

  // The capture holds sound throughout; the recording holds every note of the muted stretch.
  int rate_hz = 0;
  const std::vector<int16_t> captured = ReadSoundFile(folder / "qel-sound-000.wav", &rate_hz);
  ASSERT_EQ(rate_hz, 44100);
  EXPECT_GE(SoundingSegments(captured).size(), muted_notes.size() + 8);  // and the 2 s before
  size_t recorded = 0;
  for (const std::string& line : Lines(run.folder().Read("TXT2MIDI.000")))
    if (line.find(" On ") != std::string::npos) ++recorded;
  EXPECT_GE(recorded, muted_notes.size());
}

// A script that has run out ends a wait: its last item, long after, keeps it going, so the final
// wait waits for the keys pressed in the window.
const std::vector<std::string> kFinalWait = {"--clock", "12:00:00.00", "--keys",
                                             "Esc wait:100000 text:late.txt"};

// The headless run's screenshot of kFinalWait.
std::string HeadlessFinalWaitShot() {
  WorkFolder headless;
  std::vector<std::string> args = {"--headless", "--screenshot", "headless.png"};
  args.insert(args.end(), kFinalWait.begin(), kFinalWait.end());
  EXPECT_EQ(headless.Run(args).exit_status, 0);
  return headless.Read("headless.png");
}

// Ends the window's final wait; its Ctrl+F5 screenshot is the headless one, byte for byte.
void ExpectTheHeadlessShot(WindowProgram& run, const std::string& headless_shot) {
  run.Press({"space"});
  EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(0)) << run.Err();
  const std::string window_shot = run.folder().Read("qel-shot-000.png");
  EXPECT_FALSE(window_shot.empty());
  EXPECT_TRUE(window_shot == headless_shot) << "the screenshots differ";
}

// The window changes nothing of the emulated screen: a Ctrl+F5 screenshot of the final wait is
// the headless run's screenshot of the same script, byte for byte.
TEST_F(WindowTest, ScreenshotInTheWindowIsTheHeadlessOne) {
  const std::string headless_shot = HeadlessFinalWaitShot();
  WindowProgram run(display_.name(), kFinalWait, 120, {}, false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  // The final wait: the screen stands still until the next key.
  ASSERT_TRUE(PollUntil([&] { return run.Title() == "The Zelvarine - Mira"; })) << run.Err();
  Nap(1);
  run.Press({"ctrl+F5"});
  ASSERT_TRUE(run.WaitForErr(Saved(run.folder().path(), "qel-shot-000.png"))) << run.Err();
  ExpectTheHeadlessShot(run, headless_shot);
}

// A capture key that finds every numbered name taken saves nothing, says so, and the run ends
// with the status of an output that failed.
TEST_F(WindowTest, ACaptureWithNoFreeNameIsAFailedOutput) {
  struct Case {
    const char* key;
    const char* ending;
    const char* what;
  };
  for (const Case& c : {Case{"ctrl+F7", ".txt", "journal"}, Case{"ctrl+F8", ".mp4", "video"}}) {
    SCOPED_TRACE(c.key);
    WindowProgram run(display_.name(), {}, 120, {}, false);
    ASSERT_TRUE(run.started());
    for (int n = 0; n <= 999; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "qel-session-%03d%s", n, c.ending);
      std::ofstream(run.folder() / name) << "earlier";
    }
    ASSERT_TRUE(run.FindWindow()) << run.Err();
    run.Press({c.key});
    ASSERT_TRUE(run.WaitForErr(std::string("qel30g8: no free name for a ") + c.what)) << run.Err();
    run.DestroyWindow();
    EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(3)) << run.Err();
    EXPECT_EQ(run.folder().Read(std::string("qel-session-999") + c.ending), "earlier");
  }
}

// Full screen hides the title: what it says shows in the window's own pixels, in the bar beside
// the picture (a 1280x1024 display leaves 32 rows below it), never in the emulated screen, so
// Ctrl+F5 still saves what headless saves.
TEST_F(WindowTest, FullScreenSaysWhatWasSavedBesideThePicture) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (./scripts/setup test)";
  const std::string headless_shot = HeadlessFinalWaitShot();

  // A window manager makes full screen what it is on a desktop.
  WindowManager manager(display_.name());
  ASSERT_TRUE(manager.ready());
  TempFolder scratch;

  WindowProgram run(display_.name(), kFinalWait, 120, {}, false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  ASSERT_TRUE(PollUntil([&] { return run.Title() == "The Zelvarine - Mira"; })) << run.Err();
  run.Press({"F11"});
  ASSERT_TRUE(PollUntil([&] { return run.Size() == "1280x1024"; })) << run.Size();
  Nap(1);
  run.Press({"ctrl+F5"});
  const std::string said = "saved qel-shot-000.png in " + run.FolderShown();
  ASSERT_TRUE(run.WaitForErr(Saved(run.folder().path(), "qel-shot-000.png"))) << run.Err();
  ASSERT_FALSE(run.WaitForTitle("The Zelvarine - " + said));

  // Where the words go, and the letters' pixels there.
  const io::PixelSize screen{1280, 1024};
  const io::PixelRect picture = io::PlanScaling({640, 480}, screen).target;
  const io::FeedbackPlan plan = io::PlanFeedback(screen, picture, said, true);
  ASSERT_EQ(plan.lines, std::vector<std::string>{said});
  ASSERT_FALSE(plan.over_picture);
  EXPECT_GE(plan.box.y, picture.y + picture.h) << "below the picture";
  const std::vector<uint8_t> ink = io::FeedbackInk(plan);
  ASSERT_GT(std::count(ink.begin(), ink.end(), 1), 100);
  auto matches = [&](const std::string& rgb) {
    if (rgb.size() != size_t(screen.w) * screen.h * 3) return false;
    for (int y = 0; y < plan.box.h; ++y) {
      for (int x = 0; x < plan.box.w; ++x) {
        const size_t at = (size_t(plan.box.y + y) * screen.w + size_t(plan.box.x + x)) * 3;
        const uint8_t want =
            ink[size_t(y) * plan.box.w + x] ? io::kFeedbackInk_rgb : io::kFeedbackPaper_rgb;
        for (int channel = 0; channel < 3; ++channel)
          if (uint8_t(rgb[at + channel]) != want) return false;
      }
    }
    return true;
  };
  // The display's pixels, as a user sees them (the next frame may take a moment to come).
  std::string grabbed;
  EXPECT_TRUE(PollUntil(
      [&] {
        const RunResult grab = RunTool(
            {"ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-video_size", "1280x1024", "-i",
             display_.name(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "grab.rgb"},
            run.Env(), scratch.path());
        grabbed = scratch.Read("grab.rgb");
        return grab.exit_status == 0 && matches(grabbed);
      },
      10))
      << "the saved name is not in the bar below the picture (" << grabbed.size() << " bytes)";
  ExpectTheHeadlessShot(run, headless_shot);
}

// Ctrl+C, SIGTERM and SIGHUP, and the window destroyed from outside, during a recording: each is
// a quit request, so the run leaves through its own end sequence with the recording whole, its
// .mid beside it and the text dump written; a signal's end is told in the exit status.
TEST_F(WindowTest, SignalsAndALostWindowEndTheRunWhole) {
  struct Case {
    const char* what;
    int signal_number;  // 0: the window is destroyed
    int status;
  };
  for (const Case& c : {Case{"SIGINT", SIGINT, 130}, Case{"SIGTERM", SIGTERM, 143},
                        Case{"SIGHUP", SIGHUP, 129}, Case{"window destroyed", 0, 0}}) {
    SCOPED_TRACE(c.what);
    WindowProgram run(display_.name(), {"--text-dump", "final.txt"}, 240);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.FindWindow()) << run.Err();
    // Keys only once the title program has ended: the first dump says the drawing runs. Enter
    // starts it over, so it is far from its end, which would close the recording.
    ASSERT_TRUE(run.WaitForDump(-1, [](const Dump&) { return true; })) << run.Err();
    run.Press({"m", "Return", "w"});
    ASSERT_TRUE(PollUntil([&] { return run.Title().find(" - recording") != std::string::npos; }))
        << run.Title();
    Nap(0.3);  // a few notes
    ASSERT_NE(run.Title().find(" - recording"), std::string::npos) << "still recording";
    if (c.signal_number != 0) {
      run.process().Signal(c.signal_number);
    } else {
      run.DestroyWindow();
    }
    EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(c.status)) << run.Err();
    const std::string text = run.folder().Read("TXT2MIDI.000");
    EXPECT_TRUE(text.ends_with(" Meta TrkEnd\r\nTrkEnd\r\n")) << text;
    EXPECT_NE(text.find(" On ch=2 "), std::string::npos) << "notes were recorded";
    EXPECT_TRUE(fs::is_regular_file(run.folder() / "TXT2MIDI.000.mid"));
    EXPECT_TRUE(fs::is_regular_file(run.folder() / "final.txt"));
    EXPECT_EQ(run.Err().find("X Error"), std::string::npos) << run.Err();
  }
}

// Under a window manager that reparents the window (openbox), a window destroyed from outside
// during a recording used to leave the run waiting at its very end for a notice the display never
// sent. Every try ends, with the status of a close request and the recording whole.
TEST_F(WindowTest, AWindowDestroyedUnderAWindowManagerEndsEveryTime) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (./scripts/setup test)";
  WindowManager manager(display_.name());
  ASSERT_TRUE(manager.ready());
  // Twenty tries, four at a time, so the test stays quick.
  constexpr int kRounds = 5, kAtOnce = 4;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<WindowProgram>> runs;
    for (int i = 0; i < kAtOnce; ++i) {
      runs.push_back(std::make_unique<WindowProgram>(
          display_.name(), std::vector<std::string>{"--keys", "wait:300 M Enter W"}, 120,
          std::map<std::string, std::string>{}, false));
      ASSERT_TRUE(runs.back()->started());
    }
    for (auto& run : runs) {
      ASSERT_TRUE(run->FindWindow(false, true)) << run->Err();
      ASSERT_TRUE(PollUntil([&] { return run->Title().find(" - recording") != std::string::npos; }))
          << run->Title();
    }
    Nap(0.2);  // a few notes
    for (auto& run : runs) run->DestroyWindow();
    for (auto& run : runs) {
      ASSERT_EQ(run->process().Wait(kPatience_s), std::optional<int>(0)) << run->Err();
      EXPECT_TRUE(run->folder().Read("TXT2MIDI.000").ends_with(" Meta TrkEnd\r\nTrkEnd\r\n"));
    }
  }
}

// A session played with real keys, kept with Ctrl+F7 and replayed headless: the Ctrl+F5
// screenshot again pixel for pixel at the same read, the recording byte for byte. Ctrl+F8's video
// is finished even though the session ends while it is being made.
TEST_F(WindowTest, ASessionPlayedLiveIsKeptReplayedAndRendered) {
  WindowProgram run(display_.name(), {}, 240);
  ASSERT_TRUE(run.started());
  const fs::path folder = run.folder().path();
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  ASSERT_TRUE(run.WaitForDump(-1, [](const Dump& d) {
    return d.Text(52, 65, 11) == "Mira       ";
  })) << run.Err();
  struct Step {
    std::vector<std::string> keys;
    std::function<bool(const Dump&)> shows;
  };
  const std::vector<Step> steps = {
      {{"F3"}, [](const Dump& d) { return d.Text(52, 65, 11) == "Hopalong   "; }},
      {{"shift+2"}, [](const Dump& d) { return d.Text(42, 65, 15) == "Sym =    < 2 > "; }},
      {{"m", "w"}, [](const Dump& d) { return d.Text(56, 65, 4) == "Midi"; }},
      {{"t"}, [](const Dump& d) { return d.Text(47, 65, 13) == "Texture = Yes"; }},
      {{"Home"}, [](const Dump& d) { return d.Text(43, 65, 12) == "Tempo =  130"; }},
      {{"w"}, [](const Dump& d) { return d.Text(56, 65, 4) == "    "; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys[0]);
    const int before = run.LatestDump();
    run.Press(step.keys);
    ASSERT_TRUE(run.WaitForDump(before, step.shows)) << run.Err();
  }
  run.Press({"ctrl+F5"});
  ASSERT_TRUE(run.WaitForErr(Saved(folder, "qel-shot-000.png"))) << run.Err();
  run.Press({"ctrl+F7"});
  ASSERT_TRUE(run.WaitForErr(Saved(folder, "qel-session-000.txt"))) << run.Err();
  run.Press({"ctrl+F8"});
  ASSERT_TRUE(run.WaitForErr(Said(folder, "rendering the session to", "qel-session-000.mp4")))
      << run.Err();
  // The end comes while the video is being made.
  run.Press({"q"});
  ASSERT_TRUE(run.WaitForDump(run.LatestDump(), [](const Dump& d) {
    return d.Text(58, 25, 21) == "Hit any key to end...";
  })) << run.Err();
  run.Press({"space"});
  EXPECT_EQ(run.process().Wait(2 * kPatience_s), std::optional<int>(0)) << run.Err();
  EXPECT_TRUE(run.WaitForErr(Saved(folder, "qel-session-000.mp4"))) << run.Err();
  const RunResult probe =
      run.folder().RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                            "csv=p=0", "qel-session-000.mp4"});
  EXPECT_EQ(probe.out, "h264\naac\n");

  WorkFolder replay;
  fs::copy_file(folder / "qel-session-000.txt", replay / "j.txt");
  const RunResult r = replay.Run({"--headless", "--replay", "j.txt"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::optional<Snapshot> live = io::ReadPng((folder / "qel-shot-000.png").string());
  const std::optional<Snapshot> again = io::ReadPng((replay / "qel-shot-000.png").string());
  ASSERT_TRUE(live && again) << r.err;
  EXPECT_TRUE(live->pixels == again->pixels) << "the replay's screenshot differs";
  for (const std::string name : {"TXT2MIDI.000", "TXT2MIDI.000.mid"}) {
    ASSERT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(run.folder().Read(name) == replay.Read(name)) << name << " differs";
  }
}

// A journal kept headless replays in the window to the same picture and recording, byte for byte.
TEST_F(WindowTest, AHeadlessJournalReplaysInTheWindowExactly) {
  WorkFolder headless;
  const RunResult h = headless.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                                    "F3 @ M W wait:1500 W Q wait:300 Space", "--journal", "j.txt",
                                    "--screenshot", "end.png"});
  ASSERT_EQ(h.exit_status, 0) << h.err;

  WorkFolder window;
  fs::copy_file(headless / "j.txt", window / "j.txt");
  ChildProcess program;
  ASSERT_TRUE(
      program.Start({ProgramPath().string(), "--replay", "j.txt", "--screenshot", "end.png"},
                    Environment({{"DISPLAY", display_.name()}, {"SDL_AUDIODRIVER", "dummy"}}),
                    window.path(), window / "out.txt", window / "err.txt"));
  EXPECT_EQ(program.Wait(kPatience_s), std::optional<int>(0)) << window.Read("err.txt");
  for (const std::string name : {"end.png", "TXT2MIDI.000", "TXT2MIDI.000.mid"}) {
    ASSERT_TRUE(fs::exists(window / name)) << name << "\n" << window.Read("err.txt");
    EXPECT_TRUE(window.Read(name) == headless.Read(name)) << name << " differs";
  }
}

// Unpaced and silent, the window reads tens of millions of times a second and draws many drawings,
// each reading the time of day: its journal sets that right at most every 2 s (it once wrote about
// a thousand clock lines a second, 20 MB in ten minutes), and a headless replay of it ends on the
// same screen.
TEST_F(WindowTest, AnUnpacedSilentSessionKeepsASmallJournalThatReplays) {
  WorkFolder window;
  ChildProcess program;
  ASSERT_TRUE(
      program.Start({ProgramPath().string(), "--clock", "12:00:00.00", "--keys", "F2", "--speed",
                     "max", "--max-seconds", "12", "--journal", "j.txt", "--screenshot", "end.png"},
                    Environment({{"DISPLAY", display_.name()}, {"SDL_AUDIODRIVER", "dummy"}}),
                    window.path(), window / "out.txt", window / "err.txt"));
  ASSERT_EQ(program.Wait(kPatience_s), std::optional<int>(0)) << window.Read("err.txt");
  const std::string journal = window.Read("j.txt");
  int clock_lines = 0;
  double session_s = 0;
  for (const std::string& line : Lines(journal)) {
    if (line.starts_with("clock ")) ++clock_lines;
    if (line.starts_with("end ")) session_s = std::stod(line.substr(line.rfind(' ') + 1)) * 1e-9;
  }
  ASSERT_GT(session_s, 1) << journal;
  EXPECT_LE(clock_lines, int(session_s / 2) + 1) << journal.substr(0, 2000);

  WorkFolder replay;
  fs::copy_file(window / "j.txt", replay / "j.txt");
  const RunResult r = replay.Run({"--headless", "--replay", "j.txt", "--screenshot", "end.png"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(replay.Read("end.png") == window.Read("end.png")) << "the replay ends elsewhere";
}

// A replay in the window says so, and a key typed meanwhile is dropped with a word saying so: the
// replay ends as the session did.
TEST_F(WindowTest, AReplaySaysSoAndIgnoresTypedKeys) {
  WorkFolder headless;
  const RunResult h = headless.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                                    "F3 M wait:6000 Q wait:300 Space", "--journal", "j.txt",
                                    "--screenshot", "end.png"});
  ASSERT_EQ(h.exit_status, 0) << h.err;

  WindowProgram run(display_.name(),
                    {"--replay", (headless / "j.txt").string(), "--screenshot", "end.png"}, 120, {},
                    false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  ASSERT_FALSE(run.WaitForTitle("The Zelvarine - Hopalong - replaying")) << run.Err();
  run.Press({"space"});  // a new drawing, were it not a replay
  ASSERT_FALSE(run.WaitForTitle("The Zelvarine - keys are ignored while replaying")) << run.Err();
  // Nor may MIDI in bring keys of its own, or learning take one.
  run.Press({"ctrl+F12"});
  EXPECT_FALSE(run.WaitForTitle("The Zelvarine - MIDI in: not while replaying")) << run.Err();
  run.Press({"ctrl+shift+F12"});
  EXPECT_FALSE(run.WaitForTitle("The Zelvarine - MIDI learn: not while replaying")) << run.Err();
  // Its tuning changes too are the journal's.
  run.Press({"ctrl+F4"});
  EXPECT_FALSE(run.WaitForTitle("The Zelvarine - tunings: not while replaying")) << run.Err();
  EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(0)) << run.Err();
  EXPECT_TRUE(run.folder().Read("end.png") == headless.Read("end.png")) << "the ends differ";
}

// What a receiver hears of a MIDI file's notes, in order: their keys and pitches.
std::vector<std::pair<int, double>> HeardPitches(const std::string& bytes) {
  std::vector<std::pair<int, double>> heard;
  const std::optional<MidiContent> midi = ReadMidi(bytes);
  EXPECT_TRUE(midi) << "not a MIDI file";
  if (midi)
    for (const MidiNote& note : midi->notes) heard.emplace_back(note.key, note.heard_hz);
  return heard;
}

// Ctrl+F4 steps through the tunings: the shipped ones, then the folder's own scale with the
// keyboard map of its name, then none again, the title naming each. The journal keeps each change
// at its read, so a headless replay sounds every note at the pitch the window's did.
TEST_F(WindowTest, CtrlF4StepsThroughTheTuningsAndTheJournalReplaysThem) {
  WindowProgram run(display_.name(), {"--journal", "j.txt", "--midi", "h.mid"}, 240, {}, false);
  ASSERT_TRUE(run.started());
  const fs::path folder = run.folder().path();
  WriteFile(folder / "mine.scl",
            "! mine.scl\nseven\n7\n150.0\n300.0\n500.0\n700.0\n850.0\n"
            "1000.0\n2/1\n");
  WriteFile(folder / "mine.kbm", "0\n1\n84\n25\n25\n261.6\n0\n");
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  ASSERT_FALSE(run.WaitForTitle("The Zelvarine - Mira")) << run.Err();
  run.Press({"m"});
  const std::vector<std::pair<int, std::string>> steps = {
      {1, "tuned to 19-edo.scl"},
      {4, "tuned to mine.scl with mine.kbm"},  // past 31-edo, the quarter tones and the overtones
      {1, "untuned"},
  };
  for (const auto& [presses, title] : steps) {
    SCOPED_TRACE(title);
    Nap(1.5);  // notes in the tuning before
    for (int i = 0; i < presses; ++i) run.Press({"ctrl+F4"});
    ASSERT_FALSE(run.WaitForTitle("The Zelvarine - " + title)) << run.Err();
  }
  // Once the word has gone, the title still names the tuning.
  run.Press({"ctrl+F4"});
  ASSERT_FALSE(run.WaitForTitle("The Zelvarine - Mira - tuned to 19-edo.scl")) << run.Err();
  Nap(1.5);
  run.Press({"q"});
  Nap(0.5);
  run.Press({"space"});
  ASSERT_EQ(run.process().Wait(kPatience_s), std::optional<int>(0)) << run.Err();

  const std::string journal = run.folder().Read("j.txt");
  EXPECT_NE(journal.find(" mine.scl with mine.kbm\nscale ! mine.scl\\n\n"), std::string::npos)
      << journal;
  WorkFolder replay;
  WriteFile(replay / "j.txt", journal);
  const RunResult r = replay.Run({"--headless", "--replay", "j.txt", "--midi", "h.mid"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const auto live = HeardPitches(run.folder().Read("h.mid"));
  const auto again = HeardPitches(replay.Read("h.mid"));
  EXPECT_EQ(live, again) << "the replay's notes sound otherwise";
  // Some of them in the tunings: off the twelve equal steps.
  const auto tuned = std::count_if(live.begin(), live.end(), [](const auto& note) {
    const double semitones = 12 * std::log2(note.second / 440);
    return std::abs(semitones - std::round(semitones)) > 0.1;
  });
  EXPECT_GT(tuned, 5) << "the window's notes did not take the tunings";
}

// The same --clock and key script draw the same in the window as headless, and end the same:
// the clock counts from the end of the title program, script keys are taken by the first read
// at or after their time, one a read, and a script that has run out ends a wait.
TEST_F(WindowTest, TheSameClockAndScriptGiveTheSameDrawingAndEnd) {
  const std::vector<std::string> session = {
      "--clock", "12:00:00.00", "--keys", "M W wait:3000 Q Space", "--journal", "j.txt"};
  WorkFolder headless;
  std::vector<std::string> args = session;
  args.insert(args.begin(), "--headless");
  const RunResult h = headless.Run(args);
  ASSERT_EQ(h.exit_status, 0) << h.err;

  WorkFolder window;
  ChildProcess program;
  args = session;
  args.insert(args.begin(), ProgramPath().string());
  ASSERT_TRUE(
      program.Start(args, Environment({{"DISPLAY", display_.name()}, {"SDL_AUDIODRIVER", "dummy"}}),
                    window.path(), window / "out.txt", window / "err.txt"));
  EXPECT_EQ(program.Wait(kPatience_s), std::optional<int>(0)) << window.Read("err.txt");
  // The drawing's parameters are in the recording's track name.
  const std::vector<std::string> from_headless = Lines(headless.Read("TXT2MIDI.000"));
  const std::vector<std::string> from_window = Lines(window.Read("TXT2MIDI.000"));
  ASSERT_GT(from_headless.size(), 3u);
  ASSERT_GT(from_window.size(), 3u);
  EXPECT_EQ(from_window[2], from_headless[2]);
  // Both start at the same time of day, at the same pace.
  auto start_line = [](const std::string& journal) {
    for (const std::string& line : Lines(journal))
      if (line.rfind("start ", 0) == 0) return line;
    return std::string();
  };
  EXPECT_EQ(start_line(window.Read("j.txt")), start_line(headless.Read("j.txt")));
  EXPECT_EQ(start_line(headless.Read("j.txt")), "start 43200000000000 100000");
}

// Every line of standard error is the program's own: none of the libraries' below it.
void ExpectOnlyTheProgramsLines(const std::string& err) {
  for (const std::string& line : Lines(err)) EXPECT_TRUE(line.starts_with("qel30g8: ")) << line;
}

// Without any display the window cannot open: a clear message and exit status 1, and nothing
// else (outside a desktop session, where XDG_RUNTIME_DIR is not set, libwayland would complain).
TEST(WindowFaults, NoDisplayIsSaidAndEndsTheRun) {
  WorkFolder folder;
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::set<std::string> unset;
  };
  const std::vector<Case> cases = {
      {"no DISPLAY", {}, {}},
      {"a DISPLAY nobody serves", {{"DISPLAY", ":4095"}}, {}},
      {"no DISPLAY, no desktop session", {}, {"XDG_RUNTIME_DIR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildProcess program;
    ASSERT_TRUE(program.Start({ProgramPath().string(), "--max-seconds", "10"},
                              Environment(c.env, c.unset), folder.path(), folder / "out.txt",
                              folder / "err.txt"));
    EXPECT_EQ(program.Wait(kPatience_s), std::optional<int>(1));
    const std::string err = folder.Read("err.txt");
    EXPECT_NE(err.find("qel30g8: cannot open a window"), std::string::npos) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    ExpectOnlyTheProgramsLines(err);
  }
}

// In the window as headless, a run that ends before its first drawing writes none of its outputs
// and leaves each earlier file of their names as it was.
TEST_F(WindowTest, ARunThatNeverStartsLeavesEveryEarlierOutputAsItWas) {
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {"--wav", "good.wav"},  {"--midi", "heard.mid"},   {"--music-log", "m.log"},
      {"--journal", "j.txt"}, {"--screenshot", "s.png"}, {"--text-dump", "t.txt"}};
  for (const FailedStart& start : FailedStarts()) {
    SCOPED_TRACE(start.what);
    WorkFolder folder(false);
    start.make(folder.path());
    std::vector<std::string> args = {ProgramPath().string(), "--keys", "M W wait:500 Q"};
    for (const auto& [option, name] : outputs) {
      WriteFile(folder / name, "an earlier " + name + "\n");
      args.insert(args.end(), {option, name});
    }
    args.insert(args.end(), start.args.begin(), start.args.end());
    const auto before = Listing(folder.path());
    ChildProcess program;
    ASSERT_TRUE(program.Start(
        args, Environment({{"DISPLAY", display_.name()}, {"SDL_AUDIODRIVER", "dummy"}}),
        folder.path(), "/dev/null", "/dev/null"));
    EXPECT_EQ(program.Wait(kPatience_s), std::optional<int>(start.exit_status));
    EXPECT_EQ(Listing(folder.path()), before);
  }
}

// A sound driver that cannot open, or ALSA without a sound card (its configuration here one that
// knows none, whatever the machine has): one line says so, none of ALSA's own, and the run goes
// on silent, paced by the clock as if the notes sounded.
TEST_F(WindowTest, NoAudioDeviceRunsOnSilently) {
  WorkFolder folder;
  WriteFile(folder / "no-card.conf", "# a machine without a sound card\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
  };
  const std::vector<Case> cases = {
      {"an unknown sound driver", {{"SDL_AUDIODRIVER", "no-such-driver"}}},
      {"no sound card",
       {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", (folder / "no-card.conf").string()}}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    c.env.emplace("DISPLAY", display_.name());
    ChildProcess program;
    ASSERT_TRUE(
        program.Start({ProgramPath().string(), "--clock", kClock, "--max-seconds", "120",
                       "--music-log", "music.log", "--keys", "M wait:3000 Q wait:300 Space"},
                      Environment(c.env), folder.path(), folder / "out.txt", folder / "err.txt"));
    EXPECT_EQ(program.Wait(2 * kPatience_s), std::optional<int>(0)) << folder.Read("err.txt");
    const std::vector<std::string> err = Lines(folder.Read("err.txt"));
    ASSERT_EQ(err.size(), 1u) << folder.Read("err.txt");
    EXPECT_EQ(err[0].rfind("qel30g8: sound is unavailable", 0), 0u) << err[0];
    // Notes a sixteenth apart at tempo 120, for the three seconds of music.
    const std::vector<LogNote> notes = LoggedNotes(folder.Read("music.log"));
    ASSERT_GE(notes.size(), 12u);
    EXPECT_GT(notes.back().time_s - notes.front().time_s, 2.5);
    std::vector<double> gaps;
    for (size_t i = 1; i < notes.size(); ++i) gaps.push_back(notes[i].time_s - notes[i - 1].time_s);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 0.125, 0.02);
  }
}

// Both windows, the title program's and the program's, carry the desktop entry's class, so docks
// group them under it.
TEST_F(WindowTest, TheWindowsBelongToTheMenuEntry) {
  if (!Installed("xprop")) GTEST_SKIP() << "xprop is not installed (./scripts/setup test)";
  std::string entry_class;
  for (const std::string& line :
       Lines(ReadFile(fs::path(QEL_SOURCE_DIR) / "desktop/org.zelvarine.qel30g8.desktop")))
    if (line.starts_with("StartupWMClass=")) entry_class = line.substr(15);
  ASSERT_FALSE(entry_class.empty()) << "the desktop entry names no StartupWMClass";
  const std::string window_class = "\"" + entry_class + "\", \"" + entry_class + "\"";

  WindowProgram run(display_.name(), {}, 120, {}, false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.FindWindow(true)) << run.Err();
  EXPECT_EQ(run.WindowClass(), window_class) << "the title program's window";
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  EXPECT_EQ(run.WindowClass(), window_class);
  run.DestroyWindow();
  EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(0)) << run.Err();
}

// A user started from the desktop's menu sees no standard error: the title names the folder the
// files went to, and Ctrl+F11 opens it in the desktop's file manager through xdg-open (here one
// of the test's, which notes what it was given and ends with the status asked for), never waiting
// for it; a failed or missing xdg-open is said, and the run goes on.
TEST_F(WindowTest, TheTitleNamesTheFilesFolderAndCtrlF11OpensIt) {
  const TempFolder opener;
  WriteFile(opener / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " +
                                     (opener / "calls.txt").string() + "\nexit \"$(cat " +
                                     (opener / "status.txt").string() + ")\"\n");
  fs::permissions(opener / "xdg-open", fs::perms::owner_all);
  WriteFile(opener / "status.txt", "0\n");
  const char* path = std::getenv("PATH");
  WindowProgram run(display_.name(), {}, 120,
                    {{"PATH", opener.path().string() + ":" + (path ? path : "/usr/bin:/bin")}},
                    false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  run.Press({"ctrl+F5"});
  EXPECT_EQ(run.WaitForTitle("The Zelvarine - saved qel-shot-000.png in " + run.FolderShown()),
            std::nullopt)
      << run.Err();

  const std::string folder = fs::canonical(run.folder().path()).string();
  run.Press({"ctrl+F11"});
  EXPECT_TRUE(PollUntil([&] { return opener.Read("calls.txt") == folder + "\n"; }))
      << opener.Read("calls.txt");
  EXPECT_EQ(run.WaitForTitle("The Zelvarine - opening " + run.FolderShown()), std::nullopt);

  WriteFile(opener / "status.txt", "4\n");
  run.Press({"ctrl+F11"});
  const std::string failed = "xdg-open ended with status 4 (the file manager could not open it)";
  EXPECT_EQ(run.WaitForTitle("The Zelvarine - cannot open the folder: " + failed), std::nullopt);
  EXPECT_TRUE(run.WaitForErr("qel30g8: cannot open the folder " + folder + ": " + failed + "\n"))
      << run.Err();
  EXPECT_EQ(opener.Read("calls.txt"), folder + "\n" + folder + "\n");
  EXPECT_TRUE(run.process().Running());
  run.DestroyWindow();
  EXPECT_EQ(run.process().Wait(kPatience_s), std::optional<int>(0)) << run.Err();

  // Where there is no xdg-open at all.
  const TempFolder empty;
  WindowProgram bare(display_.name(), {}, 120, {{"PATH", empty.path().string()}}, false);
  ASSERT_TRUE(bare.started());
  ASSERT_TRUE(bare.FindWindow()) << bare.Err();
  bare.Press({"ctrl+F11"});
  const std::string missing = "xdg-open is not installed (it comes with xdg-utils)";
  EXPECT_EQ(bare.WaitForTitle("The Zelvarine - cannot open the folder: " + missing), std::nullopt);
  EXPECT_TRUE(bare.WaitForErr("qel30g8: cannot open the folder " +
                              fs::canonical(bare.folder().path()).string() + ": " + missing + "\n"))
      << bare.Err();
  bare.DestroyWindow();
  EXPECT_EQ(bare.process().Wait(kPatience_s), std::optional<int>(0)) << bare.Err();
}

// Ctrl+F10 turns live MIDI out off and on again, the title saying where it goes; closing the
// window leaves nothing sounding. A JACK server and a recording client of the test's own.
TEST_F(WindowJackTest, CtrlF10TurnsLiveMidiOutOffAndOn) {
  if (!JackServer::Installed())
    GTEST_SKIP() << "jackd2 is not installed (scripts/setup test installs it)";
  JackServer server;
  std::string why;
  ASSERT_TRUE(server.Start(256, &why)) << why;
  MidiRecorder recorder;
  ASSERT_TRUE(recorder.Start("qel-synth"));
  WindowProgram program(
      display_.name(), {"--keys", "M", "--midi-out", "synth", "--midi-api", "jack", "--midi-clock"},
      120, {}, false);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.FindWindow());
  const std::string on = "MIDI out to qel-synth:input";
  auto title_says = [&](bool live) {
    return PollUntil([&] { return (program.Title().find(on) != std::string::npos) == live; });
  };
  // Each stretch of live out lasts until the recorder has had a few notes of it, however slowly a
  // busy machine draws; the stretch turned off lasts a second, for nothing to come in.
  auto notes_come = [&](size_t notes) {
    return PollUntil([&] { return RecordedNotes(recorder.Events()).size() >= notes; });
  };
  EXPECT_TRUE(title_says(true)) << program.Title();
  ASSERT_TRUE(notes_come(4));
  program.Press({"ctrl+F10"});
  EXPECT_TRUE(title_says(false)) << program.Title();
  EXPECT_TRUE(program.WaitForErr("qel30g8: " + on + " off\n")) << program.Err();
  Nap(1);
  const size_t before = RecordedNotes(recorder.Events()).size();
  program.Press({"ctrl+F10"});
  EXPECT_TRUE(title_says(true)) << program.Title();
  ASSERT_TRUE(notes_come(before + 4));
  program.DestroyWindow();
  EXPECT_EQ(program.process().Wait(kPatience_s), std::optional<int>(0)) << program.Err();
  recorder.Stop();

  // Two stretches of notes, each after its own program change, and none between them.
  const std::vector<RecordedEvent> events = recorder.Events();
  std::vector<size_t> changes;
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].bytes == std::vector<uint8_t>{0xC0, 80}) changes.push_back(i);
  ASSERT_EQ(changes.size(), 2u);
  // The keys a synth would still sound: a note off or all notes off ends them.
  std::set<int> sounding;
  for (size_t i = 0; i < events.size(); ++i) {
    const std::vector<uint8_t>& b = events[i].bytes;
    if (b.size() == 3 && b[0] == 0x90) sounding.insert(b[1]);
    if (b.size() == 3 && b[0] == 0x80) sounding.erase(b[1]);
    if (b == std::vector<uint8_t>{0xB0, 123, 0}) sounding.clear();
    if (i + 1 == changes[1]) {
      EXPECT_TRUE(sounding.empty()) << "a note left sounding when turned off";
    }
  }
  EXPECT_TRUE(sounding.empty()) << "a note left sounding when the window closed";
  EXPECT_EQ(events.back().bytes, (std::vector<uint8_t>{0xB0, 123, 0}));
  const std::vector<RecordedEvent> first(events.begin(), events.begin() + changes[1]);
  EXPECT_GT(RecordedNotes(first).size(), 3u);
  EXPECT_GT(RecordedNotes(events).size(), RecordedNotes(first).size() + 3);
  // Turned off, nothing came for the second that live out was off.
  const int64_t gap_us = events[changes[1]].at_us - first.back().at_us;
  EXPECT_GT(gap_us, 800'000);
  // The clock (--midi-clock) runs with each stretch: Start (or Continue, after a rest) and Stop
  // take turns, and it is stopped when live out is turned off and when the window closes. While it
  // runs, 24 pulses a quarter note at 120.
  std::vector<uint8_t> clock;  // Start, Continue and Stop, in order
  size_t pulses = 0;
  double running_us = 0;
  int64_t went_us = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const uint8_t status = events[i].bytes[0];
    if (status == 0xFA || status == 0xFB) went_us = events[i].at_us;
    if (status == 0xFC) running_us += double(events[i].at_us - went_us);
    if (status == 0xFA || status == 0xFB || status == 0xFC) clock.push_back(status);
    if (status == 0xF8) ++pulses;
    if (i + 1 == changes[1]) {
      ASSERT_FALSE(clock.empty());
      EXPECT_EQ(clock.back(), 0xFC) << "stopped when turned off";
    }
  }
  ASSERT_GE(clock.size(), 4u);
  for (size_t i = 0; i < clock.size(); ++i)
    EXPECT_EQ(clock[i] == 0xFC, i % 2 == 1) << i << ": " << int(clock[i]);
  EXPECT_EQ(clock.front(), 0xFA) << "the first stretch from the start";
  const double pulse_us = 60e6 / (120 * 24);
  EXPECT_GT(pulses, 24u) << "a second and more of music";
  EXPECT_NEAR(double(pulses), running_us / pulse_us, 1.5 * double(clock.size()));
}

// Ctrl+F12 turns MIDI in off and on, its virtual port going and coming with it; Ctrl+Shift+F12
// arms MIDI learn (opening MIDI in when it is off), and a key pressed meanwhile is learning's:
// neither the program nor the journal gets it. A second Ctrl+Shift+F12 ends learning, and keys are
// the program's again.
TEST_F(WindowJackTest, CtrlF12TurnsMidiInOffAndOnAndLearningTakesTheKeyPressed) {
  if (!JackServer::Installed())
    GTEST_SKIP() << "jackd2 is not installed (scripts/setup test installs it)";
  JackServer server;
  std::string why;
  ASSERT_TRUE(server.Start(256, &why)) << why;
  WindowProgram program(display_.name(), {"--midi-in", "--midi-api", "jack", "--journal", "j.txt"},
                        120, {}, false);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.FindWindow()) << program.Err();
  const std::string port = "The Zelvarine:The Zelvarine in";
  const std::string on = "MIDI in from The Zelvarine in";
  auto title_has = [&](const std::string& words, bool has = true) {
    return PollUntil([&] { return (program.Title().find(words) != std::string::npos) == has; });
  };
  auto port_there = [&](bool there) {
    return PollUntil([&] { return JackPortExists(port) == there; }, 20);
  };
  EXPECT_TRUE(title_has(on)) << program.Title();
  EXPECT_TRUE(port_there(true));

  program.Press({"ctrl+F12"});
  EXPECT_TRUE(title_has("MIDI in off")) << program.Title();
  EXPECT_TRUE(title_has(on, false)) << program.Title();
  EXPECT_TRUE(port_there(false));
  EXPECT_TRUE(program.WaitForErr("qel30g8: " + on + " off\n")) << program.Err();
  program.Press({"ctrl+F12"});
  EXPECT_TRUE(title_has(on)) << program.Title();
  EXPECT_TRUE(port_there(true));

  // Armed and disarmed with MIDI in on; Right pressed meanwhile is learning's.
  program.Press({"ctrl+shift+F12"});
  EXPECT_TRUE(title_has("MIDI learn: press a key and move a control")) << program.Title();
  program.Press({"Right"});
  EXPECT_TRUE(title_has("MIDI learn: now move a control")) << program.Title();
  program.Press({"ctrl+shift+F12"});
  EXPECT_TRUE(title_has("MIDI learn off")) << program.Title();
  EXPECT_TRUE(title_has(" - MIDI learn", false)) << program.Title();

  // Armed with MIDI in off: it opens first. Left is learning's; once learning ends, P is the
  // program's, which the title shows.
  program.Press({"ctrl+F12"});
  EXPECT_TRUE(port_there(false));
  program.Press({"ctrl+shift+F12"});
  EXPECT_TRUE(port_there(true));
  EXPECT_TRUE(title_has("MIDI learn: press a key and move a control")) << program.Title();
  EXPECT_TRUE(title_has(on)) << program.Title();
  program.Press({"Left"});
  EXPECT_TRUE(title_has("MIDI learn: now move a control")) << program.Title();
  program.Press({"ctrl+shift+F12"});
  EXPECT_TRUE(title_has("MIDI learn off")) << program.Title();
  program.Press({"p"});
  EXPECT_TRUE(title_has(" - paused")) << program.Title();
  program.DestroyWindow();
  EXPECT_EQ(program.process().Wait(kPatience_s), std::optional<int>(0)) << program.Err();

  std::vector<std::string> keys;
  for (const std::string& line : Lines(program.folder().Read("j.txt")))
    if (line.starts_with("key ")) keys.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(keys, std::vector<std::string>{"p"}) << program.folder().Read("j.txt");
  EXPECT_FALSE(fs::exists(program.folder() / "qel-midi-map.txt")) << "nothing was learnt";
  const std::string err = program.Err();
  for (const std::string said : {"MIDI learn: press a key and move a control",
                                 "MIDI learn: now move a control", "MIDI learn off"})
    EXPECT_NE(err.find("qel30g8: " + said + "\n"), std::string::npos) << err;
}

// The virtual port goes with its JACK server: a server that stops turns live out off, said once
// on standard error and in the title, while the window draws on.
TEST_F(WindowJackTest, AJackServerThatStopsTurnsLiveMidiOutOff) {
  if (!JackServer::Installed())
    GTEST_SKIP() << "jackd2 is not installed (scripts/setup test installs it)";
  JackServer server;
  std::string why;
  ASSERT_TRUE(server.Start(256, &why)) << why;
  WindowProgram program(display_.name(), {"--keys", "M", "--midi-out", "--midi-api", "jack"}, 120,
                        {}, false);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.FindWindow());
  const std::string on = "MIDI out to The Zelvarine";
  EXPECT_TRUE(PollUntil([&] { return program.Title().find(on) != std::string::npos; }))
      << program.Title();
  server.Stop();
  const std::string lost = on + " ended: the port went away";
  EXPECT_TRUE(PollUntil([&] { return program.Title().find(lost) != std::string::npos; }))
      << program.Title();
  // Once the news has passed, the title no longer says live out plays.
  EXPECT_TRUE(PollUntil([&] { return program.Title().find(on) == std::string::npos; }))
      << program.Title();
  program.DestroyWindow();
  EXPECT_EQ(program.process().Wait(kPatience_s), std::optional<int>(0)) << program.Err();
  const std::string err = program.Err();
  size_t said = 0;
  for (size_t at = err.find(lost); at != std::string::npos; at = err.find(lost, at + 1)) ++said;
  EXPECT_EQ(said, 1u) << err;
}

// How a run in the window is ended from outside, and the exit status it then ends with.
enum class Ending { kCloseRequest, kDestroyed, kConnectionKilled, kServerGone };
struct EndingCase {
  const char* name;
  Ending ending;
  bool full_screen;
  int status;  // a close request or a destroyed window as the close button; a display gone, SIGHUP
};

const EndingCase kEndings[] = {
    {"CloseRequest", Ending::kCloseRequest, false, 0},
    {"Destroyed", Ending::kDestroyed, false, 0},
    {"ConnectionKilled", Ending::kConnectionKilled, false, 129},
    {"XServerGone", Ending::kServerGone, false, 129},
    {"FullScreenCloseRequest", Ending::kCloseRequest, true, 0},
    {"FullScreenDestroyed", Ending::kDestroyed, true, 0},
    {"FullScreenConnectionKilled", Ending::kConnectionKilled, true, 129},
    {"FullScreenXServerGone", Ending::kServerGone, true, 129},
};

// The row's name for gtest (and so CTest), instead of its bytes.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// What Xlib says when it ends a program itself.
void ExpectNoWordFromXlib(const std::string& err) {
  for (const char* said : {"X Error", "XIO", "X connection", "Xlib"})
    EXPECT_EQ(err.find(said), std::string::npos) << err;
}

// The journal is taken by a headless replay, which makes the same recording again.
void ExpectTheJournalReplays(const WorkFolder& folder, bool recorded) {
  WorkFolder replay;
  fs::copy_file(folder / "j.txt", replay / "j.txt");
  const RunResult r = replay.Run({"--headless", "--replay", "j.txt"});
  ASSERT_EQ(r.exit_status, 0) << r.err << folder.Read("j.txt");
  if (!recorded) return;
  for (const std::string name : {"TXT2MIDI.000", "TXT2MIDI.000.mid"})
    EXPECT_TRUE(replay.Read(name) == folder.Read(name)) << name << " differs in the replay";
}

class WindowEnding : public ::testing::TestWithParam<EndingCase> {};

// However the window ends, with a recording, a sound capture, a journal and a video being made,
// every output is whole, no temporary file is left, and the status is the one README gives.
TEST_P(WindowEnding, KeepsEveryOutputWhole) {
  if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("openbox"))
    GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed (./scripts/setup test)";
  const EndingCase& c = GetParam();
  VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(&error)) << error;
  WindowManager manager(display.name());
  ASSERT_TRUE(manager.ready());
  // The title program has an ending of its own (below): here it ends at once.
  WindowProgram run(display.name(), {"--keys", "M Enter W", "--journal", "j.txt"}, 120,
                    {{"QEL_TITLE_HEADLESS", "1"}}, false);
  ASSERT_TRUE(run.started());
  const WorkFolder& folder = run.folder();
  ASSERT_TRUE(run.FindWindow()) << run.Err();
  ASSERT_TRUE(PollUntil([&] { return run.Title().find(" - recording") != std::string::npos; }))
      << run.Title();
  if (c.full_screen) {
    run.Press({"F11"});
    ASSERT_TRUE(PollUntil([&] { return run.Size() == "1280x1024"; })) << run.Size();
  }
  run.Press({"ctrl+F6"});
  ASSERT_TRUE(run.WaitForErr(Said(folder.path(), "capturing sound to", "qel-sound-000.wav")))
      << run.Err();
  Nap(1);  // notes for the recording and the capture
  run.Press({"ctrl+F8"});
  ASSERT_TRUE(
      run.WaitForErr(Said(folder.path(), "rendering the session to", "qel-session-000.mp4")))
      << run.Err();
  // At once, while the video is being made.
  switch (c.ending) {
    case Ending::kCloseRequest:
      run.RequestClose();
      break;
    case Ending::kDestroyed:
      run.DestroyWindow();
      break;
    case Ending::kConnectionKilled:
      run.KillConnection();
      break;
    case Ending::kServerGone:
      display.Stop();
      break;
  }
  ASSERT_EQ(run.process().Wait(2 * kPatience_s), std::optional<int>(c.status)) << run.Err();
  const std::string err = run.Err();
  ExpectNoWordFromXlib(err);

  const std::string text = folder.Read("TXT2MIDI.000");
  EXPECT_TRUE(text.ends_with(" Meta TrkEnd\r\nTrkEnd\r\n")) << text;
  EXPECT_NE(text.find(" On ch=2 "), std::string::npos) << "notes were recorded";
  const std::string mid = folder.Read("TXT2MIDI.000.mid");
  EXPECT_TRUE(ConvertMidiText(text) == std::vector<uint8_t>(mid.begin(), mid.end()))
      << "TXT2MIDI.000.mid is not the recording's";
  EXPECT_NE(err.find(SavedPair(folder.path(), "qel-sound-000")), std::string::npos) << err;
  EXPECT_TRUE(WavComplete(folder.Read("qel-sound-000.wav")));
  int rate_hz = 0;
  EXPECT_FALSE(ReadSoundFile(folder / "qel-sound-000.wav", &rate_hz).empty());
  EXPECT_EQ(rate_hz, 44100);
  EXPECT_TRUE(ReadMidi(folder.Read("qel-sound-000.mid"))) << "the capture's .mid";
  EXPECT_NE(err.find(Saved(folder.path(), "qel-session-000.mp4")), std::string::npos) << err;
  const RunResult probe =
      folder.RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                      "csv=p=0", "qel-session-000.mp4"});
  EXPECT_EQ(probe.out, "h264\naac\n") << probe.err;
  ExpectTheJournalReplays(folder, true);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowEnding, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& row) {
                           return std::string(row.param.name);
                         });

// The title program's window destroyed or its X connection cut ends the title as a key would,
// without a word, and the run goes on; the program's own connection cut while the title shows
// ends the run after the title, through its end sequence, as a hang-up. Under a window manager:
// there a destroyed title window used to keep the run waiting for ever.
TEST_F(WindowTest, AWindowLostDuringTheTitleLosesNothing) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (./scripts/setup test)";
  WindowManager manager(display_.name());
  ASSERT_TRUE(manager.ready());
  struct Case {
    const char* what;
    bool title_window;  // or the program's own, made and not yet shown
    bool destroyed;     // or its connection cut
    int status;
  };
  for (const Case& c : {Case{"the title program's window destroyed", true, true, 0},
                        Case{"the title program's connection cut", true, false, 0},
                        Case{"the program's own connection cut", false, false, 129}}) {
    SCOPED_TRACE(c.what);
    WindowProgram run(display_.name(),
                      {"--keys", "M W wait:1000 Q wait:300 Space", "--journal", "j.txt"}, 120, {},
                      false);
    ASSERT_TRUE(run.started());
    // The title shows: the program waits for it.
    ASSERT_TRUE(run.FindWindow(true)) << run.Err();
    if (!c.title_window) {
      ASSERT_TRUE(run.FindHiddenWindow()) << run.Err();
    }
    if (c.destroyed) {
      run.DestroyWindow();
    } else {
      run.KillConnection();
    }
    ASSERT_EQ(run.process().Wait(kPatience_s), std::optional<int>(c.status)) << run.Err();
    ExpectNoWordFromXlib(run.Err());
    if (c.title_window) {
      EXPECT_TRUE(run.folder().Read("TXT2MIDI.000").ends_with("TrkEnd\r\n")) << "the run went on";
    }
    ExpectTheJournalReplays(run.folder(), c.title_window);
  }
}

}  // namespace
}  // namespace qel::test
