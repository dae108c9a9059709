// Sends MIDI messages to a port at their times, from a thread of its own, so that a slow or lost
// port never holds up the program. It keeps track of what sounds, and every way it stops leaves
// no note on. A port that places messages at their times itself (JACK's) is handed each one its
// lead ahead, with its time.
#pragma once

#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "midi/tuned_pitch.h"

namespace qel::io {

// Controller 123 on channel 1: every note still sounding ends.
inline constexpr uint8_t kAllNotesOffMessage[] = {0xB0, 123, 0};
inline constexpr uint8_t kClockStop = 0xFC;  // MIDI clock's Stop

// Where the messages go (RtMidi, JACK, or a test's recorder). Used from the sender's thread only.
class MidiPort {
 public:
  virtual ~MidiPort() = default;
  // at_ns: when the message is due (on the steady clock). A port that sends at once is handed it
  // at that moment; one that places each message at its time is handed it up to lead_ns() ahead.
  virtual void Send(std::span<const uint8_t> message, int64_t at_ns) = 0;
  virtual int64_t lead_ns() const { return 0; }
  // False once the port has gone away (its client quit, its server stopped).
  virtual bool StillThere() = 0;
};

// How a note goes out, besides its times and key.
struct NoteStyle {
  uint8_t channel = 0;  // counted from 0
  uint8_t velocity = 100;
  bool from_start = false;  // the music begins from its start: the clock's Start, not Continue
  // A tuned note: its channel is set up for the form before its first tuned note (after the
  // program change), and the pitch message goes just before the note on.
  std::optional<TuningForm> tuning;
  TunedPitch pitch;
};

class TimedSender {
 public:
  // How often the thread asks whether the port is still there.
  static constexpr int64_t kPortCheck_ns = 250'000'000;
  // A silence this long after the last sound's end sends all notes off: the music stopped (M, a
  // drawing's end, a pause). Long enough that a program held up a moment on a busy machine (its
  // notes come up to 50 ms ahead) does not stop a follower's clock in the middle of the music.
  static constexpr int64_t kQuiet_ns = 150'000'000;
  // As long as the end of a run lets the sound still queued play out.
  static constexpr int64_t kDrain_ns = 500'000'000;
  // MIDI clock's pulses a quarter note.
  static constexpr int kPulsesPerQuarter = 24;

  // Starts the thread; the program change goes out just before the first note (a port just
  // connected may not take what comes at once), on each channel before its first. on_lost is
  // called once, from the thread, when the port has gone away. clock: MIDI clock too, while the
  // notes sound: Song Position Pointer 0 and Start with the first note and with a note from the
  // start, Continue with the first note after another silence, kPulsesPerQuarter pulses a quarter
  // note at the notes' tempo, each note on a pulse, and Stop with the silence.
  TimedSender(std::unique_ptr<MidiPort> port, uint8_t program, std::function<void()> on_lost,
              bool clock = false);
  // What falls due within kDrain_ns still goes out; then note offs for what sounds and all notes
  // off, and the thread ends.
  ~TimedSender();
  TimedSender(const TimedSender&) = delete;
  TimedSender& operator=(const TimedSender&) = delete;

  // Times are on the steady clock (SteadyNowNs); see LiveOut.
  // quarters_per_minute: the music's tempo at the note, which the clock follows.
  void Note(int64_t on_ns, int64_t off_ns, int64_t end_ns, uint8_t key,
            int quarters_per_minute = 120, NoteStyle style = {});
  void SilenceAt(int64_t at_ns);
  void SilenceNow();
  // The port went away: nothing more is sent.
  bool lost() const;

 private:
  enum class Kind : uint8_t { kOn, kOff, kSilence };
  struct Event {
    int64_t at_ns;
    Kind kind;
    uint8_t key;
    int tempo = 0;  // a note on's: quarter notes per minute
    NoteStyle style = {};
  };

  void Insert(Event event);  // in time order; called with mutex_ held
  void Run();
  void Send(const Event& event);  // the thread's own: the port and what sounds
  void SendSilence(int64_t at_ns);
  // The clock's part: at a note on (at_ns, its time), and a pulse when due.
  void ClockAtNote(int64_t at_ns, int tempo, bool from_start);
  void SendPulse();
  bool PulseBefore(const Event& event) const;

  std::unique_ptr<MidiPort> port_;
  const int64_t lead_ns_;  // the port's: how long before its time each message is handed over
  std::function<void()> on_lost_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Event> events_;         // in time order
  int64_t quiet_at_ns_ = INT64_MAX;  // all notes off when nothing comes before this
  bool stop_ = false;
  int64_t stop_at_ns_ = INT64_MAX;  // once stopping: events due after this are dropped
  bool lost_ = false;
  // The thread's own.
  static constexpr int kChannels = 16;
  std::bitset<kChannels * 128> sounding_;  // a channel's 128 keys after the one before's
  std::bitset<kChannels> channels_used_;   // each has its program change, and all notes off
  std::bitset<kChannels> channels_tuned_;  // each has its tuning's setup (a bend range, say)
  uint8_t program_;
  bool any_since_silence_ = true;  // a note sent since the last all notes off (or none yet)
  const bool clock_;
  bool clock_running_ = false;  // Start or Continue sent, Stop not yet
  bool clock_begun_ = false;    // Start sent once: a silence's end continues from there
  // The pulses since the latest note are counted from it, so that they keep in step with it.
  int64_t pulse_anchor_ns_ = 0;
  int64_t pulses_since_anchor_ = 0;
  double pulse_ns_ = 0;
  int64_t last_pulse_ns_ = 0;
  int64_t next_pulse_ns_ = INT64_MAX;  // INT64_MAX while the clock is stopped
  std::thread thread_;
};

}  // namespace qel::io
