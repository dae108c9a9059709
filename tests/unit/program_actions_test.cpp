// The program's action keys: every key finds its own row, and the panel's help lines name exactly
// the keys that the rows say they name.
#include "session/program_actions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "session/key_script.h"
#include "ui/panel_help.h"

namespace qel {
namespace {

using io::ActionKey;
using io::FindKeyAction;
using io::kActionKeys;
using io::KeyText;

// Asks the lookup about each key of each row and expects that row back, with the key's place in
// the row added to the row's value: in a row whose value is 3, the second key must give 4. The
// ASSERT stands first because found is dereferenced below it.
TEST(ProgramActions, EveryKeyFindsItsOwnRowAndValue) {
  for (const ActionKey& row : kActionKeys) {
    for (int i = 0; i < row.keys.size(); ++i) {
      const KeyText key = row.keys.at(i);
      SCOPED_TRACE(io::KeyToken(key) + " of " + std::string(row.keys.names));
      const auto found = FindKeyAction(key);
      ASSERT_TRUE(found.has_value());
      // This compares addresses, so row has to stay a reference into kActionKeys; a copy would
      // never match.
      EXPECT_EQ(found->row, &row) << "an earlier row takes the key";
      EXPECT_EQ(found->value, row.value + i);
    }
  }
}

TEST(ProgramActions, LettersInEitherCaseAndNothingForOtherKeys) {
  for (const char letter : std::string("MWPBQRTXYINSL")) {
    SCOPED_TRACE(letter);
    const auto capital = FindKeyAction(KeyText::Char(uint8_t(letter)));
    // 'M' is 77, and 77 - 65 + 97 = 109 is 'm'. Only the rows of the two cases are compared below,
    // not their values.
    const auto small = FindKeyAction(KeyText::Char(uint8_t(letter - 'A' + 'a')));
    ASSERT_TRUE(capital && small);
    EXPECT_EQ(capital->row, small->row);
  }
  for (const KeyText key :
       {KeyText{}, KeyText::Char('Z'), KeyText::Char('z'), KeyText::Char('-'), KeyText::Char(177),
        KeyText::Extended(82), KeyText::Extended(94), KeyText::Extended(200)})
    EXPECT_FALSE(FindKeyAction(key).has_value()) << io::KeyToken(key);
}

TEST(ProgramActions, NamesAreOneEach) {
  std::set<std::string_view> names;
  for (const io::ActionName& action : io::kActionNames)
    EXPECT_TRUE(names.insert(action.name).second) << action.name;
}

// The keys a help line names, read as the panel abbreviates them: "PU/D" is PgUp and PgDn, and
// below the "<Ctrl>Key Pad" header (row 31) each is the key with Ctrl.
std::set<std::string> KeysNamedBy(const PanelText& line) {
  // std::less<> lets find take the string_view without building a string first.
  static const std::map<std::string, std::vector<std::string>, std::less<>> kShort = {
      {"<CR>", {"Enter"}},           {"PU/D", {"PgUp", "PgDn"}},   {"H/E", {"Home", "End"}},
      {"Lft/Rt", {"Left", "Right"}}, {"\x18\x19", {"Up", "Down"}},
  };
  const std::string_view text = line.text;
  // Without a colon, find gives npos and the whole text counts as the key name.
  const std::string_view keys = text.substr(0, text.find(':'));
  const auto found = kShort.find(keys);
  const std::vector<std::string> plain =
      found != kShort.end() ? found->second : std::vector<std::string>{std::string(keys)};
  const std::string modifier = line.row > 31 ? "Ctrl+" : "";
  std::set<std::string> named;
  for (const std::string& key : plain) named.insert(modifier + key);
  return named;
}

TEST(ProgramActions, ThePanelsHelpLinesNameExactlyTheKeysTheRowsSay) {
  std::set<std::string_view> lines;
  for (const PanelText& line : kHelpLines) {
    lines.insert(line.text);
    std::set<std::string> rows_say;
    for (const ActionKey& row : kActionKeys)
      if (row.panel == line.text) rows_say.insert(std::string(row.keys.names));
    // KeysNamedBy gives at least one name, so a help line that no row points to fails here too.
    EXPECT_EQ(KeysNamedBy(line), rows_say) << "row " << line.row << ": " << line.text;
  }
  // The other direction: a row whose panel text matches no line is passed over by the loop above
  // and would go unnoticed.
  for (const ActionKey& row : kActionKeys) {
    if (row.panel.empty()) continue;
    EXPECT_TRUE(lines.contains(row.panel)) << row.keys.names << ": no line " << row.panel;
  }
}

}  // namespace
}  // namespace qel
