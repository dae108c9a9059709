/*
 * Finds a key's action by searching kActionKeys in order; the first matching row wins.
 */
#include "session/program_actions.h"

namespace qel::io {

std::optional<KeyAction> FindKeyAction(KeyText key) {
  if (key.size() == 1 && key.code() >= 'a' && key.code() <= 'z')
    key = KeyText::Char(uint8_t(key.code() - 'a' + 'A'));
  for (const ActionKey& row : kActionKeys) {
    const int i = row.keys.find(key);
    // F3 is at position 2 of F1..F10, so 1 + 2 gives 3.
    if (i >= 0) return KeyAction{&row, int16_t(row.value + i)};
  }
  return std::nullopt;
}

}  // namespace qel::io
