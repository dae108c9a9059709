// The one interface between the program logic and the machine. The backend base
// (platform/shared/backend.h) implements what the backends share, each backend (SDL window or
// headless) the rest; the program logic reaches screen, keyboard, sound, clock and process start
// only through here.
#pragma once

#include <string>

#include "platform/key_text.h"
#include "platform/screen.h"
#include "platform/sound/music_player.h"

namespace qel::platform {

struct Date {
  int month = 1, day = 1, year = 2000;
};

class System {
 public:
  virtual ~System() = default;

  Screen& screen() { return screen_; }
  virtual MusicPlayer& music() = 0;

  // Non-waiting key read. Called once per generator pass: cheap when no key is waiting. After a
  // quit request it delivers Esc on every call.
  virtual KeyText ReadKey() = 0;
  // Polls until a key comes (pauses, the final wait). Headless with no script keys left: a quit
  // request, and Esc is returned.
  virtual KeyText WaitKey() = 0;

  // Time of day in seconds since midnight, to the hundredth.
  virtual double TimeOfDaySeconds() = 0;
  virtual Date Today() = 0;

  // Starts the title program (a path relative to the working folder, no shell) and waits for its
  // end. Returns false with a message in *error when it cannot be started.
  virtual bool RunTitleProgram(const std::string& path, std::string* error) = 0;

  // The end of the run: writes the requested screenshot, text dump, sound file and music log.
  virtual void Finish() = 0;

 private:
  Screen screen_;
};

}  // namespace qel::platform
