// The user's commands: one key changes the program state, writes its feedback line, sends its
// music string and sets the flow flags.
#pragma once

#include "platform/key_text.h"

namespace qel {

struct Program;

void HandleKey(Program& p, platform::KeyText key);

}  // namespace qel
