/*
 * Takes a run from the title program to the main loop. RunQel30g8 checks the title file, runs it
 * and hands over to RunAfterTitle, which sets the shared state, builds the tables and the screen
 * and enters MainLoop; a failure in the first two steps returns 1 before GiveStartValues is
 * reached. PrepareRun comes earlier, turning the options into the inputs the machine is made from.
 * RunAfterTitle can also be called alone, by a program that deals with the title itself.
 */
#include "app/start_up.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "program/banner.h"
#include "app/main_loop.h"
#include "pipeline/plotter.h"
#include "program/program.h"
#include "program/random_source.h"
#include "music/note_player.h"
#include "music/calc_notes.h"
#include "files/file_check.h"
#include "session/session_journal.h"
#include "program/note_tables.h"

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
  using Kind = platform::FileCheck::Kind;
  const platform::FileCheck check = platform::CheckFileAt(name);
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
  // Tested before the size comparison, so an empty file is removed and called missing rather than
  // corrupt.
  if (check.size_bytes == 0) {
    platform::RemoveFileName(name);
    ReportMissing(p, name);
    return false;
  }
  // The length must match exactly: with 49718 expected, 49717 and 49719 are both refused. The
  // content is not compared here.
  if (check.size_bytes != size) {
    ReportOnTerminal(p, "File " + name + " is corrupt!");
    return false;
  }
  return true;
}

void GiveStartValues(ProgramState& s) {
  s.PanelHidden = 0;
  s.MidiOn = 0;
  s.CF = 1;
  s.StyleText = " Normal";
  s.TraceOn = 0;
  s.XOn = 1;
  s.YOn = 1;
  s.Offset = 0;
  s.Rhythm = 2;
  // ScaleName is filled from index 1 while kScales starts at 0, so ScaleName[1] takes kScales[0].
  for (int i = 1; i <= kScaleCount; ++i) s.ScaleName[i] = std::string(kScales[i - 1].name);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 15; ++col) {
      s.Banner[row][col] = static_cast<uint8_t>(kBannerRows[row][col]);
    }
  }
  s.Range = 22;
  s.MusicOn = 0;
  s.ImproviseOn = 0;
  s.GeneratorNo = 1;
  // Zero differs from GeneratorNo's 1, which makes the first turn of MainLoop set the name and the
  // bands.
  s.LastGenerator = 0;
  s.Sym = 1;
  s.MeterText = "Double";
  s.TextureText = "No ";
  s.GeneratorName = "Mira       ";
  s.Scale = 1;
  s.Tempo = 120;
  s.ContinueFlag = 1;
  s.TextureOn = 0;
  s.MidiFileNo = 0;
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

std::optional<platform::RunInputs> PrepareRun(const platform::Options& options) {
  platform::RunInputs run{options, std::nullopt};
  // Set before the journal is loaded, as LoadJournal is given this name along with the path.
  run.options.engine = RandomSource::kEngineName;
  if (!options.replay.empty()) {
    std::string error;
    run.replay = platform::LoadJournal(options.replay, run.options.engine, &error);
    if (!run.replay) {
      std::fprintf(stderr, "qel30g8: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
      return std::nullopt;
    }
    // Before it plays: a journal from elsewhere may ask for a long time.
    std::fprintf(stderr, "qel30g8: replaying %s: a session of %s (%lld keyboard reads)\n",
                 options.replay.c_str(), platform::SessionLengthText(run.replay->end_ns).c_str(),
                 static_cast<long long>(run.replay->end_read));
  }
  return run;
}

void RunAfterTitle(Program& p) {
  ProgramState& s = p.state;
  // The values are set in one go: nothing reads them before the main loop, and the tables and
  // the screen below are built in their order.
  GiveStartValues(s);
  MakeSymbols(p);
  p.screen().SetPages(0, 0);
  p.screen().SetMode(platform::ScreenMode::Vga640x480);
  CalcNotes(p, 2);
  TempoInit(p);
  // Returns once ContinueFlag is no longer 1 and the closing key wait is over; without the 1 from
  // GiveStartValues no drawing would be made.
  MainLoop(p);
}

}  // namespace qel
