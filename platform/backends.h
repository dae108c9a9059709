// Creating the machine the program runs on.
#pragma once

#include <memory>
#include <string>

#include "platform/command_line.h"
#include "platform/system.h"

namespace qel::platform {

// No window, no sound device: a virtual clock, scripted keys, files out. Also what tests use.
std::unique_ptr<System> MakeHeadlessSystem(const Options& options);
// A real window with sound; nullptr with a message in *error when no window can be opened.
std::unique_ptr<System> MakeSdlSystem(const Options& options, std::string* error);
// A web page: the canvas, the page's keys, Web Audio (built with emscripten only).
std::unique_ptr<System> MakeWebSystem(const Options& options);

}  // namespace qel::platform
