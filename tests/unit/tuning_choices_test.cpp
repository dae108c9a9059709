// The tunings a running program steps through: none, the shipped ones (built in, as their files
// are), then the folder's scales by name, each with the keyboard map of its name; a file refused
// is named with its line, and the steps go round.
#include "session/tuning_choices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/command_line.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

namespace fs = std::filesystem;

// Checks which tunings are on offer and how they are stepped through, using small scale and map
// files written into a temporary folder. The first test compares the built-in texts with the files
// in the source tree, the second the whole list with its order and map pairing, and the third
// walks a stepper through that order past a refused file and round to the start.
constexpr char kScale[] = "d\n2\n3/2\n2/1\n";
constexpr char kMap[] = "0\n1\n84\n25\n34\n440.0\n0\n";

TEST(TuningChoices, TheShippedTextsAreTheirFiles) {
  for (const ShippedTuning& shipped : ShippedTunings()) {
    SCOPED_TRACE(shipped.file);
    EXPECT_EQ(ShippedTuningText(shipped.file),
              test::ReadFile(fs::path(QEL_SOURCE_DIR) / "tunings" / shipped.file));
  }
  // A name that was not shipped gives an empty text.
  EXPECT_EQ(ShippedTuningText("none.scl"), "");
}

TEST(TuningChoices, NoneThenTheShippedOnesThenTheFoldersScalesWithTheirMaps) {
  const test::TempFolder folder;
  // Written in reverse order, so the sorted result cannot come from the order of writing; b.scl
  // has no map, and c.kbm has no scale and so adds no choice.
  for (const char* name : {"b.scl", "a.scl"}) test::WriteFile(folder / name, kScale);
  for (const char* name : {"a.kbm", "c.kbm"}) test::WriteFile(folder / name, kMap);
  test::WriteFile(folder / "notes.txt", "not a scale\n");
  fs::create_directory(folder / "d.scl");  // a folder, no scale
  std::vector<std::string> seen;
  // Each choice becomes scale|map, so the untuned one, with neither file, reads as a lone bar.
  for (const TuningChoice& choice : TuningChoices(folder.path()))
    seen.push_back(choice.scale_file + "|" + choice.map_file + (choice.shipped ? "|shipped" : ""));
  std::vector<std::string> expected = {"|"};
  for (const ShippedTuning& shipped : ShippedTunings())
    expected.push_back(std::string(shipped.file) + "||shipped");
  expected.insert(expected.end(), {"a.scl|a.kbm", "b.scl|"});
  EXPECT_EQ(seen, expected);
}

TEST(TuningChoices, StepsGoRoundNamingEachTuningAndEachRefusal) {
  const test::TempFolder folder;
  test::WriteFile(folder / "a.scl", kScale);
  test::WriteFile(folder / "a.kbm", kMap);
  test::WriteFile(folder / "bad.scl", "! bad\nd\n2\n0/2\n2/1\n");
  std::vector<std::string> expected;
  for (const ShippedTuning& shipped : ShippedTunings()) expected.emplace_back(shipped.file);
  // A refused file does not stop the stepping: the next step gives untuned, then the first shipped
  // tuning again.
  expected.insert(expected.end(), {"a.scl with a.kbm", "refused: bad.scl: line 4:", "untuned",
                                   std::string(ShippedTunings()[0].file)});
  TuningStepper stepper;
  for (const std::string& wanted : expected) {
    std::string error;
    TuningChoice choice;
    const std::optional<Tuning> tuning = stepper.Next(folder.path(), &error, &choice);
    const std::string in_folder = folder.path().string() + "/";
    // The temporary folder's path is cut off so that the refusal starts with the bare file name.
    if (error.starts_with(in_folder)) error.erase(0, in_folder.size());
    const std::string seen = !error.empty() ? "refused: " + error
                             : tuning       ? tuning->name
                                            : "untuned";
    EXPECT_TRUE(seen.starts_with(wanted)) << seen << " where " << wanted << " was due";
  }
}

}  // namespace
}  // namespace qel::io
