// What the three backends (headless, window, web) share, between System and them: the options,
// the key script, the music player, the date and the time of day, the session's journal and its
// replay, the end of the run and the quit request. A backend adds only what differs: its clock,
// its keyboard, where the sound goes, and how the title program runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "backends/common/live_out.h"
#include "backends/common/midi_input.h"
#include "backends/common/osc_link.h"
#include "backends/common/script_runner.h"
#include "backends/common/virtual_read_clock.h"
#include "machine/sound/music_player.h"
#include "machine/system.h"
#include "session/command_line.h"
#include "session/session_journal.h"

namespace qel::io {

// The backend is the player's sound output: PlaySound, TakesSamples and NowSeconds are its own
// (virtual time headless, the audio device in the window).
class Backend : public System, protected SoundOutput {
 public:
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  MusicPlayer& music() final { return player_; }
  double TimeOfDaySeconds() final;
  Date Today() final;
  // Once: the backend's own end of the sound, then the requested screenshot, text dump, sound
  // file and music log. False when any output of the run could not be written.
  bool Finish() final;
  // Says the whole paths on standard error; the window also shows the brief form.
  void Announce(const Announcement& announcement) override;

  // An output the user asked for (a capture in the window, a recording's .mid) could not be
  // written: the run's end says so in its status.
  void NoteOutputFailed() final { written_ = false; }

  bool quit_requested() const { return quit_; }
  // The journal of the session so far.
  SessionJournal Journal() const;
  // A screenshot taken now (Ctrl+F5 in the window): a replay takes it at the same point, after
  // the same reads and sounds. during_read: within a read that has not delivered its key yet
  // (otherwise while a sound plays).
  void JournalScreenshot(bool during_read);
  // The notes sound in tuning (nullopt: untuned) from the next keyboard read on, where the journal
  // notes it, and the user is told; not in a replay, whose tuning changes are its journal's.
  void ChooseTuning(std::optional<Tuning> tuning);
  // The name of the tuning the notes sound in now; empty: none.
  std::string_view tuning_name() const { return tuning_ ? std::string_view(tuning_->name) : ""; }
  // Saves what the screen shows under the next free numbered name and says so; a screenshot that
  // could not be saved (said on standard error) counts in the run's status.
  void SaveNumberedScreenshot();
  // The same for the journal of the session so far (qel-session-NNN.txt).
  void SaveNumberedJournal();

 protected:
  // default_max_seconds: the time limit when the options give none (nullopt: no limit). live: where
  // the notes go live as they are heard, and MIDI in (nullptr: none). unpaced_read_ns: what a read
  // at --speed max takes on the reads' own clock. quit_signals: the process's quit signals end the
  // run (a plugin leaves them to its host).
  Backend(const Options& options, std::optional<SessionJournal> replay,
          std::optional<double> default_max_seconds, LiveLinks live = {},
          int64_t unpaced_read_ns = VirtualReadClock::kUnpacedReadStep_ns,
          bool quit_signals = true);

  const Options& options() const { return options_; }
  ScriptRunner& script() { return script_; }
  // When the run ends as Esc would end it, on the backend's clock; ScriptRunner::kNever for none.
  int64_t deadline_ns() const { return deadline_ns_; }

  // From now on every keyboard read delivers Esc.
  void RequestQuit();
  // Requests the quit when the time limit is reached or a quit signal came (SIGINT, SIGTERM,
  // SIGHUP); each backend calls it often enough for a signal to end the run promptly.
  void QuitWhenDue(int64_t now_ns);

