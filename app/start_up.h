// The program entry: checks and shows the title program, builds the tables and runs the main loop
// (every shared variable starts at its start value: program/program_state.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backends/common/backends.h"
#include "session/command_line.h"

namespace qel {

struct Program;

inline constexpr char kTitleFile[] = "QELTITLE.EXE";
inline constexpr int32_t kTitleSize = 49718;

// Returns true when the file exists with exactly the expected size. Otherwise writes the fault on
// the terminal and returns false; an absent or empty file leaves no file of that name behind.
bool CheckFile(Program& p, const std::string& name, int32_t size);

// The whole run; returns the exit status.
int RunQel30g8(Program& p);
// The run from the start values on, once the title has been shown.
void RunAfterTitle(Program& p);

// The options as the machine gets them: the random source's engine named for the journal, and a
// replay's journal loaded. nullopt, with the message on standard error, when it cannot be
// replayed.
std::optional<io::RunInputs> PrepareRun(const io::Options& options);

}  // namespace qel
