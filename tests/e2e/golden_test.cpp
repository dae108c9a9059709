// One fixed-clock run kept byte for byte: Mira in the @ mode with music and a recording. Every
// other test checks what a change should keep; this one catches a change that alters every run
// alike. After a deliberate change of the outputs, scripts/update-golden makes the files anew
// (QEL_UPDATE_GOLDEN=1 makes this test write them instead of comparing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// W comes in the second drawing: the first ends within a few hundredths, closing its recording.
const std::vector<std::string> kGoldenRun = {
    "--headless",   "--clock",      "12:00:00.00", "--date",        "12-24-2026",
    "--keys",       "@ M wait:100 W wait:3000 Q",  "--screenshot",  "golden.png",
    "--text-dump",  "golden.txt",   "--music-log", "golden.log"};
// What the run leaves that the golden set keeps.
const std::vector<std::string> kGoldenFiles = {"golden.png", "golden.txt", "golden.log",
                                               "TXT2MIDI.000"};

fs::path GoldenFolder() { return fs::path(QEL_SOURCE_DIR) / "tests" / "fixtures" / "golden"; }

// Where two byte strings first differ, for the failure message.
size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(Golden, TheFixedClockRunGivesTheKeptFilesByteForByte) {
  WorkFolder folder;
  const RunResult r = folder.Run(kGoldenRun);
  ASSERT_EQ(r.exit_status, 0) << r.err;

  const char* update = std::getenv("QEL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::create_directories(GoldenFolder());
    for (const std::string& name : kGoldenFiles)
      fs::copy_file(folder / name, GoldenFolder() / name, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden files written to " << GoldenFolder();
  }

  for (const std::string& name : kGoldenFiles) {
    const std::string now = folder.Read(name);
    ASSERT_TRUE(fs::exists(GoldenFolder() / name)) << name << " is not in " << GoldenFolder();
    const std::string kept = ReadFile(GoldenFolder() / name);
    EXPECT_FALSE(now.empty()) << name;
    EXPECT_TRUE(now == kept) << name << ": " << now.size() << " bytes against " << kept.size()
                             << " kept, first difference at byte " << FirstDifference(now, kept);
  }
}

}  // namespace
}  // namespace qel::test
