// The one interface between the program logic and the machine. The backend base
// (backends/common/backend.h) implements what the backends share, each backend (headless, window
// or web page) the rest; the program logic reaches screen, keyboard, sound, clock and process
// start only through here.
#pragma once

#include <cstdint>
#include <string>

#include "machine/announcement.h"
#include "machine/key_text.h"
#include "machine/screen.h"
#include "machine/sound/music_player.h"

namespace qel::io {

struct Date {
  int month = 1, day = 1, year = 2000;
};

// What the program is doing, for a window to show beside the screen. The program sets it where it
// changes; a backend only reads it.
struct Activity {
  std::string generator;   // the drawing's generator, without padding
  bool paused = false;     // P or B waits for a key
  bool recording = false;  // a recording file is open
  // The drawings begun so far: each new one (Space, F1..F10) and each start again
  // from the beginning (Enter); live out's clock starts afresh with it.
  int64_t drawing = 0;
};

class System {
 public:
  virtual ~System() = default;

  Screen& screen() { return screen_; }
  virtual MusicPlayer& music() = 0;

  // Non-waiting key read. Called once per generator pass: cheap when no key is waiting. After a
  // quit request it delivers Esc on every call. Inline, so that a generator's loop keeps its
  // values in registers across the reads the backend knows to bring nothing.
  KeyText ReadKey() {
    if (quiet_reads_left_ > 0) {
      --quiet_reads_left_;
      return {};
    }
    return ReadKeyDue();
  }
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
  // False when any output the run was asked for could not be written (each failure has said why
  // on standard error).
  virtual bool Finish() = 0;

  // An output the program writes by itself (a recording's .mid) could not be written, and said
  // why on standard error: the run's status tells it too.
  virtual void NoteOutputFailed() {}

  Activity& activity() { return activity_; }
  // A file the user keeps was begun or written (a recording and its .mid, a shot: or text: file,
  // a capture): said on standard error, and the window shows it for a few seconds.
  virtual void Announce(const Announcement& /*announcement*/) {}

 protected:
  // The read when something may be due.
  virtual KeyText ReadKeyDue() = 0;
  // The coming reads that deliver nothing and need nothing of the backend; a backend that sets it
  // accounts for the reads taken before it next looks at its clock.
  int64_t quiet_reads_left_ = 0;

 private:
  Screen screen_;
  Activity activity_;
};

}  // namespace qel::io
