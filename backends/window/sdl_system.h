// The window machine: the screen in a window, keys from the keyboard (and the key script, for
// demos), sound through the audio device, real time. Keyboard reads are paced and present the
// screen about 60 times a second.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/common/backend.h"
#include "backends/window/folder_opener.h"
#include "backends/window/key_translation.h"
#include "backends/window/read_pacer.h"
#include "backends/window/sdl_sound.h"
#include "backends/window/sdl_window.h"
#include "backends/window/session_render.h"
#include "session/command_line.h"
#include "session/tuning_choices.h"

namespace qel::io {

class SdlSystem final : public Backend {
 public:
  // SDL's video must be initialised and the window open.
  SdlSystem(const Options& options, std::optional<SessionJournal> replay, LiveLinks live,
            std::unique_ptr<SdlWindow> window);
  ~SdlSystem() override;
  SdlSystem(const SdlSystem&) = delete;
  SdlSystem& operator=(const SdlSystem&) = delete;

  // Runs once per generator pass: a countdown and a few tests when no key waits.
  KeyText ReadKeyDue() override {
    const bool replay_due = CountRead();
    if (--countdown_ > 0 && !attention_ && !replay_due && !ScriptDue() && !live_pending())
      return {};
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

  void PlaySound(std::span<const int16_t> samples, double duration_s) override;
  bool TakesSamples() const override { return true; }  // the sound device plays them
  double NowSeconds() const override;
  // With --clock the time of day counts from the end of the title program, as headless.
  int64_t ElapsedNs() const override {
    return Now() - (options().clock_seconds ? session_start_ns_ : 0);
  }
  int64_t HeardAtNs(int64_t onset_sample) const override;
  // Real time runs a little apart from the reads' own clock (pacing in batches, the sound device's
  // queue); the time of day follows the reads' clock and is set right only when it strays further
  // than this, so a journal needs a line for it rarely. A PC's clock ticked every 55 ms.
  int64_t ClockSlackNs() const override { return 50'000'000; }
  // Where the reads cannot keep their pace, or have none (--speed max, where a read counts the
  // shortest a journal can say, so that the reads' clock never runs ahead of real time), the time
  // of day falls behind steadily: set right at most this often, a week's journal stays within its
  // limit (some 11 MB of clock lines at the most).
  int64_t ClockFixSpacingNs() const override { return 2'000'000'000; }
  void OnQuitRequest() override;
  // A capture still running ends with the run, what is queued plays out, and a video being made
  // is waited for.
  void FinishCaptures() override;

  KeyText SlowRead();
  // The script's key that falls due first, or else the next typed key.
  KeyText TakeKey();
  // The key script's time counts from the end of the title program, as headless.
  int64_t ScriptNow() const { return Now() - session_start_ns_; }
  bool ScriptDue() const {
    return script_due_ns_ != ScriptRunner::kNever && ScriptNow() >= script_due_ns_;
  }
  int64_t Now() const;
  // Looks at the outside world: signals, the time limit, the script, and (once a frame) the
  // window's events and picture.
  void Service(int64_t now_ns);
  void PumpEvents();
  void Deliver(const KeyTranslator::Result& result);
  // Ctrl+F4 to Ctrl+F12 are the window's own: true when the key press was one of them.
  bool TakeCaptureKey(const SDL_KeyboardEvent& key);
  // Ctrl+F4: the notes sound in the next tuning from the next read on; the title says which.
  void NextTuning();
  // Ctrl+F11: the working folder, where the files go, in the desktop's file manager.
  void OpenFilesFolder();
  // An opener that failed says so, in the title and on standard error.
  void NoticeFailedOpeners();
  void ToggleSoundCapture();
  // Ctrl+F10: on to the port of the options (or the virtual port), or off.
  void ToggleLiveMidi();
  // A port that went away says so in the title.
  void NoticeLostMidiPort();
  void RenderSession();
  // The title, and in full screen the same words in the window itself.
  void UpdateTitle(int64_t now_ns);
  // A short word for the title and the window, not for standard error.
  void Tell(std::string brief);
  // Sleeps until until_ns in short steps, keeping the window alive.
  void SleepUntil(int64_t until_ns);
  void Idle(int64_t until_ns);

  std::unique_ptr<SdlWindow> window_;
  int64_t start_ns_;              // steady clock at the start
  int64_t session_start_ns_ = 0;  // the end of the title program
  ReadPacer pacer_;
  int64_t script_due_ns_;  // the key script's next item, on ScriptNow()
  SessionRender render_;
  bool reading_ = false;  // within a keyboard read that has not delivered its key yet
  int64_t countdown_ = 1;
  bool attention_ = false;  // a key waits, or a quit request came
  int64_t last_present_ns_ = -kFrame_ns;
  KeyTranslator translator_;
  std::deque<KeyText> keys_;
  std::unique_ptr<SdlSound> sound_;
  FolderOpener opener_;
  TuningStepper tuning_stepper_;
  std::filesystem::path home_;         // the user's home, which the title writes as ~
  std::vector<int16_t> grid_silence_;  // what puts a followed note on the leader's grid
  std::string capture_stem_;  // the sound capture's file name without its ending, while one runs
  std::string message_;       // the latest announcement, in brief
  int64_t message_until_ns_ = 0;
  std::string title_;   // what the window's title shows
  std::string status_;  // the same without the program's name
  // Until then the window's words may cover a corner of the picture where no bar holds them.
  int64_t cover_until_ns_ = 0;
};

}  // namespace qel::io