  // Every keyboard read is counted here (a wait for a key is one read, however long it lasts).
  // True when a replay has something for this read, so the backend's cheap path must not skip it.
  bool CountRead() {
    read_clock_.Read();
    return NextRead();
  }
  // Lets the next count reads deliver nothing without coming to the backend (never as far as a
  // read a replay has something for). Every other call settles the ones taken first.
  void GrantQuietReads(int64_t count) {
    if (replay_due_read_ != INT64_MAX) count = std::min(count, replay_due_read_ - reads_ - 1);
    quiet_reads_granted_ = quiet_reads_left_ = std::max<int64_t>(count, 0);
  }
  // The quiet reads taken since the grant, not yet counted.
  int64_t quiet_reads_taken() const { return quiet_reads_granted_ - quiet_reads_left_; }
  // Counts them as the reads they were, and ends the grant.
  void SettleQuietReads() {
    if (quiet_reads_granted_ == 0) return;
    const int64_t taken = quiet_reads_taken();
    quiet_reads_granted_ = quiet_reads_left_ = 0;
    if (taken == 0) return;
    read_clock_.Read(taken);
    reads_ += taken;
    sounds_since_read_ = 0;
    OnQuietReads(taken);
  }
  // The keyboard reads so far, counted as above.
  int64_t reads() const { return reads_; }
  // A wait for a key begins: one read, and how long it lasts goes into the journal.
  void BeginWait();
  // In a replay: how long the session's wait at this read lasted, for the backend to let pass;
  // never beyond the time limit.
  int64_t ReplayWaitNs();
  // What the read delivers, given the backend's own key (empty: none): journaled, and in a replay
  // the journal's key instead; Esc after a quit request. waiting: a wait for a key, which the
  // session always left with one.
  KeyText Delivered(KeyText key, bool waiting);
  bool replaying() const { return replay_ != nullptr; }
  // A replay that goes on live where its journal ends (a plugin's reopened state): true at the
  // read past the journal's last one, or at a wait the session was still in when it was kept,
  // unless the session was ended there.
  bool ReplayOverHere(bool waiting) const;
  // From this read on the keys are the backend's own; the journal goes on from the replay's.
  void EndReplay() {
    replay_ = nullptr;
    replay_due_read_ = INT64_MAX;
  }
  LiveOut* live_out() const { return live_out_.get(); }
  OscOut* osc_out() const { return osc_out_.get(); }
  MidiInput* midi_in() const { return midi_in_.get(); }
  // Looks at MIDI in and the leader, and says what they have to say; nothing in a replay, whose
  // keys come from its journal. Keys wait for a read to take them, so it may be called anywhere.
  void PollMidi();
  // MIDI in on and off (Ctrl+F12 in the window): the options' port, or the virtual one.
  void ToggleMidiIn();
  // MIDI learn armed, MIDI in opened first when it is off; armed already, learning ends.
  void ToggleMidiLearn();
  // Says what MIDI in has to say (learning's words come as keys are offered to it).
  void TellMidiNews();
  // The next key from MIDI in (after a poll) or else OSC in; empty for none.
  KeyText LiveKey() {
    if (replay_) return {};
    KeyText key;
    if (midi_in_) {
      PollMidi();
      key = midi_in_->TakeKey();
    }
    if (key.empty() && osc_in_) key = osc_in_->TakeKey();
    return key;
  }
  // The leader the music follows, for its grid; nullptr when none (and in a replay).
  const Leader* followed_leader() const {
    return midi_in_ && !replay_ ? midi_in_->leader() : nullptr;
  }
  // A read must come to LiveKey: something came in, or a key from it waits.
  bool live_pending() const {
    return !replay_ && ((midi_in_ && midi_in_->pending()) || (osc_in_ && osc_in_->pending()));
  }
  // Keys may come from MIDI in or OSC in.
  bool live_in() const { return midi_in_ || osc_in_; }
  // How far a replay has come, 0 to 1.
  double ReplayShare() const;

