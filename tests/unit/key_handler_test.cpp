/*
 * Hands HandleKey one key at a time and checks what it leaves behind: fields of ProgramState,
 * cells and pixels on the screen, and the music strings sent. KeyTest builds a program with its
 * panel drawn, and Press passes a key straight to the handler. Keys given to the KeyTest
 * constructor form a script instead, which the handler reads when it waits for a key itself, as
 * the pause keys do. No main loop runs here, so StopFlag, ContinueFlag and RestartFlag stay as the
 * handler set them.
 */
#include "commands/key_handler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/panel.h"
#include "machine/key_names.h"
#include "tests/support/files.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_program.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using io::KeyText;

KeyText Key(char c) { return KeyText::Char(uint8_t(c)); }
// Scan codes are numbers apart from character codes: extended 72 is Up, while character 72 is the
// letter H.
KeyText Ext(uint8_t scan_code) { return KeyText::Extended(scan_code); }

using io::ScanCode;
constexpr uint8_t kHome = ScanCode("Home"), kEnd = ScanCode("End"), kRight = ScanCode("Right"),
                  kLeft = ScanCode("Left"), kUp = ScanCode("Up"), kPgUp = ScanCode("PgUp"),
                  kDown = ScanCode("Down"), kPgDn = ScanCode("PgDn"), kCtrlUp = ScanCode("Ctrl+Up"),
                  kCtrlDown = ScanCode("Ctrl+Down"), kCtrlPgUp = ScanCode("Ctrl+PgUp"),
                  kCtrlPgDn = ScanCode("Ctrl+PgDn"), kCtrlHome = ScanCode("Ctrl+Home"),
                  kCtrlEnd = ScanCode("Ctrl+End"), kCtrl5 = ScanCode("Ctrl+5");

using test::Cells;

// A program as start-up leaves it, with its first drawing prepared; every music string sent is
// recorded.
struct KeyTest {
  // The mode is set before the panel is drawn in it, and the listener comes last, so music holds
  // only what is sent after that drawing. The listener keeps this object's address, so a KeyTest
  // must stay where it was built.
  explicit KeyTest(const std::string& keys = "") : t(keys) {
    Program& p = *t;
    ProgramState& s = p.state;
    p.screen().SetMode(io::ScreenMode::Vga640x480);
    s.Caption = "a = .5 b = -2.5";
    DrawPanel(p, s.Range);
    p.sys.music().SetListener([this](const std::string& line) { music.push_back(line); });
  }
  Program& p() { return *t; }
  ProgramState& s() { return t->state; }
  io::Screen& screen() { return t->screen(); }
  void Press(KeyText key) { HandleKey(*t, key); }

  test::TestProgram t;
  std::vector<std::string> music;
};

// One press on a fresh program; the member pointer lets a single loop set and read whichever field
// the case is about.
struct LimitCase {
  const char* name;
  int16_t ProgramState::*variable;
  int16_t start;
  KeyText key;
  int16_t expected;
  int row;
  std::string line;  // at column 65, followed by a cell written by the panel or nothing
  std::vector<std::string> music;
};

