// README's lists that the program's tables also hold: they must say what the tables say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generators/generators.h"
#include "tests/support/files.h"

namespace qel {
namespace {

// README with every run of blanks and line breaks as one blank, as Markdown reads it.
std::string ReadmeText() {
  const std::string raw = test::ReadFile(std::filesystem::path(QEL_SOURCE_DIR) / "README.md");
  std::string text;
  for (const char c : raw) {
    if (c != ' ' && c != '\n') {
      text += c;
    } else if (!text.empty() && text.back() != ' ') {
      text += ' ';
    }
  }
  return text;
}

TEST(Readme, NamesTheGeneratorsOfTheTableInItsOrder) {
  const std::string readme = ReadmeText();
  for (const std::string& list : {" generators (" + GeneratorList(true) + ") draw ",
                                  "| the generator: " + GeneratorList(false) + " |"})
    EXPECT_NE(readme.find(list), std::string::npos) << "README lacks: " << list;
}

}  // namespace
}  // namespace qel