 private:
  // Nanoseconds since the start of the run on the backend's clock.
  virtual int64_t ElapsedNs() const = 0;
  // When a sound that begins at onset_sample on the sound timeline, and is being played now, is
  // heard, on the steady clock (SteadyNowNs), for live out; a backend without live out (the page)
  // keeps this.
  virtual int64_t HeardAtNs(int64_t onset_sample) const;
  // How far the time of day may stray from the reads' own clock before the journal notes where it
  // is: 0 for a backend whose clock is that clock.
  virtual int64_t ClockSlackNs() const { return 0; }
  // How long after it was set right the time of day is left to stray, on the backend's clock:
  // with the slack, what bounds the journal's clock lines where the reads do not keep their pace.
  virtual int64_t ClockFixSpacingNs() const { return 0; }
  // The backend's own clock moves on by count reads taken quietly.
  virtual void OnQuietReads(int64_t /*count*/) {}
  // The backend's answer to a quit request, so its next read comes to Esc at once.
  virtual void OnQuitRequest() = 0;
  // What the backend's own sound and captures must finish before the run's files are written.
  virtual void FinishCaptures() {}
  // Where the player's sounds go: the backend's own, after the journal has counted them.
  virtual void PlaySound(std::span<const int16_t> samples, double duration_s) = 0;
  void Play(std::span<const int16_t> samples, double duration_s) final;
  void TakeReplayShots(bool at_read);
  void SendLive(int64_t onset_sample, int64_t sound_samples, int64_t total_samples, double freq_hz);
  bool NextRead() {
    sounds_since_read_ = 0;
    return ++reads_ >= replay_due_read_ || chosen_tuning_;
  }
  // A tuning chosen, or the replay's change at this read: the notes sound in it from here.
  void RetuneAtRead();
  void Retune(std::optional<Tuning> tuning);

  const Options options_;
  const std::optional<SessionJournal> replay_journal_;  // --replay, read and checked
  const int64_t start_ns_;                              // time of day at the start
  const int64_t deadline_ns_;
  KeyText ReplayKey(bool waiting);
  void NextReplayRead();

  ScriptRunner script_;
  MusicPlayer player_;
  bool quit_ = false;
  bool finished_ = false;
  bool written_ = true;  // every output so far
  int64_t reads_ = 0;
  int64_t quiet_reads_granted_ = 0;  // the grant the reads left count down from
  SessionJournal journal_;
  const SessionJournal* replay_ = nullptr;  // the journal in a replay
  int64_t replay_due_read_ = INT64_MAX;     // the next read a replay has something for
  size_t replay_key_ = 0, replay_clock_ = 0, replay_date_ = 0, replay_shot_ = 0, replay_retune_ = 0;
  std::optional<Tuning> tuning_;  // the notes' tuning now
  // A tuning chosen since the last read (holding nullopt: none).
  std::optional<std::optional<Tuning>> chosen_tuning_;
  bool tuned_live_ = false;  // live out has carried exact pitches
  int64_t sounds_since_read_ = 0;
  int64_t wait_start_ns_ = 0;
  size_t replay_wait_ = 0;
  std::shared_ptr<LiveOut> live_out_;
  std::shared_ptr<MidiInput> midi_in_;
  std::shared_ptr<OscIn> osc_in_;
  std::shared_ptr<OscOut> osc_out_;
  bool leader_rolled_ = false;      // the leader followed rolled at the last poll
  int64_t live_grid_shift_ns_ = 0;  // how far the last live note was moved onto the leader's grid
  // A live note is handed over at least this long before it is due.
  static constexpr int64_t kLiveMargin_ns = 1'000'000;
  int64_t live_end_ns_ = 0;     // when the last sound given to live out ends, on the steady clock
  int64_t live_drawing_ = 0;    // the drawing of the last note given to live out
  bool waiting_ = false;        // within a wait for a key
  int64_t replay_wait_ns_ = 0;  // what the backend lets pass of this read's wait
  // The reads' own clock: the time of day follows it, in the session and in its replay.
  VirtualReadClock read_clock_;
  int64_t wait_start_read_clock_ns_ = 0;
  int64_t clock_offset_ns_ = 0;  // the time of day minus the reads' own clock
  int64_t clock_read_ = -1;      // the read of the latest time of day read
  // When the time of day may be set right again, on the backend's clock.
  int64_t next_clock_fix_ns_ = INT64_MIN;
};

// Writes the journal's text as one whole file; on failure says so on standard error.
bool SaveJournal(const SessionJournal& journal, const std::string& path);

}  // namespace qel::io
