// Build-time tool: writes the manual page qel30g8.1, its options from the command line's own
// table, so the page and --help never disagree, and its generators from theirs.
//
//   make_man OUT.1
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/output_file.h"
#include "generators/generators.h"
#include "session/command_line.h"
#include "session/version.h"

namespace {

struct Entry {
  std::string_view term, text;
};

// "Ten": how many generators there are, as the description's first word for them.
std::string CountWord(int n) {
  constexpr std::array<std::string_view, 21> kWords = {
      "No",     "One",    "Two",      "Three",    "Four",    "Five",    "Six",
      "Seven",  "Eight",  "Nine",     "Ten",      "Eleven",  "Twelve",  "Thirteen",
      "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};
  return n >= 0 && n < int(kWords.size()) ? std::string(kWords[n]) : std::to_string(n);
}

std::string Description() {
  return "QEL30G8 turns chaotic maps into a picture and a melody at once. " +
         CountWord(qel::kGeneratorCount) + " generators (" + qel::GeneratorList(true) +
         ") draw random parameters and iterate their map; every point goes through a symmetry "
         "pipeline, is plotted on an emulated 640x480, 16-colour VGA screen and is turned into "
         "notes of one of 21 scales, played as a square wave whose pace sets the pace of the "
         "drawing. Everything is steered with the keyboard; the panel on the right lists the "
         "keys.\n"
         "With no arguments the program opens its window. Headless, it runs without a window or "
         "a sound device on a virtual clock, for files made from a key script.";
}

const std::string kGeneratorKeys = "the generator: " + qel::GeneratorList(false);

const std::array<Entry, 24> kProgramKeys = {{
    {"F1..F10", kGeneratorKeys},
    {"Space", "the next drawing, with new parameters"},
    {"Enter", "the same drawing again from its start"},
    {"Esc, Q", "end the drawings; one more key ends the program"},
    {"M", "music on and off"},
    {"W", "recording on and off: TXT2MIDI.nnn, with TXT2MIDI.nnn.mid beside it"},
    {"P", "pause until a key"},
    {"B", "pause, then begin the drawing anew with the next key"},
    {"R", "rhythm: the meter, single or double"},
    {"T", "texture on and off"},
    {"X, Y", "the voice of the x or the y coordinate on and off"},
    {"I", "improvise on and off"},
    {"N, S, L", "normal, staccato or legato notes"},
    {"Up, Down", "the pitch one step up or down"},
    {"PgUp, PgDn", "an octave up or down"},
    {"Home, End", "tempo 10 up or down"},
    {"Left, Right", "the previous or next of the 21 scales"},
    {"Ctrl+Up, Ctrl+Down", "the compression factor 1 up or down"},
    {"Ctrl+PgUp, Ctrl+PgDn", "the compression factor 10 up or down"},
    {"Ctrl+Home, Ctrl+End", "the compression factor 100 up or down"},
    {"Ctrl+5", "trace on and off"},
    {"Alt+keypad 1 7 8, F12", "hide or show the panel"},
    {"1..9, 0", "symmetry: the point turned around the centre, n-fold (0: ten-fold)"},
    {"! @ # $ % ^ & * ( )", "symmetry: mirrored, folded, shifted and scaled copies"},
}};

constexpr std::array<Entry, 9> kWindowKeys = {{
    {"F11, Alt+Enter", "full screen on and off"},
    {"Ctrl+F5", "screenshot: qel-shot-NNN.png"},
    {"Ctrl+F6", "sound capture on and off: qel-sound-NNN.wav and qel-sound-NNN.mid"},
    {"Ctrl+F7", "the session's journal so far: qel-session-NNN.txt"},
    {"Ctrl+F8", "the session so far rendered to qel-session-NNN.mp4 in the background"},
    {"Ctrl+F9", "mute on and off"},
    {"Ctrl+F10", "live MIDI out on and off"},
    {"Ctrl+F11",
     "opens the folder the files go to in the desktop's file manager (xdg-open); the title "
     "names that folder with each file saved"},
    {"Alt+keypad digits", "types that code page 437 code"},
}};

constexpr std::array<Entry, 6> kFiles = {{
    {"QELTITLE.EXE", "the title program, exactly 49718 bytes: the program runs in the folder "
                     "that holds it, and says \"File QELTITLE.EXE is missing!\" where there is "
                     "none. An installed program runs only the one in the folder it runs in "
                     "(below), never one that merely stands where it is started"},
    {"$XDG_DATA_HOME/qel30g8 (~/.local/share/qel30g8)",
     "where an installed program runs, wherever it is started: made on first start with the "
     "installed title program copied in, and named on standard error (--files-dir names "
     "another; --files-dir . the folder it is started in)"},
    {"TXT2MIDI.nnn, TXT2MIDI.nnn.mid",
     "a recording (W) in the text form of MIDI, and the Standard MIDI File made from it"},
    {"qel-shot-NNN.png", "a screenshot (Ctrl+F5), indexed"},
    {"qel-sound-NNN.wav, qel-sound-NNN.mid", "a sound capture (Ctrl+F6)"},
    {"qel-session-NNN.txt, qel-session-NNN.mp4",
     "a session's journal (Ctrl+F7) and its video (Ctrl+F8)"},
}};

constexpr std::array<Entry, 5> kExitStatuses = {{
    {"0", "a normal end, and after --help or --version"},
    {"1", "the title program is missing or corrupt, the folder to run in cannot be made, or the "
          "window cannot be opened"},
    {"2", "a bad option, or a journal that cannot be replayed"},
    {"3", "an output the run was asked for could not be written, the answer of --help or "
          "--version on standard output too"},
    {"128 + n", "the run was ended by signal n (SIGINT, SIGTERM, SIGHUP) after its end sequence"},
}};

constexpr std::array<Entry, 2> kEnvironment = {{
    {"XDG_DATA_HOME", "the per-user folder is qel30g8 in it, when it is an absolute path"},
    {"HOME", "otherwise, the per-user folder is .local/share/qel30g8 in it"},
}};

// Text as roff reads it: backslashes and hyphens escaped, no line taken for a request.
std::string Roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

std::string Paragraphs(std::string_view text) {
  std::string out;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    out += ".PP\n" + Roff(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

template <size_t N>
std::string List(std::string_view heading, const std::array<Entry, N>& entries) {
  std::string out = ".SH " + std::string(heading) + "\n";
  for (const Entry& entry : entries)
    out += ".TP\n.B " + Roff(entry.term) + "\n" + Roff(entry.text) + "\n";
  return out;
}

std::string Options() {
  std::string out = ".SH OPTIONS\n";
  for (const qel::platform::OptionDoc& option : qel::platform::OptionDocs()) {
    out += ".TP\n";
    if (!option.short_name.empty()) out += "\\fB" + Roff(option.short_name) + "\\fR, ";
    out += "\\fB" + Roff(option.name) + "\\fR";
    if (!option.value.empty()) out += " \\fI" + Roff(option.value) + "\\fR";
    out += "\n" + Roff(option.meaning) + "\n";
  }
  return out;
}

std::string Page() {
  std::string page = ".TH QEL30G8 1 \"\" \"qel30g8 " +
                     std::string(qel::platform::kProgramVersion) + "\" \"User Commands\"\n";
  page += ".SH NAME\nqel30g8 \\- The Zelvarine: chaotic maps drawn and played as a melody\n";
  page += ".SH SYNOPSIS\n.B qel30g8\n[\\fIoptions\\fR]\n";
  page += ".SH DESCRIPTION\n" + Paragraphs(Description());
  page += Options();
  page += ".SH KEY SCRIPTS\n" +
          Paragraphs("A key script (--keys) is a list of tokens separated by blanks: a printable "
                     "character stands for itself; the named keys are Space Enter Esc Up Down "
                     "Left Right Home End PgUp PgDn F1..F10 Shift+F1..Shift+F10 Ctrl+Up "
                     "Ctrl+Down Ctrl+PgUp Ctrl+PgDn Ctrl+Home Ctrl+End Ctrl+Left Ctrl+Right "
                     "Ctrl+Ins Ctrl+Del Ctrl+5; code:N is the character of code N, ext:N the "
                     "extended key of scan code N; wait:MS lets MS milliseconds pass; shot:FILE "
                     "and text:FILE write a PNG or a text dump at that moment.");
  page += List("KEYS", kProgramKeys);
  page += List("KEYS OF THE WINDOW", kWindowKeys);
  page += List("FILES", kFiles);
  page += List("ENVIRONMENT", kEnvironment);
  page += List("EXIT STATUS", kExitStatuses);
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_man OUT.1\n", stderr);
    return 1;
  }
  return qel::platform::WriteWholeFile(argv[1], "manual page", Page()) ? 0 : 1;
}