TEST(KeyHandler, AdjustmentsStopAtTheirLimits) {
  // Tempo moves by 10 within 40 to 250, so 245 goes to 250, not 255. Offset moves by 1 or 12
  // within -12 to 24, so PgDn takes -5 to -12, not -17. CF moves by 1, 10 or 100 within 1 to 1000.
  // Scale wraps round instead, from 21 to 1 and back. A press at a limit still writes its line,
  // and for the tempo still sends its string.
  const LimitCase cases[] = {
      {"tempo 250 + Home", &ProgramState::Tempo, 250, Ext(kHome), 250, 43, "Tempo =  250 ",
       {"T =250"}},
      {"tempo 245 + Home", &ProgramState::Tempo, 245, Ext(kHome), 250, 43, "Tempo =  250 ",
       {"T =250"}},
      {"tempo 120 + Home", &ProgramState::Tempo, 120, Ext(kHome), 130, 43, "Tempo =  130 ",
       {"T =130"}},
      {"tempo 45 + End", &ProgramState::Tempo, 45, Ext(kEnd), 40, 43, "Tempo =  40 ", {"T =40"}},
      {"tempo 40 + End", &ProgramState::Tempo, 40, Ext(kEnd), 40, 43, "Tempo =  40 ", {"T =40"}},
      {"offset 20 + PgUp", &ProgramState::Offset, 20, Ext(kPgUp), 24, 40, "offset =  24 ", {}},
      {"offset 0 + PgUp", &ProgramState::Offset, 0, Ext(kPgUp), 12, 40, "offset =  12 ", {}},
      {"offset -5 + PgDn", &ProgramState::Offset, -5, Ext(kPgDn), -12, 40, "offset = -12 ", {}},
      {"offset 24 + Up", &ProgramState::Offset, 24, Ext(kUp), 24, 40, "offset =  24 ", {}},
      {"offset 0 + Up", &ProgramState::Offset, 0, Ext(kUp), 1, 40, "offset =  1 ", {}},
      {"offset 0 + Down", &ProgramState::Offset, 0, Ext(kDown), -1, 40, "offset = -1 ", {}},
      {"offset -12 + Down", &ProgramState::Offset, -12, Ext(kDown), -12, 40, "offset = -12 ", {}},
      {"CF 995 + Ctrl+Home", &ProgramState::CF, 995, Ext(kCtrlHome), 1000, 51, "CF = 1000 ", {}},
      {"CF 1 + Ctrl+Home", &ProgramState::CF, 1, Ext(kCtrlHome), 101, 51, "CF = 101 ", {}},
      {"CF 50 + Ctrl+End", &ProgramState::CF, 50, Ext(kCtrlEnd), 1, 51, "CF = 1 ", {}},
      {"CF 1 + Ctrl+Down", &ProgramState::CF, 1, Ext(kCtrlDown), 1, 51, "CF = 1 ", {}},
      {"CF 1 + Ctrl+Up", &ProgramState::CF, 1, Ext(kCtrlUp), 2, 51, "CF = 2 ", {}},
      {"CF 1000 + Ctrl+Up", &ProgramState::CF, 1000, Ext(kCtrlUp), 1000, 51, "CF = 1000 ", {}},
      {"CF 995 + Ctrl+PgUp", &ProgramState::CF, 995, Ext(kCtrlPgUp), 1000, 51, "CF = 1000 ", {}},
      {"CF 15 + Ctrl+PgDn", &ProgramState::CF, 15, Ext(kCtrlPgDn), 5, 51, "CF = 5 ", {}},
      {"CF 5 + Ctrl+PgDn", &ProgramState::CF, 5, Ext(kCtrlPgDn), 1, 51, "CF = 1 ", {}},
      {"scale 21 + Right", &ProgramState::Scale, 21, Ext(kRight), 1, 44, "1 Major      ", {}},
      {"scale 1 + Left", &ProgramState::Scale, 1, Ext(kLeft), 21, 44, "21 13 #11     ", {}},
      {"scale 14 + Right", &ProgramState::Scale, 14, Ext(kRight), 15, 44, "15 HarmonicII", {}},
  };
  for (const LimitCase& c : cases) {
    KeyTest k;
    k.s().*c.variable = c.start;
    k.Press(c.key);
    EXPECT_EQ(k.s().*c.variable, c.expected) << c.name;
    EXPECT_EQ(Cells(k.screen(), c.row, 65, int(c.line.size())), c.line) << c.name;
    EXPECT_EQ(k.music, c.music) << c.name;
    // An adjustment acts on the drawing in progress: it asks for neither a stop nor a restart.
    EXPECT_EQ(k.s().RestartFlag + k.s().StopFlag, 0) << c.name;
  }
}

// One letter key, in either case: the state it changes and the line it writes.
struct LetterCase {
  char key;
  void (*check)(KeyTest& k);
};

