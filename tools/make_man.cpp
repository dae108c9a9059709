// Build-time tool: writes the manual page qel30g8.1 from the program's own tables: the options and
// the window's keys as --help lists them, the program's keys from its action keys, the
// generators from theirs. So the page, --help, the panel and the page's pad never disagree.
//
//   make_man OUT.1
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/output_file.h"
#include "generators/generators.h"
#include "session/command_line.h"
#include "session/key_script.h"
#include "session/program_actions.h"
#include "session/version.h"
#include "session/window_keys.h"

namespace {

// Both members are views that own nothing. The tables below fill them from string literals, which
// live as long as the program, so a text built at run time must not be put here unless something
// else keeps it alive.
struct Entry {
  std::string_view term, text;
};

// "Ten": how many generators there are, as the description's first word for them.
std::string CountWord(int n) {
  // The index is the number itself, so "No" at 0 must stay first and the order must not change.
  constexpr std::array<std::string_view, 21> kWords = {
      "No",       "One",     "Two",     "Three",     "Four",     "Five",     "Six",
      "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",   "Thirteen",
      "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};
  // Numbers outside 0 to 20 come out as digits: 20 gives "Twenty", 21 gives "21".
  return n >= 0 && n < int(kWords.size()) ? std::string(kWords[n]) : std::to_string(n);
}

// Returns plain text, not roff: Page() passes it through Paragraphs(), where each newline starts a
// new paragraph and the escaping is done. Only the generators' count and list come from the
// program's tables; the other facts, such as the 21 scales, are written out and need changing by
// hand.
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

// The array size must match the rows: one row too many does not compile, one too few leaves an
// empty Entry that List() prints as a blank item.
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

// Written out by hand, so a change to the program's exit statuses has to be repeated here.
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
  // The first character counts as a line start, so callers may put the result at the beginning of
  // an output line.
  bool line_start = true;
  for (const char c : text) {
    // roff takes a line beginning with a dot or an apostrophe for a request and would drop it from
    // the text. The zero-width \& in front prevents that: ".x-y" becomes "\&.x\-y".
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A bare hyphen may be typeset as a typographic one, and an option copied from the page
      // would then not work.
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
  // With <=, an empty text still gives one empty paragraph, and so does a newline at the very end.
  // For "a\nb" start goes 0, 2, 4 and the loop ends, 4 being past the size of 3.
  for (size_t start = 0; start <= text.size();) {
    // The last piece has no newline, so find gives npos and min cuts it to the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    out += ".PP\n" + Roff(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

// .TP takes the one line after it as the item's tag, so the term must not contain a newline.
std::string Item(std::string_view term, std::string_view text) {
  return ".TP\n.B " + Roff(term) + "\n" + Roff(text) + "\n";
}

template <size_t N>
std::string List(std::string_view heading, const std::array<Entry, N>& entries) {
  std::string out = ".SH " + std::string(heading) + "\n";
  for (const Entry& entry : entries) out += Item(entry.term, entry.text);
  return out;
}

// The program's keys as the key script names them, with what they do: rows side by side that do
// the same as one item. The generator keys' text names the generators.
std::string ProgramKeys() {
  using qel::io::kActionKeys;
  std::string out = ".SH KEYS\n";
  for (size_t i = 0; i < kActionKeys.size(); ++i) {
    const qel::io::ActionKey& row = kActionKeys[i];
    if (row.help.empty()) continue;  // known, and let pass
    std::string keys(row.keys.names);
    // The inner loop moves the outer index, so joined rows are not listed again. Only neighbours
    // with equal help join: the same help further down starts a new item. The reference row stays
    // on the first of them, which supplies the text and the action.
    while (i + 1 < kActionKeys.size() && kActionKeys[i + 1].help == row.help)
      keys += ", " + std::string(kActionKeys[++i].keys.names);
    std::string text(row.help);
    if (row.action == qel::io::ProgramAction::kGenerator)
      text += ": " + qel::GeneratorList(false);
    out += Item(keys, text);
  }
  return out;
}

std::string WindowKeys() {
  std::string out = ".SH KEYS OF THE WINDOW\n";
  for (const qel::io::WindowKey& key : qel::io::kWindowKeys)
    out += Item(key.keys, key.does);
  return out;
}

std::string Options() {
  std::string out = ".SH OPTIONS\n";
  for (const qel::io::OptionDoc& option : qel::io::OptionDocs()) {
    out += ".TP\n";
    // Fonts change inline because the whole tag, bold names and italic value, must stay on the
    // single line after .TP.
    if (!option.short_name.empty()) out += "\\fB" + Roff(option.short_name) + "\\fR, ";
    out += "\\fB" + Roff(option.name) + "\\fR";
    if (!option.value.empty()) out += " \\fI" + Roff(option.value) + "\\fR";
    out += "\n" + Roff(option.meaning) + "\n";
  }
  return out;
}

std::string Page() {
  // The empty third field is the date, so the page does not depend on the day it is built.
  std::string page = ".TH QEL30G8 1 \"\" \"qel30g8 " +
                     std::string(qel::io::kProgramVersion) + "\" \"User Commands\"\n";
  // These literals are already roff and skip Roff(), hence the hand-escaped hyphen. The "name \-
  // summary" form is what whatis and apropos index.
  page += ".SH NAME\nqel30g8 \\- The Zelvarine: chaotic maps drawn and played as a melody\n";
  page += ".SH SYNOPSIS\n.B qel30g8\n[\\fIoptions\\fR]\n";
  page += ".SH DESCRIPTION\n" + Paragraphs(Description());
  page += Options();
  page += ".SH KEY SCRIPTS\n" +
          Paragraphs("A key script (--keys) is a list of tokens separated by blanks: a printable "
                     "character stands for itself; the named keys are " +
                     qel::io::KeyNamesText() +
                     "; code:N is the character of code N, ext:N the extended key of scan code "
                     "N; wait:MS lets MS milliseconds pass; shot:FILE and text:FILE write a PNG "
                     "or a text dump at that moment.");
  page += ProgramKeys();
  page += WindowKeys();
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
  // A failed write gives status 1, so a calling build can stop on it.
  return qel::io::WriteWholeFile(argv[1], "manual page", Page()) ? 0 : 1;
}
