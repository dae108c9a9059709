// The headless machine: a virtual clock that moves only by paced keyboard reads, waits for keys and
// sound, scripted keys, and files instead of a window and a sound device. The same options give the
// same run every time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/command_line.h"
#include "platform/headless/script_runner.h"
#include "platform/system.h"

namespace qel::platform {

class HeadlessSystem final : public System {
 public:
  static constexpr double kDefaultMaxSeconds = 60;

  explicit HeadlessSystem(const Options& options);
  ~HeadlessSystem() override;

  // Runs once per generator pass: one comparison when nothing falls due.
  KeyText ReadKey() override {
    // A read takes place no sooner than one period after the previous one.
    if (now_ns_ < last_read_ns_ + period_ns_) now_ns_ = last_read_ns_ + period_ns_;
    last_read_ns_ = now_ns_;
    if (now_ns_ < next_event_ns_) return {};
    return OnEvent();
  }
  KeyText WaitKey() override;
  double TimeOfDaySeconds() override;
  Date Today() override;
  bool RunTitleProgram(const std::string& path, std::string* error) override;
  void Finish() override;

  // The virtual clock: nanoseconds since the start of the run.
  int64_t now_ns() const { return now_ns_; }
  SoundOutput& sound_output();
  bool quit_requested() const { return quit_; }

 private:
  class Sound;
  KeyText OnEvent();
  void RequestQuit();

  Options options_;
  int64_t now_ns_ = 0;
  int64_t last_read_ns_;
  int64_t period_ns_;
  int64_t deadline_ns_;
  int64_t next_event_ns_;  // the earlier of the next script item and the deadline
  bool quit_ = false;
  bool finished_ = false;
  double start_seconds_;  // time of day at the start
  ScriptRunner script_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<MusicPlayer> player_;
};

}  // namespace qel::platform
