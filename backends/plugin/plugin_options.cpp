/*
 * Turns an environment variable into the plugin's options: the text is split into words much as a
 * shell does and parsed as a command line, with the defaults for a variable that is unset or
 * refused.
 */
#include "backends/plugin/plugin_options.h"

#include <cstdio>
#include <cstdlib>

namespace qel::io {

std::optional<std::vector<std::string>> SplitOptionWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      // An opening quote starts a word by itself, so a pair of quotes with nothing between them
      // gives an empty word. Quotes also join their neighbours: a"b c"d is the one word ab cd.
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quote != 0) return std::nullopt;
  if (in_word) words.push_back(std::move(word));
  return words;
}

Options PluginOptionsFromEnvironment() {
  const char* text = std::getenv(kPluginOptionsVariable);
  if (text == nullptr) return Options{};
  const std::optional<std::vector<std::string>> words = SplitOptionWords(text);
  std::string error = "a quote is not closed";
  if (words) {
    std::vector<const char*> argv{"qel30g8"};
    // The pointers borrow from words, which must stay unchanged until parsing is done.
    for (const std::string& word : *words) argv.push_back(word.c_str());
    if (std::optional<Options> options = ParseCommandLine(int(argv.size()), argv.data(), &error))
      return *options;
  }
  std::fprintf(stderr, "qel30g8 plugin: %s: %s; starting on the defaults\n", kPluginOptionsVariable,
               error.c_str());
  return Options{};
}

}  // namespace qel::io
