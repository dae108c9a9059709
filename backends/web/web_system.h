// The machine in a web page: the screen on a canvas, keys from the page, sound through Web Audio.
// Its clock is the run's own, as headless: a keyboard read takes one period, a sound its
// duration; pacing holds that clock to the page's real time, yielding to the browser while ahead.
// So a key script gives the same run here as headless, and the page keeps the window's pace.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "backends/common/backend.h"
#include "backends/common/virtual_read_clock.h"
#include "backends/web/page_keys.h"
#include "session/command_line.h"

namespace qel::io {

class WebSystem final : public Backend {
 public:
  // live: MIDI in (the page has no live out of the backend's: Web MIDI out is the page's own).
  WebSystem(const Options& options, std::optional<SessionJournal> replay, LiveLinks live);
  // The page then shows the run's last picture and offers its last files.
  ~WebSystem() override;

  // Runs once per generator pass: a comparison and a countdown when nothing falls due.
  KeyText ReadKeyDue() override {
    const bool replay_due = CountRead();
    clock_.Read();
    if (!replay_due && clock_.now_ns() < next_event_ns_ && --countdown_ > 0) return {};
    return Delivered(SlowRead(), false);
  }
  KeyText WaitKey() override;
  bool RunTitleProgram(const std::string& path, std::string* error) override;
  void Announce(const Announcement& announcement) override;

  // The text grid the screen shows now, one line per row.
  std::string ShownText();
  // The Scala scale the page's Tuning button wrote into folder, with the keyboard map chosen with
  // it if there is one: the notes sound in it from the next read on, or the page is told why not.
  void ChooseTuningIn(const std::string& folder);

 private:
  void PlaySound(std::span<const int16_t> samples, double duration_s) override;
  bool TakesSamples() const override { return true; }  // Web Audio plays them
  double NowSeconds() const override;
  int64_t ElapsedNs() const override { return clock_.now_ns(); }
  void OnQuitRequest() override;

  KeyText SlowRead();
  KeyText TakeKey();
  // The run's clock as the page's real time would have it.
  int64_t WallNs() const;
  // Sleeps while the run's clock is ahead of real time; a late clock is let go, not hurried.
  void Pace();
  // The time limit, the script, the page's keys and, once a browser frame, the screen.
  void Service();
  // Keys typed in the page go to the program, the page's own keys are taken here. during_read:
  // within a read that has not delivered its key yet (otherwise while a sound plays).
  void PollPageKeys(bool during_read);
  void TakeCapture(PageCapture capture, bool during_read);
  // Alt+F12 and Learn: MIDI learn armed, or if it was, off.
  void ToggleLearning();
  // Presents the screen and the title when the browser has begun a new frame; true when it did.
  bool PresentIfDue();
  // Tells the page the run's title when it has changed.
  void UpdateTitle();
  void Present(const uint8_t* pixels, int width, int height);
  void UpdateNextEvent();
  // Yields to the browser for about ms milliseconds.
  void Yield(double ms);
  // Waits on real time until done() holds, keeping the page alive.
  template <typename Done>
  void WaitUntil(Done done);

  VirtualReadClock clock_;
  const int64_t batch_;  // reads between two looks at the page
  int64_t next_event_ns_ = 0;
  int64_t countdown_ = 1;
  double base_ms_;         // page time at which the run's clock was 0
  double yielded_ms_ = 0;  // page time of the last yield to the browser
  bool muted_ = false;
  std::string message_;  // the last announcement, shown for a while
  double message_until_ms_ = 0;
  std::string title_;
  std::deque<KeyText> keys_;
  std::vector<uint8_t> presented_;
  std::vector<uint8_t> rgba_;
};

}  // namespace qel::io
