#include "commands/key_handler.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "machine/sound/music_string.h"
#include "music/midi_writer.h"
#include "program/number_text.h"
#include "program/program.h"
#include "session/program_actions.h"
#include "ui/panel.h"
#include "ui/status_lines.h"

namespace qel {

namespace {

using io::KeyText;
using io::ProgramAction;

constexpr int kMinOffset = -12, kMaxOffset = 24;
constexpr int kMinCf = 1, kMaxCf = 1000;

void Toggle(int16_t& flag) { flag = flag == 0 ? 1 : 0; }

// Steps first, then clamps: limits never wrap.
void Step(int16_t& value, int step, int low, int high) {
  value = static_cast<int16_t>(std::clamp(value + step, low, high));
}

// A tempo the music takes as it is (a followed clock's), within the program's range.
void SetTempo(Program& p, int tempo) {
  p.state.Tempo =
      static_cast<int16_t>(std::clamp(tempo, io::kMinProgramTempo, io::kMaxProgramTempo));
  p.sys.music().Play("T =" + std::to_string(p.state.Tempo));
}

void StepTempo(Program& p, int step) { SetTempo(p, p.state.Tempo + step); }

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

// What follows the effect and feedback of an action: nothing, or (B) wait for a key, clear and
// restart the drawing, and handle that key as a command of its own.
enum class Then { Done, BeginAgainWithNextKey };

// An action's effect on the program, given its key's value; then the line it rewrites.
struct Effect {
  ProgramAction action;
  void (*effect)(Program& p, int value);
  void (*feedback)(Program& p);  // or nullptr
  Then then = Then::Done;
};

constexpr auto kNothing = [](Program&, int) {};
using A = ProgramAction;

// By action, in the order of ProgramAction (session/program_actions.h, which gives the keys).
constexpr auto kEffects = std::to_array<Effect>({
    {A::kGenerator, ChooseGenerator, nullptr},
    {A::kNextDrawing, [](Program& p, int) { NextDrawing(p); }, nullptr},
    {A::kSameDrawing,
     [](Program& p, int) {
       ++p.sys.activity().drawing;
       Redraw(p);
     },
     nullptr},
    {A::kMusic, [](Program& p, int) { Toggle(p.state.MusicOn); }, nullptr},
    {A::kRecording, [](Program& p, int) { ToggleMidi(p); }, WriteMidiMarkNow},
    {A::kPause, [](Program& p, int) { WaitPaused(p); }, nullptr},  // the key is dropped
    {A::kPauseThenBegin, kNothing, WriteBeginMessage, Then::BeginAgainWithNextKey},
    {A::kEscape, [](Program& p, int) { Escape(p); }, WriteMidiMarkNow},
    {A::kQuit, [](Program& p, int) { Quit(p); }, nullptr},
    {A::kPanel,
     [](Program& p, int) {
       Toggle(p.state.PanelHidden);
       Redraw(p);
     },
     nullptr},
    {A::kPitch, [](Program& p, int step) { Step(p.state.Offset, step, kMinOffset, kMaxOffset); },
     WriteOffsetLine},
    {A::kScale, StepScale, WriteScaleLine},
    {A::kTempo, StepTempo, WriteTempoLine},
    {A::kRhythm, [](Program& p, int) { ToggleRhythm(p); }, WriteMeterLine},
    {A::kTexture, [](Program& p, int) { ToggleTexture(p); }, WriteTextureLine},
    {A::kXVoice, [](Program& p, int) { Toggle(p.state.XOn); }, WriteXMark},
    {A::kYVoice, [](Program& p, int) { Toggle(p.state.YOn); }, WriteYMark},
    {A::kImprovise, [](Program& p, int) { Toggle(p.state.ImproviseOn); }, WriteModeLine},
    {A::kNormalNotes, [](Program& p, int) { SetStyle(p, " Normal", "mn"); }, WriteStyleLine},
    {A::kStaccatoNotes, [](Program& p, int) { SetStyle(p, " Stacc ", "ms"); }, WriteStyleLine},
    {A::kLegatoNotes, [](Program& p, int) { SetStyle(p, " Legato", "ml"); }, WriteStyleLine},
    {A::kCompression, [](Program& p, int step) { Step(p.state.CF, step, kMinCf, kMaxCf); },
     WriteCfLine},
    {A::kTrace, [](Program& p, int) { Toggle(p.state.TraceOn); }, nullptr},
    {A::kSymmetry, SetSym, nullptr},
    {A::kSetTempo, SetTempo, WriteTempoLine},
    {A::kNothing, kNothing, nullptr},
});
static_assert(
    [] {
      for (size_t i = 0; i < kEffects.size(); ++i)
        if (size_t(kEffects[i].action) != i) return false;
      return kEffects.size() == io::kActionCount;
    }(),
    "an effect for every action, in the order of ProgramAction");

}  // namespace

void HandleKey(Program& p, KeyText key) {
  // A chain of B keys is handled one after the other here, each as if it had been pressed right
  // after the restart that the previous one made.
  for (;;) {
    const std::optional<io::KeyAction> asked = io::FindKeyAction(key);
    if (!asked) return;
    const Effect& action = kEffects[size_t(asked->row->action)];
    action.effect(p, asked->value);
    if (action.feedback != nullptr) action.feedback(p);
    if (action.then == Then::Done) return;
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
