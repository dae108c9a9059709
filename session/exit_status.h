// The exit statuses every program of the build shares (README: "Exit status").
#pragma once

namespace qel::io {

// A command line that cannot be followed: a bad option, a journal that cannot be replayed, a
// live MIDI port that cannot be opened.
inline constexpr int kBadCommandLineStatus = 2;
// An output that was asked for (a file, or the answer on standard output) could not be written;
// the message said which.
inline constexpr int kOutputFailedStatus = 3;

}  // namespace qel::io
