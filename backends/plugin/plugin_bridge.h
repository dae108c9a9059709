// What the plugin's program thread and its host's audio thread share, without a lock: the sound at
// the program's 44100 Hz and the MIDI events timed on it, from the program to the host; keys (the
// host's parameters and transport) the other way; and how far the host has taken the sound, which
// holds the program a little ahead of it. And what the program shares with the plugin's UI, also
// without a lock: the screen it shows, and the keys typed into the UI.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "backends/common/spsc_ring.h"
#include "machine/key_text.h"
#include "machine/screen.h"

namespace qel::io {

// A MIDI message of up to three bytes at a sample of the program's sound timeline.
struct TimedMidi {
  int64_t sample = 0;
  uint8_t size = 0;
  uint8_t bytes[3] = {0, 0, 0};
};

// The journal of the session so far, asked for by the host's main thread (to keep the plugin's
// state) and written by the program's, which looks for the question at every read that comes to
// it and while it waits for the host. The audio thread has no part in it.
class JournalExchange {
 public:
  // The program's thread: someone waits for the journal; here it is.
  bool asked() const { return asked_.load(std::memory_order_acquire); }
  void Answer(std::string text);
  // The program's thread, at its end: this answer stands for every later question.
  void AnswerFinally(std::string text);
  // The host's main thread: the journal, or nullopt when the program does not answer within
  // timeout_ms.
  std::optional<std::string> Ask(int timeout_ms);

 private:
  std::atomic<bool> asked_{false};
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<std::string> answer_;
  bool final_ = false;
};

// The screen as the program last showed it, from the program's thread to the plugin's UI: three
// frames, so the program always has one to write, the UI one to read, and one waits between them.
// Neither side ever waits for the other.
class FrameExchange {
 public:
  struct Frame {
    int height = 0;  // 0: nothing shown yet
    // Colour indexes, rows top-down.
    std::array<uint8_t, Screen::kWidth * Screen::kMaxHeight> pixels{};
  };
  // The program's thread: the frame to write, then published.
  Frame& back() { return frames_[back_]; }
  void Publish() { back_ = middle_.exchange(uint8_t(back_ | kFresh)) & kIndex; }
  // The UI's thread: true when a frame newer than front() was taken into it.
  bool Take() {
    if (!(middle_.load(std::memory_order_relaxed) & kFresh)) return false;
    front_ = middle_.exchange(front_) & kIndex;
    return true;
  }
  const Frame& front() const { return frames_[front_]; }

 private:
  static constexpr uint8_t kIndex = 3, kFresh = 4;
  std::array<Frame, 3> frames_;
  uint8_t back_ = 0, front_ = 2;  // each side's own
  std::atomic<uint8_t> middle_{1};
};

// What the plugin's UI shares with whichever program runs (one at a time): the screen it shows,
// and the keys typed into the UI, which the program reads as it reads the parameters'.
struct PluginView {
  FrameExchange screen;
  SpscRing<KeyText, 256> keys;
};

struct PluginBridge {
  // About 1.5 s of sound: more than the largest host block at the lowest rate many times over.
  SpscRing<int16_t, 1 << 16> sound;
  SpscRing<TimedMidi, 4096> midi;
  SpscRing<KeyText, 256> keys;
  // The samples the host has taken from the sound ring (the host writes, the program reads).
  std::atomic<int64_t> taken_samples{0};
  // How far ahead of the host the program may fill the sound: the host sets it from its block size,
  // so parameters take effect soon while no block finds the ring short.
  std::atomic<int64_t> ahead_samples{4410};
  std::atomic<bool> stopping{false};   // the plugin goes: the program quits at its next read
  std::atomic<bool> ended{false};      // the program has ended: silence from now on, no underruns
  std::atomic<uint64_t> underruns{0};  // host blocks given silence because the program was behind
  // The host's transport as its last block had it: the tempo (0: none given) and whether it rolls.
  std::atomic<double> host_bpm{0};
  std::atomic<bool> host_rolling{false};
  std::atomic<bool> host_rolled{false};  // the transport has rolled since the plugin began
  JournalExchange journal;
  PluginView* view = nullptr;  // none without a UI's room (the tests' own programs)
};

}  // namespace qel::io
