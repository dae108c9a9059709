// Build-time tool: writes the page's tables (qel_page_tables.js, a script the page loads before
// its own) from the program's: the pad's keys from the action keys, with the generators' and the
// symmetry modes' names. So the pad never disagrees with the program, its panel or its manual.
//
//   make_page_tables OUT.js
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "backends/web/page_keys.h"
#include "files/output_file.h"
#include "generators/generators.h"
#include "program/symmetry.h"
#include "session/program_actions.h"

namespace {

// A JavaScript string in single quotes, in ASCII: what is not printable ASCII as \uXXXX (the
// tables hold only characters of the Basic Multilingual Plane).
std::string JsString(std::string_view utf8) {
  std::string out = "'";
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : 3;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
      out += escaped;
    }
  }
  return out + "'";
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_page_tables: %s\n", message.c_str());
  std::exit(1);
}

// The generator's name as its button shows it: a soft hyphen where a narrow button may break it.
std::string GeneratorLabel(const qel::GeneratorEntry& g) {
  std::string label(g.name);
  if (g.break_after > 0) label.insert(size_t(g.break_after), "\u00ad");
  return label;
}

// A symmetry mode as the panel shows it, without its blanks: "<2>", "10".
std::string SymmetryLabel(int16_t sym) {
  std::string label;
  for (const char c : qel::FindSymmetry(sym)->panel_text)
    if (c != ' ') label += c;
  return label;
}

// One button: its label, the key it presses as the browser reports it, the key's name as the pad
// shows it and what it does.
std::string Button(std::string_view label, qel::io::KeyText key, std::string_view does) {
  const std::optional<qel::io::PadPress> press = qel::io::PadPressFor(key);
  if (!press) Fail("no press gives the key " + std::string(label));
  std::string js = "  { label: " + JsString(label) + ", key: " + JsString(press->key);
  if (press->code != press->key) js += ", code: " + JsString(press->code);
  return js + ", kbd: " + JsString(press->shown) + ", does: " + JsString(does) + " },\n";
}

// The buttons of a row: one, or one for each key of a run, named by what it chooses.
std::string Buttons(const qel::io::ActionKey& row) {
  using qel::io::ProgramAction;
  if (row.label != qel::io::kByName) return Button(row.label, row.keys.first, row.help);
  std::string js;
  for (int i = 0; i < row.keys.size(); ++i) {
    const int value = row.value + i;
    if (row.action == ProgramAction::kGenerator) {
      const qel::GeneratorEntry& g = qel::kGenerators[size_t(value - 1)];
      js += Button(GeneratorLabel(g), row.keys.at(i),
                   std::string(row.help) + " " + std::string(g.name));
    } else if (row.action == ProgramAction::kSymmetry) {
      js += Button(SymmetryLabel(int16_t(value)), row.keys.at(i), row.help);
    } else {
      Fail("a run named by its values must choose generators or symmetry modes");
    }
  }
  return js;
}

std::string Tables() {
  std::string js =
      "// The page's tables, written by the build from the program's "
      "(tools/make_page_tables.cpp).\n"
      "'use strict';\n\n"
      "// The pad's keys, one button each, in the order of the program's action keys.\n"
      "const kPadKeys = [\n";
  for (const qel::io::ActionKey& row : qel::io::kActionKeys)
    if (!row.label.empty()) js += Buttons(row);
  return js + "];\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_page_tables OUT.js\n", stderr);
    return 1;
  }
  return qel::io::WriteWholeFile(argv[1], "page tables", Tables()) ? 0 : 1;
}
