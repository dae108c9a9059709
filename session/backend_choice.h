// Which backend runs a command line: decided here once, for the launcher that picks a build and
// for the program that then makes its machine.
#pragma once

#include <optional>

#include "session/command_line.h"

namespace qel::io {

enum class BackendKind { kHeadless, kWindow, kWeb };

// Where the program runs: natively, or in a web page (built with emscripten).
enum class Host { kNative, kPage };

// A page has only its own backend; natively it is the window, unless --headless asks for none.
BackendKind ChooseBackend(const Options& options, Host host);

// The native builds: the headless one holds neither the window's, the video's nor the MIDI
// libraries.
enum class NativeBuild { kHeadless, kWhole };

// The build a native command line goes to: the headless one for a headless run without a video
// or live MIDI out, the whole one for every other (and for a command line that does not parse, nullopt, which it
// then reports).
NativeBuild ChooseNativeBuild(const std::optional<Options>& options);

}  // namespace qel::io
