// The command line under fuzzing: only parsed, never run. The input holds the arguments after the
// program's name, one a line (a line end closes the last one; an argument can hold no line end,
// which a key script takes as a blank anyway). Each argument is read as a key script too. A bad
// command line must say what is wrong; every key a script names must read back as itself from the
// name the journal writes for it. A fault aborts, as a sanitizer's report does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/command_line.h"
#include "session/key_script.h"

namespace {

using qel::io::ScriptItem;

void Check(bool holds, const char* what, std::string_view about) {
  if (holds) return;
  std::fprintf(stderr, "command line fuzz: %s: '%.*s'\n", what, int(about.size()), about.data());
  std::abort();
}

void CheckKeysReadBack(const std::vector<ScriptItem>& items) {
  for (const ScriptItem& item : items) {
    if (item.kind != ScriptItem::Kind::Key) continue;
    const std::string token = qel::io::KeyToken(item.key);
    const std::optional<std::vector<ScriptItem>> again =
        qel::io::ParseKeyScript(token, nullptr);
    Check(again && again->size() == 1 && (*again)[0] == item, "a key does not read back as itself",
          token);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args = {"qel30g8"};
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    args.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());  // cut at a NUL, as argv is
  argv.push_back(nullptr);

  std::string error;
  const std::optional<qel::io::Options> options =
      qel::io::ParseCommandLine(int(args.size()), argv.data(), &error);
  if (options) CheckKeysReadBack(options->script);
  Check(options || !error.empty(), "a command line refused without a word", "");

  for (size_t i = 1; i < args.size(); ++i) {
    const std::optional<std::vector<ScriptItem>> script =
        qel::io::ParseKeyScript(argv[i], &error);
    if (script) CheckKeysReadBack(*script);
  }
  return 0;
}