TEST(KeyHandler, LettersInEitherCase) {
  // In a Cells text a tilde stands for a cell with nothing written, a space for a written blank: X
  // off leaves a space at column 75, while 72 to 74 show tildes. The style texts are padded to
  // seven characters, so each covers the one before it completely.
  const LetterCase cases[] = {
      {'q', [](KeyTest& k) {
         EXPECT_EQ(k.s().StopFlag, 1);
         EXPECT_EQ(k.s().ContinueFlag, 0);
       }},
      {'m', [](KeyTest& k) { EXPECT_EQ(k.s().MusicOn, 1); }},
      {'s', [](KeyTest& k) {
         EXPECT_EQ(k.s().StyleText, " Stacc ");
         EXPECT_EQ(Cells(k.screen(), 45, 65, 16), "Style =  Stacc ~");
         EXPECT_EQ(k.music, std::vector<std::string>{"ms"});
       }},
      {'l', [](KeyTest& k) {
         EXPECT_EQ(k.s().StyleText, " Legato");
         EXPECT_EQ(Cells(k.screen(), 45, 65, 16), "Style =  Legato~");
         EXPECT_EQ(k.music, std::vector<std::string>{"ml"});
       }},
      {'n', [](KeyTest& k) {
         EXPECT_EQ(k.s().StyleText, " Normal");
         EXPECT_EQ(Cells(k.screen(), 45, 65, 16), "Style =  Normal~");
         EXPECT_EQ(k.music, std::vector<std::string>{"mn"});
       }},
      {'x', [](KeyTest& k) {
         EXPECT_EQ(k.s().XOn, 0);
         EXPECT_EQ(Cells(k.screen(), 51, 65, 13), "CF = 1 ~~~ Y~");
       }},
      {'y', [](KeyTest& k) {
         EXPECT_EQ(k.s().YOn, 0);
         EXPECT_EQ(Cells(k.screen(), 51, 65, 13), "CF = 1 ~~~X ~");
       }},
      {'r', [](KeyTest& k) {
         EXPECT_EQ(k.s().Rhythm, 3);
         EXPECT_EQ(k.s().MeterText, "Triple");
         EXPECT_EQ(Cells(k.screen(), 46, 65, 15), "Meter = Triple~");
         EXPECT_EQ(k.music, std::vector<std::string>{"l24"});
       }},
      {'t', [](KeyTest& k) {
         EXPECT_EQ(k.s().TextureOn, 1);
         EXPECT_EQ(k.s().TextureText, "Yes");
         EXPECT_EQ(Cells(k.screen(), 47, 65, 14), "Texture = Yes~");
       }},
      {'i', [](KeyTest& k) {
         EXPECT_EQ(k.s().ImproviseOn, 1);
         EXPECT_EQ(Cells(k.screen(), 41, 65, 16), "Mode =   Improv~");
       }},
  };
  for (const LetterCase& c : cases) {
    for (const char key : {c.key, char(c.key - 'a' + 'A')}) {
      SCOPED_TRACE(std::string("key ") + key);
      // Each case of the letter gets a new program, since a second press on the same one would
      // switch a toggle back.
      KeyTest k;
      k.Press(Key(key));
      c.check(k);
    }
  }
}

// One program takes all the presses, so a key that disturbed another's setting would show in the
// checks at the end. Of the six letters only R sends music: l24 going to triple, l16 coming back.
TEST(KeyHandler, TogglesComeBack) {
  KeyTest k;
  for (const char key : {'M', 'X', 'Y', 'R', 'T', 'I'}) {
    k.Press(Key(key));
    k.Press(Key(key));
  }
  k.Press(Ext(kCtrl5));
  EXPECT_EQ(k.s().TraceOn, 1);
  k.Press(Ext(kCtrl5));
  EXPECT_EQ(k.s().TraceOn, 0);
  EXPECT_EQ(k.s().MusicOn, 0);
  EXPECT_EQ(k.s().XOn, 1);
  EXPECT_EQ(k.s().YOn, 1);
  EXPECT_EQ(k.s().Rhythm, 2);
  EXPECT_EQ(k.s().MeterText, "Double");
  EXPECT_EQ(k.s().TextureOn, 0);
  EXPECT_EQ(k.s().TextureText, "No ");
  EXPECT_EQ(k.s().ImproviseOn, 0);
  EXPECT_EQ(Cells(k.screen(), 51, 65, 13), "CF = 1 ~~~XY~");
  EXPECT_EQ(Cells(k.screen(), 46, 65, 15), "Meter = Double~");
  EXPECT_EQ(Cells(k.screen(), 47, 65, 14), "Texture = No ~");
  EXPECT_EQ(Cells(k.screen(), 41, 65, 16), "Mode =   Normal~");
  EXPECT_EQ(k.music, (std::vector<std::string>{"l24", "l16"}));
}

