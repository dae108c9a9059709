// Build-time tool: writes the page's tables (qel_page_tables.js, a script the page loads before
// its own) from the program's, so the page's pad never disagrees with the program.
//
//   make_page_tables OUT.js
#include <cstdio>
#include <string>
#include <string_view>

#include "files/output_file.h"
#include "generators/generators.h"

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

// The name as the pad shows it: a soft hyphen where a narrow button may break it.
std::string PadLabel(const qel::GeneratorEntry& g) {
  std::string label(g.name);
  if (g.break_after > 0) label.insert(size_t(g.break_after), "\u00ad");
  return label;
}

std::string Tables() {
  std::string js =
      "// The page's tables, written by the build from the program's (tools/make_page_tables.cpp).\n"
      "'use strict';\n\n"
      "// The generators' names, in the order of their keys F1, F2, ...\n"
      "const kGenerators = [";
  for (const qel::GeneratorEntry& g : qel::kGenerators)
    js += (&g == qel::kGenerators.data() ? "" : ", ") + JsString(PadLabel(g));
  return js + "];\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_page_tables OUT.js\n", stderr);
    return 1;
  }
  return qel::platform::WriteWholeFile(argv[1], "page tables", Tables()) ? 0 : 1;
}
