// The user's commands: one key changes the program state, writes its feedback line, sends its
// music string and sets the flow flags. Which action a key asks for is the program's action keys'
// to say (session/program_actions.h); what each action does is here.
#pragma once

#include "machine/key_text.h"

namespace qel {

struct Program;
struct UpCalls;

void HandleKey(Program& p, io::KeyText key);

// The answers to the floors below: keys read inside the note player, the coordinates it shows,
// and the panel's Midi mark when the size limit ends a recording. Every program is made with them.
UpCalls CommandUpCalls();

}  // namespace qel
