// One drawing after another until the user quits, then the end sequence.
#pragma once

namespace qel {

struct Program;

void MainLoop(Program& p);

}  // namespace qel