TEST(KeyHandler, XOffBlanksColumn75Only) {
  KeyTest k;
  k.s().CF = 7;  // the CF line on the screen still says 1: it must stay as it is
  k.Press(Key('X'));
  EXPECT_EQ(k.screen().CellCode(51, 75), ' ');
  EXPECT_EQ(k.screen().CellCode(51, 76), 'Y');
  // Had X rewritten the whole row, the 7 would now be on the screen.
  EXPECT_EQ(Cells(k.screen(), 51, 65, 7), "CF = 1 ");
  k.Press(Key('X'));
  EXPECT_EQ(k.screen().CellCode(51, 75), 'X');
}

TEST(KeyHandler, FeedbackIsWrittenWhileThePanelIsHidden) {
  KeyTest k;
  k.s().PanelHidden = 1;
  DrawPanel(k.p(), k.s().Range);
  ASSERT_EQ(Cells(k.screen(), 43, 65, 3), "~~~");
  k.screen().SetTextColour(14);
  k.Press(Ext(kHome));
  EXPECT_EQ(Cells(k.screen(), 43, 65, 12), "Tempo =  130");
  // In the current text colour.
  const io::Snapshot shot = k.screen().Capture();
  bool lit = false;
  for (int y = 42 * 8; y < 43 * 8; ++y)
    for (int x = 64 * 8; x < 65 * 8; ++x)
      if (const int c = shot.pixels[y * 640 + x]; c != 0) {
        EXPECT_EQ(c, 14);
        lit = true;
      }
  // Without this an all-black cell would pass, since the colour check skips pixels of value 0.
  EXPECT_TRUE(lit);
}

// A key of the key script's table, by name.
KeyText Named(std::string_view name) {
  for (const io::NamedKey& named : io::kNamedKeys)
    if (named.name == name) return named.key;
  ADD_FAILURE() << "no key " << name;
  return {};
}

// The keys that steer the flow of drawings: what each asks of the main loop.
TEST(KeyHandler, FlowKeysSetTheRequestFlags) {
  struct FlowCase {
    std::string key;
    int16_t generator;  // GeneratorNo afterwards (3 before)
    int16_t stop, go_on, restart;
  };
  // Space and Esc both stop the drawing, but only Space leaves ContinueFlag at 1. Enter asks for a
  // restart and leaves StopFlag at 0.
  std::vector<FlowCase> cases = {
      {"Space", 3, 1, 1, 0}, {"Enter", 3, 0, 1, 1}, {"Esc", 3, 1, 0, 0},
      {"Q", 3, 1, 0, 0},     {"q", 3, 1, 0, 0},
  };
  // Shift makes no difference to the generator chosen. F3 picks the one already set and must still
  // ask for a stop.
  for (int n = 1; n <= 10; ++n) {
    cases.push_back({"F" + std::to_string(n), int16_t(n), 1, 1, 0});
    cases.push_back({"Shift+F" + std::to_string(n), int16_t(n), 1, 1, 0});
  }
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.key);
    KeyTest k;
    k.s().GeneratorNo = 3;
    // A one-character name is the character itself, which keeps Q and q apart; longer names come
    // from the table.
    k.Press(c.key.size() == 1 ? Key(c.key[0]) : Named(c.key));
    EXPECT_EQ(k.s().GeneratorNo, c.generator);
    EXPECT_EQ(k.s().StopFlag, c.stop);
    EXPECT_EQ(k.s().ContinueFlag, c.go_on);
    EXPECT_EQ(k.s().RestartFlag, c.restart);
  }
}

