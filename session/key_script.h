// The key script: keys, waits and captures given on the command line, and the names keys have in
// it (the journal writes keys by the same names).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_text.h"

namespace qel::io {

struct ScriptItem {
  enum class Kind { Key, Wait, Shot, Text };
  Kind kind = Kind::Key;
  KeyText key;         // Kind::Key
  double wait_ms = 0;  // Kind::Wait
  std::string path;    // Kind::Shot, Kind::Text
  bool operator==(const ScriptItem&) const = default;
};

// Tokens separated by blanks; returns nullopt with a message naming the bad token.
std::optional<std::vector<ScriptItem>> ParseKeyScript(std::string_view script, std::string* error);
// The key as a key script names it ("M", "Space", "F3", "code:200", "ext:146").
std::string KeyToken(KeyText key);
// Every named key, blank-separated, a run of numbered names as one: "Space ... F1..F10 ...".
std::string KeyNamesText();

}  // namespace qel::io
