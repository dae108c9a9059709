// The plugin's UI: the emulated screen at the largest whole multiple that fits (sharp: each
// picture pixel a square of window pixels), made again when the program shows a new one, and the
// program's keys while it has the focus, into the program's next read as the parameters' keys.
#include <DistrhoUI.hpp>
#include <algorithm>
#include <vector>

#include "backends/plugin/plugin_access.h"
#include "backends/plugin/ui_keys.h"
#include "machine/screen.h"
#include "machine/vga_palette.h"

START_NAMESPACE_DISTRHO

namespace {

constexpr int kPictureWidth = qel::io::Screen::kWidth;
// The shortest picture: the 640x350 mode.
constexpr int kShortestPicture = 350;

qel::io::UiModifiers ModifiersOf(uint mod) {
  return {(mod & kModifierShift) != 0, (mod & kModifierControl) != 0, (mod & kModifierAlt) != 0};
}

class Qel30g8Ui final : public UI {
 public:
  Qel30g8Ui()
      : UI(DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT),
        instance_(qel::io::PluginInstanceOf(getPluginInstancePointer())) {
    setGeometryConstraints(kPictureWidth, kShortestPicture, false, false);
  }
  ~Qel30g8Ui() override {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
  }
  Qel30g8Ui(const Qel30g8Ui&) = delete;
  Qel30g8Ui& operator=(const Qel30g8Ui&) = delete;

 protected:
  void parameterChanged(uint32_t, float) override {}
  void stateChanged(const char*, const char*) override {}

  // The host calls it some 30 to 60 times a second.
  void uiIdle() override {
    if (!instance_.TakeScreen()) return;
    fresh_ = true;
    repaint();
  }

  void onDisplay() override {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const qel::io::FrameExchange::Frame& frame = instance_.screen();
    if (frame.height == 0) return;
    if (fresh_ || texture_ == 0) Upload(frame);
    const int width = int(getWidth()), height = int(getHeight());
    const int zoom = std::max(1, std::min(width / kPictureWidth, height / frame.height));
    const int x = (width - kPictureWidth * zoom) / 2, y = (height - frame.height * zoom) / 2;
    const int x2 = x + kPictureWidth * zoom, y2 = y + frame.height * zoom;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(x, y);
    glTexCoord2f(1, 0);
    glVertex2i(x2, y);
    glTexCoord2f(1, 1);
    glVertex2i(x2, y2);
    glTexCoord2f(0, 1);
    glVertex2i(x, y2);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
  }

  bool onKeyboard(const KeyboardEvent& event) override {
    if (!event.press) return false;
    const auto key = qel::io::TranslateUiKeyDown(event.key, ModifiersOf(event.mod));
    if (key) instance_.TypeKey(*key);  // a full buffer drops, as on a PC
    return key.has_value();
  }
  bool onCharacterInput(const CharacterInputEvent& event) override {
    const auto key =
        qel::io::TranslateUiCharacter(char32_t(event.character), ModifiersOf(event.mod));
    if (key) instance_.TypeKey(*key);
    return key.has_value();
  }

 private:
  void Upload(const qel::io::FrameExchange::Frame& frame) {
    fresh_ = false;
    const size_t count = size_t(kPictureWidth) * size_t(frame.height);
    rgb_.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
      const qel::io::Rgb colour = qel::io::kVgaPalette[frame.pixels[i] & 15];
      rgb_[i * 3] = colour.r;
      rgb_[i * 3 + 1] = colour.g;
      rgb_[i * 3 + 2] = colour.b;
    }
    if (texture_ == 0) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Nearest: a whole multiple of sharp squares, never a blur.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kPictureWidth, frame.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb_.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  qel::io::PluginInstance& instance_;
  GLuint texture_ = 0;
  bool fresh_ = true;         // a frame taken that the texture does not have yet
  std::vector<uint8_t> rgb_;  // the frame in the palette's colours
};

}  // namespace

UI* createUI() { return new Qel30g8Ui(); }

END_NAMESPACE_DISTRHO