TEST(KeyHandler, SymmetryKeysSetSymClearAndRestart) {
  const std::string keys = "1234567890!@#$%^&*()";
  // The digits give 1 to 9, and 0 gives 10. Their shifted characters on a US keyboard give ten
  // times as much, up to 100 for ')'. Only '!' differs, with 101, as 10 already belongs to the 0
  // key.
  const int16_t syms[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const char* shown[] = {" 1 ", " 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", " 10 ",
                         "< 1 >", "< 2 >", "< 3 >", "< 4 >", "< 5 >", "< 6 >", "< 7 >", "< 8 >",
                         "< 9 >", "< 10 >"};
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(std::string("key ") + keys[i]);
    KeyTest k;
    k.s().Sym = syms[i];  // the same value still clears and restarts
    k.screen().SetPixel(0, 0, 5);
    k.Press(Key(keys[i]));
    EXPECT_EQ(k.s().Sym, syms[i]);
    EXPECT_EQ(k.s().RestartFlag, 1);
    EXPECT_EQ(k.s().StopFlag, 0);
    EXPECT_EQ(k.screen().ReadPixel(0, 0), 0);
    EXPECT_EQ(Cells(k.screen(), 42, 74, int(std::string(shown[i]).size())), shown[i]);
  }
  KeyTest k;
  k.Press(Key('@'));
  EXPECT_EQ(k.s().Sym, 20);
  k.Press(Key('7'));
  EXPECT_EQ(k.s().Sym, 7);
  // The value starts at column 74. The blanks after the 7 reach column 79, where the longest text,
  // < 10 >, would end; column 80 stays unwritten.
  EXPECT_EQ(Cells(k.screen(), 42, 65, 16), "Sym =     7    ~");
}

TEST(KeyHandler, EnterRedraws) {
  KeyTest k;
  k.screen().SetPixel(1, 1, 5);
  k.s().Offset = 3;  // shown by the redraw
  k.Press(Key('\r'));
  EXPECT_EQ(k.screen().ReadPixel(1, 1), 0);
  EXPECT_EQ(Cells(k.screen(), 40, 65, 12), "offset =  3 ");
}

TEST(KeyHandler, Code178HidesAndShowsThePanel) {
  KeyTest k;
  k.Press(KeyText::Char(178));
  EXPECT_EQ(k.s().PanelHidden, 1);
  EXPECT_EQ(k.s().RestartFlag, 1);
  EXPECT_EQ(k.screen().Capture().pixels[502], 0);                 // no panel frame
  EXPECT_EQ(k.screen().Capture().pixels[240 * 640 + 250], 7);     // grey drawing area
  EXPECT_EQ(Cells(k.screen(), 7, 65, 5), "~~~~~");
  // Reset by hand, or the 1 left by the first press would hide whether the second one asks for a
  // restart.
  k.s().RestartFlag = 0;
  k.Press(KeyText::Char(178));
  EXPECT_EQ(k.s().PanelHidden, 0);
  EXPECT_EQ(k.s().RestartFlag, 1);
  EXPECT_EQ(k.screen().Capture().pixels[502], 9);
  EXPECT_EQ(k.screen().Capture().pixels[240 * 640 + 250], 0);
  EXPECT_EQ(Cells(k.screen(), 7, 65, 11), "Space: Next");
}

TEST(KeyHandler, EscClearsTheMidiMark) {
  KeyTest k;
  k.screen().Locate(56, 65);
  k.screen().Print("Midi", false);
  k.Press(Key(27));
  EXPECT_EQ(k.s().MidiOn, 0);
  EXPECT_EQ(Cells(k.screen(), 56, 65, 5), "    ~");
}

TEST(KeyHandler, KeysThatDoNothing) {
  // Codes 115 and 116 are Ctrl+Left and Ctrl+Right, 146 and 147 Ctrl+Ins and Ctrl+Del. A key
  // without a meaning must leave picture, text, flags and music as they were.
  for (const KeyText key : {Ext(115), Ext(116), Ext(146), Ext(147), Ext(99), Key('Z'), Key('z'),
                            Key('?'), KeyText::Char(200), KeyText::Char(0), KeyText()}) {
    KeyTest k;
    const io::Snapshot before = k.screen().Capture();
    k.Press(key);
    const io::Snapshot after = k.screen().Capture();
    EXPECT_EQ(after.pixels, before.pixels) << "code " << int(key.code());
    EXPECT_EQ(after.cells, before.cells) << "code " << int(key.code());
    EXPECT_EQ(k.s().StopFlag + k.s().RestartFlag + k.s().TraceOn, 0);
    EXPECT_EQ(k.s().ContinueFlag, 1);
    EXPECT_TRUE(k.music.empty());
  }
}

