// QEL30G8 natively, from its command line to its exit status: the whole build's main, and the
// launcher's own for the headless runs it makes itself.
#pragma once

namespace qel {

int RunNativeProgram(int argc, char** argv);

}  // namespace qel
