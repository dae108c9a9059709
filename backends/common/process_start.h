// Starting a program directly (no shell) and waiting for its end. Used by the headless and the
// window backends for the title program (the web page has none).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qel::io {

// Runs the program at path (relative to the working folder, as given) with the environment of this
// process plus extra_env ("NAME=value" entries). While it runs, while_waiting (when set) is called
// about every 10 ms, e.g. to keep a window responsive. Returns false with a message in *error when
// the program cannot be started (missing, not executable, not a program); its exit status is not
// judged.
bool RunProgramAndWait(const std::string& path, const std::vector<std::string>& extra_env,
                       const std::function<void()>& while_waiting, std::string* error);

}  // namespace qel::io
