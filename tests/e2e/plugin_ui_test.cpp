// The plugin's UI in a real host: jalv's GTK front end shows it on a virtual display of the test's
// own, under a JACK server of its own. The UI shows the emulated screen sharp at the largest whole
// multiple of it that fits, pixel for pixel what a headless screenshot with the same clock shows
// in its panel; F3 typed into it reaches the program, whose panel then names the next generator as
// a headless run given F3 does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/screen_png.h"
#include "tests/support/jack_session.h"
#include "tests/support/run_program.h"
#include "tests/support/sanitizers.h"
#include "tests/support/virtual_display.h"

namespace qel::test {
namespace {

constexpr char kUri[] = "urn:qel30g8:instrument";
constexpr char kClock[] = "12:00:00.00";
// The panel strip, right of the drawing area and the black column 501.
constexpr int kPanelLeft = 502, kPanelRight = 639;

bool Installed(const char* tool) {
  return RunToEnd({"sh", "-c", std::string("command -v ") + tool}, ".").exit_status == 0;
}

// The first of the windows xdotool finds with these arguments, waiting for one to come.
std::string FindWindow(std::vector<std::string> search, const std::vector<std::string>& env) {
  search.insert(search.begin(), {"xdotool", "search", "--sync"});
  const RunResult found = RunToEnd(search, ".", env, 30);
  return found.out.substr(0, found.out.find('\n'));
}

// Whether the grab shows the shot's panel with each picture pixel a zoom x zoom square, the
// picture's top left at (left, top); says where it first differs.
bool ShowsThePanel(const WindowPixels& grab, const io::Snapshot& shot, int zoom, int left, int top,
                   std::string* where) {
  if (grab.width < left + shot.width * zoom || grab.height < top + shot.height * zoom) {
    *where = "the window is " + std::to_string(grab.width) + "x" + std::to_string(grab.height);
    return false;
  }
  for (int y = 0; y < shot.height; ++y) {
    for (int x = kPanelLeft; x <= kPanelRight; ++x) {
      const io::Rgb want = io::kVgaPalette[shot.pixels[size_t(y) * size_t(shot.width) + x] & 15];
      for (int dy = 0; dy < zoom; ++dy) {
        for (int dx = 0; dx < zoom; ++dx) {
          const io::Rgb got = grab.at(left + x * zoom + dx, top + y * zoom + dy);
          if (got.r == want.r && got.g == want.g && got.b == want.b) continue;
          *where = "picture pixel " + std::to_string(x) + "," + std::to_string(y);
          return false;
        }
      }
    }
  }
  return true;
}

class PluginUiInJalv : public JackServerTest {
 protected:
  PluginUiInJalv() : JackServerTest(256) {}
};

TEST_F(PluginUiInJalv, ShowsTheScreenSharpAtWholeMultiplesAndTakesTheProgramsKeys) {
  if (!Started()) return;
  if (!QEL_PLUGIN_UI_BUILT) GTEST_SKIP() << "the plugins' UI is not built";
  if (!Installed("jalv.gtk3") || !Installed("Xvfb") || !Installed("xdotool"))
    GTEST_SKIP() << "jalv, Xvfb or xdotool is not installed (scripts/setup test installs them)";
  if (UnderAddressSanitizer())
    GTEST_SKIP() << "a plugin built with the sanitizer loads only into a host built with it";
  WorkFolder folder;
  for (const auto& [keys, shot] :
       {std::pair{"wait:1000 Q", "start.png"}, std::pair{"wait:500 F3 wait:1000 Q", "f3.png"}}) {
    const RunResult run =
        folder.Run({"--headless", "--clock", kClock, "--keys", keys, "--screenshot", shot});
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  const std::optional<io::Snapshot> start = io::ReadPng((folder / "start.png").string());
  const std::optional<io::Snapshot> after_f3 = io::ReadPng((folder / "f3.png").string());
  ASSERT_TRUE(start && after_f3);
  ASSERT_EQ(start->height, 480);
  std::string where;
  ASSERT_FALSE(ShowsThePanel({640, 480, std::vector<io::Rgb>(640 * 480, io::Rgb{0, 0, 0})},
                             *after_f3, 1, 0, 0, &where))
      << "F3's panel is no other than the start's: the test would show nothing";

  VirtualDisplay display;
  ASSERT_TRUE(display.Start(&where, "1600x1200x24")) << where;
  std::vector<std::string> env = OwnEnvironment();
  env.push_back("DISPLAY=" + display.name());
  env.push_back("GDK_BACKEND=x11");
  env.push_back(std::string("LV2_PATH=") + QEL_LV2_DIR);
  env.push_back(std::string("QEL30G8_PLUGIN_OPTIONS=--clock ") + kClock);
  ChildProcess host;
  ASSERT_TRUE(host.Start({"jalv.gtk3", "-n", "qel-plugin-ui", kUri}, env, folder.path(),
                         folder / "jalv.out", folder / "jalv.err"));
  // The framework's window inside the host's, which holds it and is sized by the test.
  const std::string ui = FindWindow({"--class", "QEL30G8-QEL30G8"}, env);
  const std::string host_window = FindWindow({"--name", "^QEL30G8$"}, env);
  ASSERT_FALSE(ui.empty() || host_window.empty()) << folder.Read("jalv.err");

  struct Case {
    int width, height;  // the host's window
    int zoom, left, top;
  };
  const Case cases[] = {
      {640, 480, 1, 0, 0},              // the UI's own size
      {1400, 1000, 2, 60, 20},          // twice, in the middle
      {1919 - 640, 1199, 1, 319, 359},  // not quite twice as wide: once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_EQ(RunToEnd({"xdotool", "windowsize", host_window, std::to_string(c.width),
                        std::to_string(c.height)},
                       ".", env, 30)
                  .exit_status,
              0);
    EXPECT_TRUE(PollUntil(
        [&] {
          const std::optional<WindowPixels> grab = GrabWindow(display.name(), ui);
          return grab && ShowsThePanel(*grab, *start, c.zoom, c.left, c.top, &where);
        },
        20))
        << where;
  }
  ASSERT_EQ(RunToEnd({"xdotool", "key", "--window", ui, "F3"}, ".", env, 30).exit_status, 0);
  const Case& last = cases[std::size(cases) - 1];
  EXPECT_TRUE(PollUntil(
      [&] {
        const std::optional<WindowPixels> grab = GrabWindow(display.name(), ui);
        return grab && ShowsThePanel(*grab, *after_f3, last.zoom, last.left, last.top, &where);
      },
      20))
      << "the panel after F3: " << where;
}

}  // namespace
}  // namespace qel::test
