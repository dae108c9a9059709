// Random key scripts across everything a user can do: every run must end cleanly and leave only
// complete recordings. QEL_SOAK_RUNS sets the number of runs (default keeps CI short).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// Builds random key scripts from one generator, plays each in a headless run of the program in a
// work folder of its own, then reads back the recordings left there. A run passes when it exits
// with 0, standard error holds no runtime error and each recording has its full ending.
const std::vector<std::string> kKeys = {
    "M", "N", "S", "L", "code:178", "X", "Y", "R", "T", "W", "Enter", "P", "B", "I", "!", "@",
    "#", "$", "%", "^", "&", "*", "(", ")", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "Space", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "F1", "F2", "F3", "F4",
    "F5", "F6", "F7", "F8", "F9", "F10", "Shift+F3", "Shift+F10", "Ctrl+Up", "Ctrl+Down",
    "Ctrl+PgUp", "Ctrl+PgDn", "Ctrl+Home", "Ctrl+End", "Ctrl+Left", "Ctrl+Right", "Ctrl+Ins",
    "Ctrl+Del", "Ctrl+5", "w", "m", "q", "z", "code:200", "ext:1"};

std::string RandomScript(std::mt19937& rng) {
  std::ostringstream script;
  std::uniform_int_distribution<size_t> key(0, kKeys.size() - 1);
  std::uniform_int_distribution<int> wait_ms(0, 800), kind(0, 9);
  const int count = std::uniform_int_distribution<int>(5, 40)(rng);
  for (int i = 0; i < count; ++i) {
    const int k = kind(rng);
    // Of ten equally likely kinds, 0 to 5 give a key, 6 to 8 a wait and 9 a dump of the screen.
    if (k < 6) {
      script << kKeys[key(rng)] << ' ';
    } else if (k < 9) {
      script << "wait:" << wait_ms(rng) << ' ';
    } else {
      script << (i % 2 ? "shot:s.png " : "text:s.txt ");
    }
  }
  return script.str();
}

bool RecordingIsComplete(const std::string& text) {
  const size_t end = text.rfind("TrkEnd\r\n");
  if (end == std::string::npos || end + 8 != text.size()) return false;
  // The search starts at end - 3 to pass over the line break at end - 2, which closes the line
  // wanted here; the break found is the one before that line.
  const size_t last = text.rfind("\r\n", end - 3);
  const std::string line = text.substr(last + 2, end - last - 2);
  return line.find(" Meta TrkEnd\r\n") != std::string::npos;
}

TEST(Soak, RandomKeyScriptsEndCleanlyAndCloseEveryRecording) {
  const char* runs_text = std::getenv("QEL_SOAK_RUNS");
  const int runs = runs_text ? std::atoi(runs_text) : 30;
  // The fixed seed repeats the same scripts, so a larger run count only adds new ones after them.
  std::mt19937 rng(20261222);
  for (int run = 0; run < runs; ++run) {
    WorkFolder folder;
    const std::string script = RandomScript(rng);
    SCOPED_TRACE("run " + std::to_string(run) + ": " + script);
    // Forty waits of 800 ms would make 32 s, so a script can be longer than the 20 s allowed.
    const RunResult r = folder.Run({"--headless", "--clock", "08:00:00.00", "--max-seconds", "20",
                                    "--keys", script});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The undefined behaviour sanitizer prints these words and may still let the program exit with
    // 0.
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      // Nine characters and a three-character number make 12, which leaves out TXT2MIDI.000.mid
      // with its 16.
      if (name.rfind("TXT2MIDI.", 0) != 0 || name.size() != 12) continue;
      EXPECT_TRUE(RecordingIsComplete(folder.Read(name))) << name;
    }
  }
}

}  // namespace
}  // namespace qel::test