// P waits for a key and throws it away. Esc and M would both show if they were handled: Esc would
// clear ContinueFlag and M would switch the music on.
TEST(KeyHandler, PauseDropsTheKeyThatEndsIt) {
  KeyTest k("Esc");
  k.Press(Key('p'));
  EXPECT_EQ(k.s().ContinueFlag, 1);
  EXPECT_EQ(k.s().StopFlag, 0);
  EXPECT_TRUE(k.p().ReadKey().empty());  // the Esc was used up by the pause

  KeyTest m("M");
  m.Press(Key('P'));
  EXPECT_EQ(m.s().MusicOn, 0);
}


TEST(KeyHandler, PauseBeginShowsItsMessageThenRestartsAndHandlesTheKey) {
  const test::TempFolder folder;
  const fs::path dump = folder / "begin.txt";
  // During the wait the script first writes the screen's text to the file and only then supplies
  // Space, so the dump shows the screen as it stood while B was waiting.
  KeyTest k("text:" + dump.string() + " Space");
  k.screen().SetPixel(5, 5, 3);
  k.Press(Key('b'));
  // While it waited the message stood at row 15, column 15.
  EXPECT_EQ(test::DumpText(test::ReadFile(dump), 15, 15, 38),
            "Hit any key to start from the begining");
  // Then the screen was prepared again and Space ended the restarted drawing.
  EXPECT_EQ(Cells(k.screen(), 15, 15, 38), std::string(38, '~'));
  EXPECT_EQ(k.screen().ReadPixel(5, 5), 0);
  // Both requests stand together: B asks for the restart, and Space, handled after it, for the end
  // of that drawing.
  EXPECT_EQ(k.s().RestartFlag, 1);
  EXPECT_EQ(k.s().StopFlag, 1);
  EXPECT_EQ(k.s().ContinueFlag, 1);
}

// The key that ends the wait goes through the handler too, so a B ends one wait and begins the
// next. With "B B M" there are three waits, and the M that ends the last switches the music on.
// RestartFlag keeps its 1 from the B keys, after M as after Esc.
TEST(KeyHandler, AChainOfPauseBeginKeys) {
  KeyTest k("B B M");
  k.Press(Key('B'));
  EXPECT_EQ(k.s().MusicOn, 1);
  EXPECT_EQ(k.s().RestartFlag, 1);
  EXPECT_EQ(k.s().StopFlag, 0);
  EXPECT_EQ(Cells(k.screen(), 15, 15, 38), std::string(38, '~'));

  KeyTest e("B Esc");
  e.Press(Key('B'));
  EXPECT_EQ(e.s().ContinueFlag, 0);
  EXPECT_EQ(e.s().StopFlag, 1);
  EXPECT_EQ(e.s().RestartFlag, 1);
}


TEST(KeyHandler, WOpensAndClosesARecording) {
  const test::InTempFolder folder;  // recording writes into the working folder
  KeyTest k;
  k.s().CF = 7;
  k.Press(Key('w'));
  EXPECT_EQ(k.s().MidiOn, 1);
  EXPECT_EQ(k.s().MidiFileNo, 0);
  EXPECT_EQ(Cells(k.screen(), 56, 65, 5), "Midi~");
  k.Press(Key('W'));
  EXPECT_EQ(k.s().MidiOn, 0);
  EXPECT_EQ(Cells(k.screen(), 56, 65, 5), "    ~");
  // Read only after the second W has closed the file; before that, text could still sit in the
  // stream's buffer.
  const std::string file = test::ReadFile(folder / "TXT2MIDI.000");
  // The title: the whole caption field, then the compression factor as a number text.
  const std::string title = k.s().Caption.str() + "Compression Factor = 7";
  EXPECT_NE(file.find(title), std::string::npos) << file;
  EXPECT_NE(file.find("Major"), std::string::npos);

  // The next recording looks for a free name from the number kept.
  k.Press(Key('W'));
  // TXT2MIDI.000 is taken by now, so the number moves on to 1.
  EXPECT_EQ(k.s().MidiFileNo, 1);
  k.Press(Key(27));  // Esc closes it at once
  EXPECT_EQ(k.s().MidiOn, 0);
  EXPECT_FALSE(k.p().midi.file.is_open());
  EXPECT_FALSE(test::ReadFile(folder / "TXT2MIDI.001").empty());
}

}  // namespace
}  // namespace qel
