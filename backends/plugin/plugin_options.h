// A plugin has no command line: its options come from the environment variable
// QEL30G8_PLUGIN_OPTIONS, written as on a shell's command line (blanks between options, quotes
// around a value with blanks: --keys 'M wait:500 Space'). Bad options are said on standard error
// and the plugin starts on the defaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/command_line.h"

namespace qel::io {

inline constexpr char kPluginOptionsVariable[] = "QEL30G8_PLUGIN_OPTIONS";

// The words of text as a shell splits them (single and double quotes, no escapes); nullopt when a
// quote is not closed.
std::optional<std::vector<std::string>> SplitOptionWords(std::string_view text);
// The options of the variable, or the defaults.
Options PluginOptionsFromEnvironment();

}  // namespace qel::io
