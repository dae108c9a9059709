/*
 * Turns key script text into items, and keys back into tokens. ParseKeyScript cuts the text at
 * blanks and gives each piece to ParseToken, which tries a single character, then the key names,
 * then the kind:value forms. One bad token discards the whole script. KeyToken works the other way
 * with the same name table and forms.
 */
#include "session/key_script.h"

#include "machine/key_names.h"
#include "session/text_values.h"

namespace qel::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<ScriptItem> ParseToken(std::string_view token) {
  ScriptItem item;
  // A single printable character stands for itself.
  if (token.size() == 1 && token[0] > ' ' && token[0] < 127) {
    item.key = KeyText::Char(uint8_t(token[0]));
    return item;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (token == named.name) {
      item.key = named.key;
      return item;
    }
  }
  // Only the first colon splits, so shot:a:b.png names a:b.png. A lone colon never gets here,
  // having been taken as a key above.
  size_t colon = token.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view kind = token.substr(0, colon);
  std::string_view value = token.substr(colon + 1);
  if (kind == "code" || kind == "ext") {
    auto code = ParseInteger(value, 0, 255);
    if (!code) return std::nullopt;
    // The range check makes the narrowing to uint8_t exact: code:256 is refused, not wrapped to 0.
    item.key = kind == "code" ? KeyText::Char(uint8_t(*code)) : KeyText::Extended(uint8_t(*code));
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
  // A blank is excluded because ParseKeyScript would take it as a separator; an unnamed one would
  // come out as code:32.
  if (!key.is_extended() && key.code() > ' ' && key.code() < 127)
    return std::string(1, char(key.code()));
  return (key.is_extended() ? "ext:" : "code:") + std::to_string(key.code());
}

}  // namespace qel::platform
