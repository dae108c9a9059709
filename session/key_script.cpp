/*
 * Cuts a key script at blanks and turns each token into a ScriptItem, and goes the other way from
 * a key to its token. ParseToken tries a single character first, then the key names, then the
 * forms with a colon; the first token it can't read ends the whole parse, so no partial list comes
 * back. KeyToken looks keys up in the same name and setting tables, which keeps both directions in
 * step. No state is kept between calls.
 */
#include "session/key_script.h"

#include <utility>

#include "machine/key_names.h"
#include "session/text_values.h"

namespace qel::io {
namespace {

// "F10" is "F" and 10; a name that ends in no digits has no number.
std::pair<std::string_view, int> NameAndNumber(std::string_view name) {
  // Walks back over the trailing digits. The -1 can't come from digits, so KeyNamesText can tell
  // an unnumbered name by it. The stem is a view into the caller's name.
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == name.size()) return {name, -1};
  int number = 0;
  for (const char c : name.substr(digits)) number = number * 10 + (c - '0');
  return {name.substr(0, digits), number};
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<ScriptItem> ParseToken(std::string_view token) {
  ScriptItem item;
  // A single printable character stands for itself.
  if (token.size() == 1 && token[0] > ' ' && token[0] < 127) {
    item.key = KeyText::Char(uint8_t(token[0]));
    return item;
  }
  // Names match whole and case for case, before any colon is looked for.
  for (const NamedKey& named : kNamedKeys) {
    if (token == named.name) {
      item.key = named.key;
      return item;
    }
  }
  // The first colon divides, so a path may hold more of them: "shot:a:b" has the path "a:b". It
  // can't hold a blank, which would have ended the token.
  size_t colon = token.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view kind = token.substr(0, colon);
  std::string_view value = token.substr(colon + 1);
  if (kind == "code" || kind == "ext") {
    // The range keeps the cast to uint8_t exact: "code:256" is refused and doesn't become 0.
    auto code = ParseInteger(value, 0, 255);
    if (!code) return std::nullopt;
    item.key = kind == "code" ? KeyText::Char(uint8_t(*code)) : KeyText::Extended(uint8_t(*code));
    return item;
  }
  for (const NamedSetting& setting : kNamedSettings) {
    if (kind != setting.name) continue;
    auto number = ParseInteger(value, 0, 255);
    if (!number) return std::nullopt;
    item.key = KeyText::Setting(setting.what, uint8_t(*number));
    return item;
  }
  if (kind == "wait") {
    auto ms = ParseDecimal(value);
    if (!ms) return std::nullopt;
    item.kind = ScriptItem::Kind::Wait;
    item.wait_ms = *ms;
    return item;
  }
  if (kind == "shot" || kind == "text") {
    if (value.empty()) return std::nullopt;
    item.kind = kind == "shot" ? ScriptItem::Kind::Shot : ScriptItem::Kind::Text;
    item.path = std::string(value);
    return item;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptItem>> ParseKeyScript(std::string_view script, std::string* error) {
  // A script that is empty or all blanks gives an empty list, not an error.
  std::vector<ScriptItem> items;
  size_t i = 0;
  while (i < script.size()) {
    if (IsBlank(script[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < script.size() && !IsBlank(script[end])) ++end;
    std::string_view token = script.substr(i, end - i);
    auto item = ParseToken(token);
    if (!item) {
      if (error) *error = "bad key script token '" + std::string(token) + "'";
      return std::nullopt;
    }
    items.push_back(std::move(*item));
    i = end;
  }
  return items;
}

std::string KeyToken(KeyText key) {
  for (const NamedKey& named : kNamedKeys)
    if (named.key == key) return std::string(named.name);
  if (key.is_setting()) {
    for (const NamedSetting& setting : kNamedSettings)
      if (setting.what == key.setting())
        return std::string(setting.name) + ":" + std::to_string(key.code());
  }
  // Blanks and control characters need the numeric form: written as themselves they would split
  // the token or be refused by ParseToken.
  if (!key.is_extended() && key.code() > ' ' && key.code() < 127)
    return std::string(1, char(key.code()));
  return (key.is_extended() ? "ext:" : "code:") + std::to_string(key.code());
}

std::string KeyNamesText() {
  std::string text;
  for (size_t i = 0; i < kNamedKeys.size(); ++i) {
    text += (text.empty() ? "" : " ") + std::string(kNamedKeys[i].name);
    // A run of numbered names (F1, F2, ..., F10) is written as its first and last.
    const auto [stem, number] = NameAndNumber(kNamedKeys[i].name);
    // From F1 the next name must be F2, then F3: the same stem, and the first number plus the
    // distance from i. A gap or another stem ends the run.
    size_t last = i;
    while (number >= 0 && last + 1 < kNamedKeys.size() &&
           NameAndNumber(kNamedKeys[last + 1].name) == std::pair(stem, number + int(last + 1 - i)))
      ++last;
    if (last > i) text += ".." + std::string(kNamedKeys[last].name);
    // Skips the names the run has covered.
    i = last;
  }
  return text;
}

}  // namespace qel::io
