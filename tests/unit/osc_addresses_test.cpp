// OSC in's address space: each message to the key it stands for, or the reason it is ignored.
#include "session/osc_addresses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session/key_script.h"

namespace qel::io {
namespace {

OscArgument Number(double value) { return {OscArgument::Kind::kNumber, value}; }
// Takes only a view, so the text behind it has to outlive the call; huge below is a named string
// that lasts through the loop.
OscArgument Text(std::string_view text) { return {OscArgument::Kind::kText, 0, text}; }

TEST(OscAddresses, EachMessageGivesItsKeyOrIsRefused) {
  struct Case {
    std::string path;
    std::vector<OscArgument> arguments;
    std::string key;  // as the key script names it; empty: none
    // kNone does not promise a key: a button let go is accepted and still gives none.
    OscRefusal refusal;
  };
  const std::string huge(1000, 'A');
  // Numbers are rounded, so 2.6 selects F3 as 3 does. Values such as 1e300 and NaN must be refused
  // before they become an integer, since that conversion is undefined in C++. A text "3" does not
  // pass for a number, and a key message must hold exactly one key, which rules out "F3 F4" and
  // the script's wait. An address outside the known ones is refused as unknown even when its
  // argument would suit a known one, as with /other/generator.
  const std::vector<Case> cases = {
      {"/qel/key", {Text("F3")}, "F3", OscRefusal::kNone},
      {"/qel/key", {Text("tempo:140")}, "tempo:140", OscRefusal::kNone},
      {"/qel/key", {Text("Space")}, "Space", OscRefusal::kNone},
      {"/qel/key", {Text("F3 F4")}, "", OscRefusal::kBadArguments},
      {"/qel/key", {Text("wait:10")}, "", OscRefusal::kBadArguments},
      {"/qel/key", {Text(huge)}, "", OscRefusal::kBadArguments},
      {"/qel/key", {Number(3)}, "", OscRefusal::kBadArguments},
      {"/qel/key", {}, "", OscRefusal::kBadArguments},
      {"/qel/generator", {Number(3)}, "F3", OscRefusal::kNone},
      {"/qel/generator", {Number(2.6)}, "F3", OscRefusal::kNone},
      {"/qel/generator", {Number(11)}, "", OscRefusal::kBadArguments},
      {"/qel/generator", {}, "", OscRefusal::kBadArguments},
      {"/qel/generator", {Text("3")}, "", OscRefusal::kBadArguments},
      {"/qel/generator", {Number(1e300)}, "", OscRefusal::kBadArguments},
      {"/qel/generator", {Number(std::nan(""))}, "", OscRefusal::kBadArguments},
      {"/qel/generator", {Number(3), Number(4)}, "", OscRefusal::kBadArguments},
      {"/qel/scale", {Number(1)}, "Right", OscRefusal::kNone},
      {"/qel/scale", {Number(-1)}, "Left", OscRefusal::kNone},
      {"/qel/tempo", {Number(10)}, "Home", OscRefusal::kNone},
      {"/qel/tempo", {Number(7)}, "", OscRefusal::kBadArguments},
      {"/qel/set-tempo", {Number(140)}, "tempo:140", OscRefusal::kNone},
      {"/qel/set-tempo", {Number(251)}, "", OscRefusal::kBadArguments},
      {"/qel/symmetry", {Number(20)}, "@", OscRefusal::kNone},
      {"/qel/next-drawing", {}, "Space", OscRefusal::kNone},
      {"/qel/next-drawing", {Number(1)}, "Space", OscRefusal::kNone},
      {"/qel/next-drawing", {Number(0)}, "", OscRefusal::kNone},  // a button let go
      {"/qel/music", {Text("on")}, "", OscRefusal::kBadArguments},
      {"/qel/no-such", {}, "", OscRefusal::kUnknownAddress},
      {"/qel/", {}, "", OscRefusal::kUnknownAddress},
      {"/other/generator", {Number(3)}, "", OscRefusal::kUnknownAddress},
  };
  for (const Case& c : cases) {
    const OscReading reading = ReadOscMessage(c.path, c.arguments);
    // The key is compared by its script name, so a failure prints something readable; a reading
    // without a key is kept away from KeyToken.
    const std::string key = reading.key.empty() ? "" : KeyToken(reading.key);
    EXPECT_EQ(key, c.key) << c.path;
    EXPECT_EQ(reading.refusal, c.refusal) << c.path;
  }
}

}  // namespace
}  // namespace qel::io
