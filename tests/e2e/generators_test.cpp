// Every generator reached through its function key draws in the drawing area under its name.
#include <gtest/gtest.h>

#include "generators/generators.h"
#include "machine/screen_png.h"
#include "program/fixed_text.h"
#include "session/key_script.h"
#include "session/program_actions.h"
#include "tests/support/run_program.h"
#include "tests/support/screen_text.h"

namespace qel::test {
namespace {

struct GeneratorCase {
  std::string key;
  // Padded with blanks to 11 characters, because the test compares it with a dump of exactly 11
  // columns; an unpadded name would fail.
  std::string name;  // as on row 52
};

// Every generator of the table by its key (F1, F2, ...), and two with Shift.
std::vector<GeneratorCase> GeneratorCases() {
  const auto panel_name = [](int number) {
    return FixedText<11>(kGenerators[number - 1].name).str();
  };
  std::vector<GeneratorCase> cases;
  for (int number = 1; number <= kGeneratorCount; ++number)
    cases.push_back({io::KeyToken(io::GeneratorKey(number)), panel_name(number)});
  cases.push_back({"Shift+F3", panel_name(3)});
  cases.push_back({"Shift+F10", panel_name(10)});
  return cases;
}

TEST(Generators, EachFunctionKeyDrawsItsGenerator) {
  const std::vector<GeneratorCase> cases = GeneratorCases();
  WorkFolder folder;
  for (const GeneratorCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Chebyshchev's window can be tiny; a few seconds give every generator time to show points.
    const RunResult r = folder.Run({"--headless", "--clock", "11:11:11.50", "--keys",
                                    "wait:100 " + c.key + " wait:4000 shot:g.png text:g.txt Q"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(DumpText(folder.Read("g.txt"), 52, 65, 11), c.name);
    const auto shot = io::ReadPng((folder / "g.png").string());
    ASSERT_TRUE(shot.has_value());
    int lit = 0;
    for (int row = 2; row < 478; ++row) {
      for (int column = 2; column < 499; ++column) lit += shot->pixels[row * 640 + column] != 0;
    }
    EXPECT_GT(lit, 20) << "points were shown";
    for (int row = 0; row < 480; ++row) {
      ASSERT_EQ(shot->pixels[row * 640 + 501], 0) << "nothing drawn outside the drawing area";
    }
  }
}

TEST(Generators, ChangingGeneratorResetsSymmetry) {
  WorkFolder folder;
  const std::string keys =
      "wait:100 5 wait:500 text:mira.txt F3 wait:500 text:hop.txt F3 wait:500 text:hop2.txt 7 "
      "wait:500 F3 wait:500 text:hop3.txt Q";
  const RunResult r = folder.Run({"--headless", "--clock", "11:11:11.11", "--keys", keys});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const auto sym = [&](const std::string& file) { return DumpText(folder.Read(file), 42, 65, 15); };
  EXPECT_EQ(sym("mira.txt"), "Sym =     5    ");
  EXPECT_EQ(sym("hop.txt"), "Sym =     1    ");
  EXPECT_EQ(DumpText(folder.Read("hop.txt"), 52, 65, 11), "Hopalong   ");
  EXPECT_EQ(sym("hop3.txt"), "Sym =     7    ") << "the same generator again keeps Sym";
}

}  // namespace
}  // namespace qel::test
