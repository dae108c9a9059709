#include "commands/key_handler.h"

#include <algorithm>
#include <string>

#include "music/midi_writer.h"
#include "machine/key_names.h"
#include "program/number_text.h"
#include "program/program.h"
#include "program/symmetry.h"
#include "ui/panel.h"
#include "ui/status_lines.h"

namespace qel {

namespace {

using platform::KeyText;

constexpr int kMinSteppedTempo = 40, kMaxSteppedTempo = 250;  // Home and End step within
constexpr int kMinOffset = -12, kMaxOffset = 24;
constexpr int kMinCf = 1, kMaxCf = 1000;

void Toggle(int16_t& flag) { flag = flag == 0 ? 1 : 0; }

// Steps first, then clamps: limits never wrap.
void Step(int16_t& value, int step, int low, int high) {
  value = static_cast<int16_t>(std::clamp(value + step, low, high));
}

void StepTempo(Program& p, int step) {
  Step(p.state.Tempo, step, kMinSteppedTempo, kMaxSteppedTempo);
  p.sys.music().Play("T =" + std::to_string(p.state.Tempo));
}

void StepScale(Program& p, int step) {
  int16_t& scale = p.state.Scale;
  scale = static_cast<int16_t>(scale + step);
  if (scale > kScaleCount) scale = 1;
  if (scale < 1) scale = kScaleCount;
}

void SetStyle(Program& p, const char* text, const char* music) {
  p.state.StyleText = text;
  p.sys.music().Play(music);
}

void ChooseGenerator(Program& p, int number) {
  p.state.GeneratorNo = static_cast<int16_t>(number);
  p.state.StopFlag = 1;
  p.state.ContinueFlag = 1;
}

void NextDrawing(Program& p) {
  p.state.StopFlag = 1;
  p.state.ContinueFlag = 1;
}

void Redraw(Program& p) {
  DrawPanel(p, p.state.Range);
  p.state.RestartFlag = 1;
}

void SetSym(Program& p, int sym) {
  p.state.Sym = static_cast<int16_t>(sym);
  Redraw(p);
}

void ToggleRhythm(Program& p) {
  ProgramState& s = p.state;
  if (s.Rhythm == 2) {
    s.Rhythm = 3;
    s.MeterText = "Triple";
    p.sys.music().Play("l24");
  } else {
    s.Rhythm = 2;
    s.MeterText = "Double";
    p.sys.music().Play("l16");
  }
}

void ToggleTexture(Program& p) {
  ProgramState& s = p.state;
  Toggle(s.TextureOn);
  s.TextureText = s.TextureOn == 1 ? "Yes" : "No ";
}

void ToggleMidi(Program& p) {
  ProgramState& s = p.state;
  if (s.MidiOn == 0) {
    s.MidiOn = 1;
    // The track title: the whole caption field, trailing blanks included.
    const std::string title = s.Caption.str() + "Compression Factor =" + NumberText(s.CF);
    const std::string scale_name =
        s.Scale >= 1 && s.Scale <= kScaleCount ? s.ScaleName[s.Scale] : std::string();
    s.MidiFileNo = MidiOpen(p, s.MidiFileNo, scale_name, title);
  } else {
    s.MidiOn = 0;
    MidiClose(p);
  }
}

void Quit(Program& p) {
  p.state.StopFlag = 1;
  p.state.ContinueFlag = 0;
}

void Escape(Program& p) {
  Quit(p);
  MidiClose(p);  // does nothing when no file is open
  p.state.MidiOn = 0;
}

void WriteMidiMarkNow(Program& p) { WriteMidiMark(p, p.state.MidiOn == 1); }

// P and B wait for a key; the window says it is paused meanwhile.
KeyText WaitPaused(Program& p) {
  p.sys.activity().paused = true;
  const KeyText key = p.sys.WaitKey();
  p.sys.activity().paused = false;
  return key;
}

void WriteBeginMessage(Program& p) {
  p.screen().Locate(15, 15);
  p.screen().Print("Hit any key to start from the begining", false);
}

enum class Kind { Extended, Char };
// What follows the row's effect and feedback: nothing, or (key B) wait for a key, clear and
// restart the drawing, and handle that key as a command of its own.
enum class Then { Done, BeginAgainWithNextKey };

struct Command {
  Kind kind;
  uint8_t first, last;  // the codes this row answers (scan codes, or upper-cased characters)
  void (*effect)(Program& p, int n);  // n: 1 for the first code of the row, 2 for the next...
  void (*feedback)(Program& p);       // the line it rewrites, or nullptr
  Then then = Then::Done;
};

constexpr Command Ext(uint8_t first, uint8_t last, void (*effect)(Program&, int),
                      void (*feedback)(Program&)) {
  return {Kind::Extended, first, last, effect, feedback};
}
constexpr Command Ext(uint8_t scan_code, void (*effect)(Program&, int), void (*feedback)(Program&)) {
  return Ext(scan_code, scan_code, effect, feedback);
}
constexpr Command Chr(uint8_t code, void (*effect)(Program&, int), void (*feedback)(Program&),
                      Then then = Then::Done) {
  return {Kind::Char, code, code, effect, feedback, then};
}
constexpr auto kNothing = [](Program&, int) {};

using platform::CharCode;
using platform::ScanCode;

// Every key the program knows but the symmetry keys (kSymmetryModes). Extended keys by scan
// code; single characters in the order in which they are tried, the first match acting.
const Command kCommands[] = {
    Ext(ScanCode("Home"), [](Program& p, int) { StepTempo(p, +10); }, WriteTempoLine),
    Ext(ScanCode("End"), [](Program& p, int) { StepTempo(p, -10); }, WriteTempoLine),
    Ext(ScanCode("Right"), [](Program& p, int) { StepScale(p, +1); }, WriteScaleLine),
    Ext(ScanCode("Left"), [](Program& p, int) { StepScale(p, -1); }, WriteScaleLine),
    Ext(ScanCode("Up"), [](Program& p, int) { Step(p.state.Offset, +1, kMinOffset, kMaxOffset); },
        WriteOffsetLine),
    Ext(ScanCode("PgUp"),
        [](Program& p, int) { Step(p.state.Offset, +12, kMinOffset, kMaxOffset); },
        WriteOffsetLine),
    Ext(ScanCode("Down"),
        [](Program& p, int) { Step(p.state.Offset, -1, kMinOffset, kMaxOffset); },
        WriteOffsetLine),
    Ext(ScanCode("PgDn"),
        [](Program& p, int) { Step(p.state.Offset, -12, kMinOffset, kMaxOffset); },
        WriteOffsetLine),
    Ext(ScanCode("F1"), ScanCode("F10"), [](Program& p, int n) { ChooseGenerator(p, n); }, nullptr),
    Ext(ScanCode("Shift+F1"), ScanCode("Shift+F10"),
        [](Program& p, int n) { ChooseGenerator(p, n); }, nullptr),
    Ext(ScanCode("Ctrl+Up"), [](Program& p, int) { Step(p.state.CF, +1, kMinCf, kMaxCf); },
        WriteCfLine),
    Ext(ScanCode("Ctrl+Down"), [](Program& p, int) { Step(p.state.CF, -1, kMinCf, kMaxCf); },
        WriteCfLine),
    Ext(ScanCode("Ctrl+PgUp"), [](Program& p, int) { Step(p.state.CF, +10, kMinCf, kMaxCf); },
        WriteCfLine),
    Ext(ScanCode("Ctrl+PgDn"), [](Program& p, int) { Step(p.state.CF, -10, kMinCf, kMaxCf); },
        WriteCfLine),
    Ext(ScanCode("Ctrl+Home"), [](Program& p, int) { Step(p.state.CF, +100, kMinCf, kMaxCf); },
        WriteCfLine),
    Ext(ScanCode("Ctrl+End"), [](Program& p, int) { Step(p.state.CF, -100, kMinCf, kMaxCf); },
        WriteCfLine),
    Ext(ScanCode("Ctrl+5"), [](Program& p, int) { Toggle(p.state.TraceOn); }, nullptr),
    Ext(ScanCode("Ctrl+Left"), ScanCode("Ctrl+Right"), kNothing, nullptr),
    Ext(ScanCode("Ctrl+Ins"), ScanCode("Ctrl+Del"), kNothing, nullptr),

    Chr(CharCode("Esc"), [](Program& p, int) { Escape(p); }, WriteMidiMarkNow),
    Chr('Q', [](Program& p, int) { Quit(p); }, nullptr),
    Chr('M', [](Program& p, int) { Toggle(p.state.MusicOn); }, nullptr),
    Chr('N', [](Program& p, int) { SetStyle(p, " Normal", "mn"); }, WriteStyleLine),
    Chr('S', [](Program& p, int) { SetStyle(p, " Stacc ", "ms"); }, WriteStyleLine),
    Chr('L', [](Program& p, int) { SetStyle(p, " Legato", "ml"); }, WriteStyleLine),
    Chr(platform::kPanelKeyCode,
        [](Program& p, int) {
          Toggle(p.state.PanelHidden);
          Redraw(p);
        },
        nullptr),
    Chr('X', [](Program& p, int) { Toggle(p.state.XOn); }, WriteXMark),
    Chr('Y', [](Program& p, int) { Toggle(p.state.YOn); }, WriteYMark),
    Chr('R', [](Program& p, int) { ToggleRhythm(p); }, WriteMeterLine),
    Chr('T', [](Program& p, int) { ToggleTexture(p); }, WriteTextureLine),
    Chr('W', [](Program& p, int) { ToggleMidi(p); }, WriteMidiMarkNow),
    Chr(CharCode("Enter"), [](Program& p, int) { Redraw(p); }, nullptr),
    Chr('P', [](Program& p, int) { WaitPaused(p); }, nullptr),  // the key is dropped
    Chr('B', kNothing, WriteBeginMessage, Then::BeginAgainWithNextKey),
    Chr('I', [](Program& p, int) { Toggle(p.state.ImproviseOn); }, WriteModeLine),
    Chr(CharCode("Space"), [](Program& p, int) { NextDrawing(p); }, nullptr),
};

// A symmetry key: n is the Sym of its mode.
constexpr Command kChooseSymmetry = Chr(0, [](Program& p, int sym) { SetSym(p, sym); }, nullptr);

const Command* Lookup(KeyText key, int& n) {
  if (key.empty()) return nullptr;
  const Kind kind = key.is_extended() ? Kind::Extended : Kind::Char;
  uint8_t code = key.code();
  if (kind == Kind::Char && code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
  for (const Command& c : kCommands) {
    if (c.kind == kind && code >= c.first && code <= c.last) {
      n = code - c.first + 1;
      return &c;
    }
  }
  if (kind == Kind::Extended) return nullptr;
  for (const SymmetryMode& mode : kSymmetryModes) {
    if (static_cast<uint8_t>(mode.key) == code) {
      n = mode.sym;
      return &kChooseSymmetry;
    }
  }
  return nullptr;
}

}  // namespace

void HandleKey(Program& p, KeyText key) {
  // A chain of B keys is handled one after the other here, each as if it had been pressed right
  // after the restart that the previous one made.
  for (;;) {
    int n = 0;
    const Command* command = Lookup(key, n);
    if (command == nullptr) return;
    command->effect(p, n);
    if (command->feedback != nullptr) command->feedback(p);
    if (command->then == Then::Done) return;
    key = WaitPaused(p);
    Redraw(p);
  }
}

UpCalls CommandUpCalls() {
  UpCalls calls;
  calls.handle_key = HandleKey;
  calls.show_coordinates = WriteCoordinateLines;
  calls.recording_stopped = [](Program& p) { WriteMidiMark(p, false); };
  return calls;
}

}  // namespace qel
