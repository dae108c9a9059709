#include "app/start_up.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/main_loop.h"
#include "pipeline/plotter.h"
#include "program/program.h"
#include "program/random_source.h"
#include "music/note_player.h"
#include "music/calc_notes.h"
#include "files/file_check.h"
#include "session/session_journal.h"
#include "session/tuning_files.h"

namespace qel {

namespace {

namespace fs = std::filesystem;

// At this point the screen is still the terminal the program was started from.
void ReportOnTerminal(Program& p, const std::string& line) {
  // The codes home the cursor and clear the terminal; output sent to a file or pipe gets the plain
  // line without them.
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  p.screen().ClearScreen();
  p.screen().Print(line, true);
}

// The title program is looked for in the working folder only: say which folder that was.
void SayWhereTitleWasLookedFor(const std::string& name) {
  std::error_code error;
  // On an error current_path returns an empty path, so the message below falls back to plain
  // words.
  const fs::path folder = fs::current_path(error);
  std::fprintf(stderr,
               "qel30g8: looked for %s in %s; the program runs in the folder that holds its "
               "title program (cd build/out, or start it with ./run)\n",
               name.c_str(), error ? "the working folder" : folder.c_str());
}

void ReportMissing(Program& p, const std::string& name) {
  ReportOnTerminal(p, "File " + name + " is missing!");
  SayWhereTitleWasLookedFor(name);
}

}  // namespace

bool CheckFile(Program& p, const std::string& name, int32_t size) {
  using Kind = io::FileCheck::Kind;
  const io::FileCheck check = io::CheckFileAt(name);
  switch (check.kind) {
    case Kind::kMissing:
      ReportMissing(p, name);
      return false;
    case Kind::kFolder:
      ReportOnTerminal(p, "File " + name + " is a folder, not the title program!");
      return false;
    case Kind::kUnreadable:
      ReportOnTerminal(p, "File " + name + " cannot be read: " + std::strerror(check.error));
      return false;
    case Kind::kOther:  // a FIFO, device or socket is no title program of any length
      ReportOnTerminal(p, "File " + name + " is corrupt!");
      return false;
    case Kind::kRegular:
      break;
  }
  if (check.size_bytes == 0) {
    io::RemoveFileName(name);
    ReportMissing(p, name);
    return false;
  }
  if (check.size_bytes != size) {
    ReportOnTerminal(p, "File " + name + " is corrupt!");
    return false;
  }
  return true;
}

int RunQel30g8(Program& p) {
  ProgramState& s = p.state;
  s.TitleFile = kTitleFile;
  s.TitleSize = kTitleSize;
  if (!CheckFile(p, s.TitleFile, s.TitleSize)) return 1;
  std::string error;
  if (!p.sys.RunTitleProgram(s.TitleFile, &error)) {
    std::fprintf(stderr, "qel30g8: %s\n", error.c_str());
    return 1;
  }
  RunAfterTitle(p);
  return 0;
}

std::optional<io::RunInputs> PrepareRun(const io::Options& options) {
  io::RunInputs run{options, std::nullopt};
  run.options.engine = RandomSource::kEngineName;
  if (!options.replay.empty()) {
    std::string error;
    run.replay = io::LoadJournal(options.replay, run.options.engine, &error);
    if (!run.replay) {
      std::fprintf(stderr, "qel30g8: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
      return std::nullopt;
    }
    if (const std::optional<io::JournalTuning>& tuning = run.replay->tuning) {
      run.options.tuning = io::KeptTuning(*tuning, &error);
      if (!run.options.tuning) {
        std::fprintf(stderr, "qel30g8: cannot replay %s: %s\n", options.replay.c_str(),
                     error.c_str());
        return std::nullopt;
      }
    }
    // Its tuning changes are made as it plays: each must be a tuning.
    for (const io::JournalRetune& retune : run.replay->retunes) {
      if (!retune.tuning || io::KeptTuning(*retune.tuning, &error)) continue;
      std::fprintf(stderr, "qel30g8: cannot replay %s: the tuning chosen at read %lld: %s\n",
                   options.replay.c_str(), static_cast<long long>(retune.read), error.c_str());
      return std::nullopt;
    }
    // Before it plays: a journal from elsewhere may ask for a long time.
    std::fprintf(stderr, "qel30g8: replaying %s: a session of %s (%lld keyboard reads)\n",
                 options.replay.c_str(), io::SessionLengthText(run.replay->end_ns).c_str(),
                 static_cast<long long>(run.replay->end_read));
  }
  if (!options.tuning_file.empty()) {
    std::string error;
    run.options.tuning = io::LoadTuning(options.tuning_file, options.keyboard_map, &error);
    if (!run.options.tuning) {
      std::fprintf(stderr, "qel30g8: --tuning: %s\n", error.c_str());
      return std::nullopt;
    }
  }
  return run;
}

void RunAfterTitle(Program& p) {
  // The shared variables hold their start values from the making of the program on (ProgramState):
  // nothing has changed them before the main loop. The tables and the screen are built in order.
  MakeSymbols(p);
  p.screen().SetPages(0, 0);
  p.screen().SetMode(io::ScreenMode::Vga640x480);
  CalcNotes(p, 2);
  TempoInit(p);
  MainLoop(p);
}

}  // namespace qel
