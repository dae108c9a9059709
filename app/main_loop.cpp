/*
 * Runs the chosen generator once per pass and shows the end prompt when ContinueFlag is no longer
 * 1. The flag is tested between drawings only, so a generator has to return before a quit takes
 * effect here.
 */
#include "app/main_loop.h"

#include "generators/generators.h"
#include "music/midi_writer.h"
#include "music/note_player.h"
#include "program/program.h"
#include "ui/panel.h"
#include "ui/status_lines.h"

namespace qel {

void MainLoop(Program& p) {
  ProgramState& s = p.state;
  while (s.ContinueFlag == 1) {
    const int16_t number =
        (s.GeneratorNo >= 1 && s.GeneratorNo <= kGeneratorCount) ? s.GeneratorNo : 1;
    // A number outside the table has become 1 by now, so the index is in bounds. A negative range
    // marks a random one: -50 with a draw of 0.5 gives 25.
    const GeneratorEntry& generator = kGenerators[number - 1];
    // A random range continues the sequence the previous drawing left, before the re-seed.
    s.Range = generator.range >= 0 ? generator.range
                                   : static_cast<float>(double(p.Rnd()) * -generator.range);
    if (number != s.LastGenerator) {
      s.Sym = 1;
      s.GeneratorName = generator.name;
      const std::string_view name = generator.name;
      p.sys.activity().generator = name.substr(0, name.find_last_not_of(' ') + 1);
      SetBands(p, s.Range);
      s.LastGenerator = number;
    }
    ++p.sys.activity().drawing;
    DrawPanel(p, s.Range);
    generator.run(p, s.Range);
    // MIDI left on by a drawing is closed before the next one begins.
    if (s.MidiOn == 1) {
      MidiClose(p);
      s.MidiOn = 0;
      WriteMidiMark(p, false);
    }
  }
  p.screen().Locate(58, 25);
  p.screen().Print("Hit any key to end...", false);
  p.sys.WaitKey();
  p.screen().SetMode(io::ScreenMode::Text80x25);
}

}  // namespace qel
