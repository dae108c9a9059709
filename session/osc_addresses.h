// OSC in's address space: /qel/key NAME gives the key so named (as the key script names it), and
// /qel/ACTION [VALUE] the key of each action (program_actions.h) with that value. What a message
// asks is read here, apart from the library that received it.
#pragma once

#include <span>
#include <string_view>

#include "machine/key_text.h"

namespace qel::io {

inline constexpr std::string_view kOscPrefix = "/qel/";

// One argument of a message, as it came.
struct OscArgument {
  enum class Kind { kNumber, kText, kOther };
  Kind kind = Kind::kOther;
  double number = 0;      // an int or a float, either width
  std::string_view text;  // a string or a symbol
};

enum class OscRefusal {
  kNone,
  kUnknownAddress,  // no action of that name, or outside /qel/
  kBadArguments,    // a value no key of the action gives, wrong types, too many arguments
};

struct OscReading {
  KeyText key;  // empty: none, with a refusal, or a button's release (its value 0)
  OscRefusal refusal = OscRefusal::kNone;
};

OscReading ReadOscMessage(std::string_view path, std::span<const OscArgument> arguments);

}  // namespace qel::io
