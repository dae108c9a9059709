#include "backends/common/backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "backends/common/beat_grid.h"
#include "backends/common/numbered_captures.h"
#include "backends/common/quit_signals.h"
#include "backends/common/screen_files.h"
#include "backends/common/wall_clock.h"
#include "files/output_file.h"
#include "midi/heard_midi.h"
#include "session/tuning_files.h"
#include "session/version.h"

namespace qel::io {
namespace {

std::optional<SoundTuning> PlayedTuning(const std::optional<Tuning>& tuning, TuningForm form) {
  if (!tuning) return std::nullopt;
  return SoundTuning{tuning->note_hz, form};
}

std::optional<JournalTuning> JournalTuningOf(const std::optional<Tuning>& tuning) {
  if (!tuning) return std::nullopt;
  return JournalTuning{tuning->name, tuning->scale_text, tuning->map_text};
}

}  // namespace

Backend::Backend(const Options& options, std::optional<SessionJournal> replay,
                 std::optional<double> default_max_seconds, LiveLinks live, int64_t unpaced_read_ns,
                 bool quit_signals)
    : options_(options),
      replay_journal_(std::move(replay)),
      start_ns_(replay_journal_         ? replay_journal_->start_ns
                : options.clock_seconds ? TimeOfDayNs(*options.clock_seconds)
                                        : TimeOfDayNs(RealTimeOfDaySeconds())),
      // A replay ends where its journal ends, not at the usual limit.
      deadline_ns_(options.max_seconds                       ? NsFromSeconds(*options.max_seconds)
                   : default_max_seconds && !replay_journal_ ? NsFromSeconds(*default_max_seconds)
                                                             : ScriptRunner::kNever),
      // A script's files are said on standard error only: in the window a demo's pictures would
      // crowd the title.
      script_(options.script, [this](const Announcement& said) { Backend::Announce(said); }),
      player_(*this, SoundRecording{options.wav, options.music_log, options.midi},
              PlayedTuning(options.tuning, options.tuning_midi)),
      live_out_(std::move(live.out)),
      midi_in_(std::move(live.in)),
      osc_in_(std::move(live.osc_in)),
      osc_out_(std::move(live.osc_out)),
      read_clock_(replay_journal_ ? VirtualReadClock(replay_journal_->pace_ns)
                                  : VirtualReadClock(options, unpaced_read_ns)) {
  if (quit_signals) InstallQuitSignals();
  journal_.version = std::string(kProgramVersion);
  journal_.engine = options.engine.empty() ? "unknown" : options.engine;
  journal_.build = std::string(BuildCommit());
  journal_.start_ns = start_ns_;
  journal_.pace_ns = read_clock_.period_ns();
  tuning_ = options.tuning;
  tuned_live_ = tuning_.has_value();
  journal_.tuning = JournalTuningOf(tuning_);
  if (replay_journal_) {
    replay_ = &*replay_journal_;
    NextReplayRead();
  }
  if (live_out_ || osc_out_) {
    player_.SetNoteListener([this](int64_t onset, int64_t sound, int64_t total, double freq_hz) {
      SendLive(onset, sound, total, freq_hz);
    });
  }
}

int64_t Backend::HeardAtNs(int64_t) const { return SteadyNowNs(); }

void Backend::PollMidi() {
  if (!midi_in_ || replay_) return;
  midi_in_->Poll(SteadyNowNs(), activity().paused, player_.tempo());
  TellMidiNews();
  // The leader's Stop silences live out at once; the pause it asks for comes at the next read.
  const Leader* leader = midi_in_->leader();
  const bool rolling = leader && leader->Rolling();
  if (leader_rolled_ && !rolling && live_out_) live_out_->SilenceNow();
  if (!rolling) live_grid_shift_ns_ = 0;  // a new start finds its own place on the grid
  leader_rolled_ = rolling;
}

// The same notes as the MIDI file of what was heard, at the moments they are heard.
void Backend::SendLive(int64_t onset_sample, int64_t sound_samples, int64_t total_samples,
                       double freq_hz) {
  // Once the quit is asked the program still draws a little, up to its next read: what it plays
  // meanwhile is not heard, and live out has ended already.
  if (quit_) return;
  const std::optional<int> key = NearestMidiNote(freq_hz);
  if (!key) return;
  auto ns = [](int64_t samples) { return samples * 1'000'000'000 / kSampleRate_hz; };
  int64_t on_ns = HeardAtNs(onset_sample);
  // Following, the note goes onto the leader's grid; none goes out while the leader stands still
  // (its Stop pauses the music at the next read).
  if (const Leader* leader = followed_leader()) {
    if (!leader->Rolling()) return;
    live_grid_shift_ns_ = GridShiftNs(*leader, on_ns, ns(total_samples), live_grid_shift_ns_,
                                      SteadyNowNs() + kLiveMargin_ns);
    on_ns += live_grid_shift_ns_;
  }
  const NotePart part = player_.note_part();
  // OSC's listeners take the note at its moment on the grid; the sound server's latency is MIDI's.
  if (osc_out_) osc_out_->Note(on_ns, *key, double(sound_samples) / kSampleRate_hz, part.voice + 1);
  if (!live_out_) return;
  on_ns += int64_t(options_.midi_latency_ms) * 1'000'000;  // for the sound server's own delay
  live_end_ns_ = on_ns + ns(total_samples);
  const int64_t drawing = activity().drawing;
  live_out_->Note({.on_ns = on_ns,
                   .off_ns = on_ns + ns(sound_samples),
                   .end_ns = live_end_ns_,
                   .key = *key,
                   .tuned = tuned_live_ ? TunePitch(freq_hz) : std::nullopt,
                   .quarters_per_minute = player_.tempo(),
                   .part = part,
                   .from_start = drawing != live_drawing_});
  live_drawing_ = drawing;
}

void Backend::BeginWait() {
  SettleQuietReads();
  NextRead();
  wait_start_read_clock_ns_ = read_clock_.now_ns();
  wait_start_ns_ = ElapsedNs();
  replay_wait_ns_ = 0;
  waiting_ = true;
  // A pause (P, B) or the end: nothing may go on sounding once the sound so far has been heard.
  if (live_out_ && !quit_) live_out_->SilenceAt(std::max(SteadyNowNs(), live_end_ns_));
}

Backend::~Backend() = default;

double Backend::TimeOfDaySeconds() {
  SettleQuietReads();
  // The time of day moves with the reads' own clock; where the backend's strays from it, the
  // journal says so, at the first time of day read of a keyboard read, and a replay follows.
  if (reads_ != clock_read_) {
    clock_read_ = reads_;
    if (replay_) {
      const std::vector<JournalClock>& clocks = replay_->clocks;
      for (; replay_clock_ < clocks.size() && clocks[replay_clock_].read <= reads_;
           ++replay_clock_) {
        clock_offset_ns_ = clocks[replay_clock_].offset_ns;
        journal_.clocks.push_back(clocks[replay_clock_]);
      }
    } else {
      const int64_t elapsed_ns = ElapsedNs();
      const int64_t offset_ns = elapsed_ns - read_clock_.now_ns();
      if (std::abs(offset_ns - clock_offset_ns_) > ClockSlackNs() &&
          elapsed_ns >= next_clock_fix_ns_) {
        clock_offset_ns_ = offset_ns;
        journal_.clocks.push_back({reads_, offset_ns});
        next_clock_fix_ns_ = elapsed_ns + ClockFixSpacingNs();
      }
    }
  }
  return TimeOfDayAt(start_ns_, read_clock_.now_ns() + clock_offset_ns_);
}

Date Backend::Today() {
  SettleQuietReads();
  const bool from_journal = replay_ && replay_date_ < replay_->dates.size();
  const Date date = from_journal    ? replay_->dates[replay_date_++].date
                    : options_.date ? *options_.date
                                    : RealToday();
  journal_.dates.push_back({reads_, date});
  return date;
}

KeyText Backend::Delivered(KeyText key, bool waiting) {
  waiting_ = false;
  if (waiting) {
    // A replay's wait is the session's, wherever the backend's clock has come.
    const int64_t waited_ns = replay_ ? replay_wait_ns_ : ElapsedNs() - wait_start_ns_;
    if (waited_ns > 0) journal_.waits.push_back({reads_, waited_ns});
    read_clock_.EndWait(wait_start_read_clock_ns_ + std::max<int64_t>(waited_ns, 0));
  }
  RetuneAtRead();
  if (replay_) key = ReplayKey(waiting);
  if (quit_) {
    if (!journal_.quit_read) journal_.quit_read = reads_;
    return kEscKey;
  }
  if (!key.empty()) journal_.keys.push_back({reads_, key});
  return key;
}

void Backend::ChooseTuning(std::optional<Tuning> tuning) {
  if (replay_) {
    Announce({"tunings: not while replaying", "tunings: not while replaying", ""});
    return;
  }
  const std::string said = tuning ? "tuned to " + tuning->name : "untuned";
  chosen_tuning_ = std::move(tuning);
  Announce({said, said, ""});
}

void Backend::RetuneAtRead() {
  if (replay_) {
    const std::vector<JournalRetune>& retunes = replay_->retunes;
    for (; replay_retune_ < retunes.size() && retunes[replay_retune_].read <= reads_;
         ++replay_retune_) {
      const std::optional<JournalTuning>& kept = retunes[replay_retune_].tuning;
      std::string ignored;  // the replay's start made sure each of them is a tuning
      Retune(kept ? KeptTuning(*kept, &ignored) : std::nullopt);
    }
    return;
  }
  if (!chosen_tuning_) return;
  std::optional<Tuning> tuning = std::move(*chosen_tuning_);
  chosen_tuning_.reset();
  if (quit_) return;
  Retune(std::move(tuning));
}

void Backend::Retune(std::optional<Tuning> tuning) {
  tuning_ = std::move(tuning);
  tuned_live_ = tuned_live_ || tuning_;
  player_.SetTuning(PlayedTuning(tuning_, options_.tuning_midi));
  journal_.retunes.push_back({reads_, JournalTuningOf(tuning_)});
}

void Backend::JournalScreenshot(bool during_read) {
  SettleQuietReads();
  // A replay could not save more: there are no more names.
  if (int64_t(journal_.shots.size()) == kMaxJournalShots) return;
  // Within read R + 1, nothing has happened since the sounds after read R.
  journal_.shots.push_back(during_read ? JournalShot{reads_ - 1, 0}
                                       : JournalShot{reads_, sounds_since_read_});
}

void Backend::SaveNumberedScreenshot() {
  const std::string name = SaveScreenshot(screen());
  if (name.empty())
    NoteOutputFailed();
  else
    Announce(AnnounceFiles("saved", {name}));
}

void Backend::SaveNumberedJournal() {
  const std::string stem = FreeNumberedStemOrSay("qel-session", {".txt"}, "journal");
  if (!stem.empty() && SaveJournal(Journal(), stem + ".txt"))
    Announce(AnnounceFiles("saved", {stem + ".txt"}));
  else
    NoteOutputFailed();  // said on standard error
}

void Backend::Play(std::span<const int16_t> samples, double duration_s) {
  SettleQuietReads();
  ++sounds_since_read_;
  read_clock_.Advance(NsFromSeconds(duration_s));
  if (replay_) TakeReplayShots(false);
  PlaySound(samples, duration_s);
}

// The screen as the session's screenshots found it: while their sound plays, or at the read after
// them (also where a sound never came).
void Backend::TakeReplayShots(bool at_read) {
  for (; replay_shot_ < replay_->shots.size(); ++replay_shot_) {
    const JournalShot& shot = replay_->shots[replay_shot_];
    const bool now =
        at_read ? shot.read < reads_ : shot.read == reads_ && shot.sound == sounds_since_read_;
    if (!now) return;
    SaveNumberedScreenshot();
    journal_.shots.push_back(shot);
  }
}

KeyText Backend::ReplayKey(bool waiting) {
  TakeReplayShots(true);
  KeyText key;
  const std::vector<JournalKey>& keys = replay_->keys;
  if (replay_key_ < keys.size() && keys[replay_key_].read == reads_) {
    key = keys[replay_key_++].key;
  } else if ((replay_->quit_read && reads_ >= *replay_->quit_read) || reads_ > replay_->end_read ||
             waiting) {
    // The session was ended from outside here, or it ended: so does the replay.
    RequestQuit();
  }
  NextReplayRead();
  return key;
}

bool Backend::ReplayOverHere(bool waiting) const {
  if (!replay_ || (replay_->quit_read && reads_ >= *replay_->quit_read)) return false;
  const std::vector<JournalKey>& keys = replay_->keys;
  const bool key_here = replay_key_ < keys.size() && keys[replay_key_].read == reads_;
  return !key_here && (reads_ > replay_->end_read || waiting);
}

void Backend::NextReplayRead() {
  int64_t next = replay_->end_read + 1;
  if (replay_key_ < replay_->keys.size()) next = std::min(next, replay_->keys[replay_key_].read);
  if (replay_->quit_read) next = std::min(next, *replay_->quit_read);
  if (replay_shot_ < replay_->shots.size())
    next = std::min(next, replay_->shots[replay_shot_].read + 1);
  if (replay_retune_ < replay_->retunes.size())
    next = std::min(next, replay_->retunes[replay_retune_].read);
  replay_due_read_ = std::max(next, reads_ + 1);
}

int64_t Backend::ReplayWaitNs() {
  if (!replay_) return 0;
  const std::vector<JournalWait>& waits = replay_->waits;
  while (replay_wait_ < waits.size() && waits[replay_wait_].read < reads_) ++replay_wait_;
  const int64_t ns = replay_wait_ < waits.size() && waits[replay_wait_].read == reads_
                         ? waits[replay_wait_].ns
                         : 0;
  // The time limit holds within a wait too, so a long one cannot fill the disk with silence.
  replay_wait_ns_ = std::clamp<int64_t>(deadline_ns_ - ElapsedNs(), 0, ns);
  return replay_wait_ns_;
}

double Backend::ReplayShare() const {
  if (!replay_ || replay_->end_read <= 0) return 0;
  return std::min(1.0, double(reads_) / double(replay_->end_read));
}

SessionJournal Backend::Journal() const {
  SessionJournal journal = journal_;
  journal.end_read = reads_;
  journal.end_ns = std::max<int64_t>(read_clock_.now_ns() + clock_offset_ns_, 0);
  return journal;
}

void Backend::QuitWhenDue(int64_t now_ns) {
  if (!quit_ && (now_ns >= deadline_ns_ || QuitSignalNumber() != 0)) RequestQuit();
}

void Backend::RequestQuit() {
  SettleQuietReads();
  quit_ = true;
  // Ended from outside while music plays, the sound still queued is not heard out, nor are its
  // notes. A wait has had its silence already, where the sound before it ends.
  if (live_out_ && !waiting_) live_out_->SilenceNow();
  OnQuitRequest();
}

void Backend::TellMidiNews() {
  if (!midi_in_) return;
  for (const Announcement& said : midi_in_->TakeSaid()) Announce(said);
}

void Backend::ToggleMidiIn() {
  // A replay's keys are its journal's; nothing else may come in.
  if (replay_) {
    Announce({"MIDI in: not while replaying", "MIDI in: not while replaying", ""});
    return;
  }
  LiveIn* port = midi_in_ ? midi_in_->port() : nullptr;
  if (!port) {
    Announce({"no MIDI in", "no MIDI in: this program has no live MIDI", ""});
    return;
  }
  if (port->is_open()) {
    const std::string name = port->port_name();
    midi_in_->CancelLearning();
    TellMidiNews();
    port->Close();
    Announce({"MIDI in off", "MIDI in from " + name + " off", ""});
    return;
  }
  std::string error;
  if (!port->Open(&error)) {
    Announce({"no MIDI in", "no MIDI in: " + error, ""});
    return;
  }
  const std::string on = "MIDI in from " + port->port_name();
  Announce({on, on, ""});
}

void Backend::ToggleMidiLearn() {
  if (replay_) {
    Announce({"MIDI learn: not while replaying", "MIDI learn: not while replaying", ""});
    return;
  }
  if (midi_in_ && midi_in_->learning()) {
    midi_in_->CancelLearning();
    TellMidiNews();
    return;
  }
  const LiveIn* port = midi_in_ ? midi_in_->port() : nullptr;
  if (!port || !port->is_open()) ToggleMidiIn();  // says why when it cannot
  if (!port || !port->is_open()) return;
  midi_in_->ArmLearning();
  TellMidiNews();
}

void Backend::Announce(const Announcement& announcement) {
  SettleQuietReads();
  std::fprintf(stderr, "qel30g8: %s\n", announcement.full.c_str());
}

bool Backend::Finish() {
  SettleQuietReads();
  if (finished_) return written_;
  finished_ = true;
  FinishCaptures();
  if (live_out_) live_out_->Close();
  if (osc_in_) {
    const std::string ignored = osc_in_->IgnoredText();
    if (!ignored.empty()) std::fprintf(stderr, "qel30g8: OSC in: %s\n", ignored.c_str());
  }
  if (osc_out_) std::fprintf(stderr, "qel30g8: OSC out: %s\n", osc_out_->Close().c_str());
  bool ok = script_.all_written();
  if (!options_.screenshot.empty())
    ok = WriteScreenshot(screen().LastGraphics(), options_.screenshot) && ok;
  if (!options_.text_dump.empty())
    ok = WriteTextDump(screen().LastGraphics(), options_.text_dump) && ok;
  ok = player_.Finish() && ok;
  if (!options_.journal.empty()) ok = SaveJournal(Journal(), options_.journal) && ok;
  written_ = ok && written_;
  return written_;
}

bool SaveJournal(const SessionJournal& journal, const std::string& path) {
  return WriteWholeFile(path, "journal", JournalText(journal));
}

}  // namespace qel::io
