// The window machine: the screen in a window, keys from the keyboard (and the key script, for
// demos), sound through the audio device, real time. Keyboard reads are paced and present the
// screen about 60 times a second.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/command_line.h"
#include "platform/sdl/key_translation.h"
#include "platform/sdl/read_pacer.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/backend.h"

namespace qel::platform {

class SdlSystem final : public Backend {
 public:
  // SDL's video must be initialised and the window open.
  SdlSystem(const Options& options, std::unique_ptr<SdlWindow> window);
  ~SdlSystem() override;

  // Runs once per generator pass: a countdown and a test when no key waits.
  KeyText ReadKey() override {
    if (--countdown_ > 0 && !attention_) return {};
    return SlowRead();
  }
  KeyText WaitKey() override;
  bool RunTitleProgram(const std::string& path, std::string* error) override;
  void Announce(const Announcement& announcement) override;

 private:
  static constexpr int64_t kMessage_ns = 4'000'000'000;  // how long the title shows a message
  static constexpr int64_t kFrame_ns = 16'666'667;
  static constexpr int64_t kEmptyPoll_ns = 5'000'000;
  static constexpr size_t kMaxQueuedKeys = 32;

  void Play(std::span<const int16_t> samples, double duration_s) override;
  double NowSeconds() const override;
  int64_t ElapsedNs() const override { return Now(); }
  void OnQuitRequest() override;
  // A capture still running ends with the run, and what is queued plays out.
  void FinishSound() override;

  KeyText SlowRead();
  KeyText TakeKey();
  int64_t Now() const;
  // Looks at the outside world: signals, the time limit, the script, and (once a frame) the
  // window's events and picture.
  void Service(int64_t now_ns);
  void PumpEvents();
  void Deliver(const KeyTranslator::Result& result);
  // Ctrl+F5 and Ctrl+F6 are the window's own: true when the key press was one of them.
  bool TakeCaptureKey(const SDL_KeyboardEvent& key);
  void ToggleSoundCapture();
  void UpdateTitle(int64_t now_ns);
  // Sleeps until until_ns in short steps, keeping the window alive.
  void SleepUntil(int64_t until_ns);
  void Idle(int64_t until_ns);

  std::unique_ptr<SdlWindow> window_;
  int64_t start_ns_;  // steady clock at the start
  ReadPacer pacer_;
  int64_t countdown_ = 1;
  bool attention_ = false;  // a key waits, or a quit request came
  int64_t last_present_ns_ = -kFrame_ns;
  KeyTranslator translator_;
  std::deque<KeyText> keys_;
  std::unique_ptr<SdlSound> sound_;
  std::string capture_stem_;  // the sound capture's file name without its ending, while one runs
  std::string message_;       // the latest announcement, in brief
  int64_t message_until_ns_ = 0;
  std::string title_;  // what the window's title shows
};

}  // namespace qel::platform
