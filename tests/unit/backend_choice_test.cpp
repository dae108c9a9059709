// The backend and the native build a command line goes to, natively and in a page.
#include "session/backend_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::io {
namespace {

struct ChoiceCase {
  std::vector<const char*> args;  // after the program's name
  BackendKind native, page;
  NativeBuild build;
};

TEST(BackendChoice, EachCommandLineGoesToItsBackendAndBuild) {
  const std::vector<ChoiceCase> cases = {
      {{}, BackendKind::kWindow, BackendKind::kWeb, NativeBuild::kWhole},
      {{"--keys", "F3 Q"}, BackendKind::kWindow, BackendKind::kWeb, NativeBuild::kWhole},
      {{"--headless"}, BackendKind::kHeadless, BackendKind::kWeb, NativeBuild::kHeadless},
      {{"--headless", "--replay", "j.txt", "--wav", "s.wav"},
       BackendKind::kHeadless,
       BackendKind::kWeb,
       NativeBuild::kHeadless},
      // A video needs the video library, which only the whole build has.
      {{"--headless", "--video", "v.mp4"},
       BackendKind::kHeadless,
       BackendKind::kWeb,
       NativeBuild::kWhole},
      // OSC needs liblo, which only the whole build has.
      {{"--headless", "--osc-in", "9000"},
       BackendKind::kHeadless,
       BackendKind::kWeb,
       NativeBuild::kWhole},
      {{"--headless", "--osc-out", "127.0.0.1:9000"},
       BackendKind::kHeadless,
       BackendKind::kWeb,
       NativeBuild::kWhole},
      // Answers, not runs: they go where a bad command line goes.
      {{"--headless", "--help"}, BackendKind::kHeadless, BackendKind::kWeb, NativeBuild::kWhole},
      {{"--headless", "--version"}, BackendKind::kHeadless, BackendKind::kWeb, NativeBuild::kWhole},
  };
  for (const ChoiceCase& c : cases) {
    std::vector<const char*> argv = {"qel30g8"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* arg : c.args) line += std::string(arg) + " ";
    SCOPED_TRACE(line);
    std::string error;
    const std::optional<Options> options = ParseCommandLine(int(argv.size()), argv.data(), &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(ChooseBackend(*options, Host::kNative), c.native);
    EXPECT_EQ(ChooseBackend(*options, Host::kPage), c.page);
    EXPECT_EQ(ChooseNativeBuild(options), c.build);
  }
}

TEST(BackendChoice, ACommandLineThatDoesNotParseGoesToTheWholeBuild) {
  EXPECT_EQ(ChooseNativeBuild(std::nullopt), NativeBuild::kWhole);
}

}  // namespace
}  // namespace qel::io
