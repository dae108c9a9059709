#include "backends/live_midi/timed_sender.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backends/common/wall_clock.h"

namespace qel::io {
namespace {

constexpr uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kProgram = 0xC0;
constexpr uint8_t kControl = 0xB0, kAllNotesOff = 123;
constexpr uint8_t kClockPulse = 0xF8, kClockStart = 0xFA, kClockContinue = 0xFB;
constexpr uint8_t kSongPosition = 0xF2;

std::chrono::steady_clock::time_point AtNs(int64_t ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

}  // namespace

TimedSender::TimedSender(std::unique_ptr<MidiPort> port, uint8_t program,
                         std::function<void()> on_lost, bool clock)
    : port_(std::move(port)),
      lead_ns_(port_->lead_ns()),
      on_lost_(std::move(on_lost)),
      program_(program),
      clock_(clock) {
  thread_ = std::thread([this] { Run(); });
}

TimedSender::~TimedSender() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    stop_at_ns_ = SteadyNowNs() + kDrain_ns;
  }
  wake_.notify_one();
  thread_.join();
}

void TimedSender::Insert(Event event) {
  auto later = std::upper_bound(events_.begin(), events_.end(), event.at_ns,
                                [](int64_t at, const Event& e) { return at < e.at_ns; });
  events_.insert(later, event);
}

void TimedSender::Note(int64_t on_ns, int64_t off_ns, int64_t end_ns, uint8_t key,
                       int quarters_per_minute, NoteStyle style) {
  {
    std::lock_guard lock(mutex_);
    if (lost_) return;
    // One voice: a note that comes before the one before it has ended (the estimate of when a
    // sound is heard wavers by a little) ends that one where it begins.
    for (auto e = events_.rbegin(); e != events_.rend(); ++e) {
      if (e->kind != Kind::kOff) continue;
      if (e->at_ns > on_ns) {
        Event moved = *e;
        moved.at_ns = on_ns;
        events_.erase(std::next(e).base());
        Insert(moved);
      }
      break;
    }
    style.channel &= kChannels - 1;
    Insert({on_ns, Kind::kOn, key, quarters_per_minute, style});
    Insert({std::max(on_ns, off_ns), Kind::kOff, key, 0, style});
    quiet_at_ns_ = std::max(end_ns, off_ns) + kQuiet_ns;
  }
  wake_.notify_one();
}

void TimedSender::SilenceAt(int64_t at_ns) {
  {
    std::lock_guard lock(mutex_);
    Insert({at_ns, Kind::kSilence, 0});
  }
  wake_.notify_one();
}

void TimedSender::SilenceNow() {
  {
    std::lock_guard lock(mutex_);
    events_.clear();
    events_.push_back({INT64_MIN, Kind::kSilence, 0});
  }
  wake_.notify_one();
}

bool TimedSender::lost() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

void TimedSender::Run() {
  // On time on a busy machine too: real-time scheduling where the system grants it, as JACK's
  // clients have it; without it the thread runs as any other.
  const sched_param priority{.sched_priority = sched_get_priority_min(SCHED_FIFO)};
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
  std::unique_lock lock(mutex_);
  int64_t next_check_ns = SteadyNowNs() + kPortCheck_ns;
  for (;;) {
    if (stop_ && (events_.empty() || events_.front().at_ns > stop_at_ns_)) break;
    const int64_t now = SteadyNowNs();
    const int64_t handed_until_ns = now + lead_ns_;  // what falls due by then goes to the port
    if (now >= next_check_ns) {
      lock.unlock();
      const bool there = port_->StillThere();
      lock.lock();
      next_check_ns = now + kPortCheck_ns;
      if (!there) {
        lost_ = true;
        events_.clear();
        lock.unlock();
        if (on_lost_) on_lost_();
        return;  // a port that is gone takes nothing more, note offs neither
      }
      continue;
    }
    if (next_pulse_ns_ <= handed_until_ns &&
        (events_.empty() ? next_pulse_ns_ < quiet_at_ns_ : PulseBefore(events_.front()))) {
      lock.unlock();
      SendPulse();
      lock.lock();
      continue;
    }
    if (!events_.empty() && events_.front().at_ns <= handed_until_ns) {
      const Event event = events_.front();
      events_.pop_front();
      lock.unlock();
      Send(event);
      lock.lock();
      continue;
    }
    if (events_.empty() && now >= quiet_at_ns_ && !stop_) {
      quiet_at_ns_ = INT64_MAX;
      lock.unlock();
      SendSilence(now);
      lock.lock();
      continue;
    }
    const int64_t next_due_ns =
        std::min(next_pulse_ns_, events_.empty() ? INT64_MAX : events_.front().at_ns);
    const int64_t until = std::min(
        {next_check_ns, next_due_ns - lead_ns_, events_.empty() ? quiet_at_ns_ : INT64_MAX});
    wake_.wait_until(lock, AtNs(until));
  }
  lock.unlock();
  SendSilence(SteadyNowNs());
}

void TimedSender::Send(const Event& event) {
  if (event.kind == Kind::kSilence) {
    SendSilence(event.at_ns);
    return;
  }
  const bool on = event.kind == Kind::kOn;
  const uint8_t channel = event.style.channel;
  const size_t sounding = size_t(channel) * 128 + event.key;
  if (!on && !sounding_[sounding]) return;  // silenced already
  if (on && sounding_[sounding]) {
    // Every note on of a key has its note off.
    const uint8_t off[] = {uint8_t(kNoteOff | channel), event.key, 0};
    port_->Send(off, event.at_ns);
  }
  if (on && !channels_used_[channel]) {
    const uint8_t change[] = {uint8_t(kProgram | channel), program_};
    port_->Send(change, event.at_ns);
    channels_used_[channel] = true;
  }
  // A channel played untuned before a tuning was chosen gets its setup at its first tuned note.
  if (on && event.style.tuning && !channels_tuned_[channel]) {
    for (const MidiBytes& setup : ChannelSetup(*event.style.tuning, channel))
      port_->Send(setup, event.at_ns);
    channels_tuned_[channel] = true;
  }
  if (on && event.style.tuning)
    port_->Send(PitchMessage(*event.style.tuning, channel, event.style.pitch), event.at_ns);
  if (on && clock_) ClockAtNote(event.at_ns, event.tempo, event.style.from_start);
  const uint8_t message[] = {uint8_t((on ? kNoteOn : kNoteOff) | channel), event.key,
                             uint8_t(on ? event.style.velocity : 0)};
  port_->Send(message, event.at_ns);
  sounding_[sounding] = on;
  any_since_silence_ = true;
}

void TimedSender::SendSilence(int64_t at_ns) {
  if (!any_since_silence_) return;  // silent already
  if (clock_running_) {
    const uint8_t stop[] = {kClockStop};  // the music stops: so does a DAW that follows it
    port_->Send(stop, at_ns);
    clock_running_ = false;
    next_pulse_ns_ = INT64_MAX;
  }
  for (size_t at = 0; at < sounding_.size(); ++at) {
    if (!sounding_[at]) continue;
    const uint8_t off[] = {uint8_t(kNoteOff | (at / 128)), uint8_t(at % 128), 0};
    port_->Send(off, at_ns);
  }
  sounding_.reset();
  if (channels_used_.none()) port_->Send(kAllNotesOffMessage, at_ns);
  for (int channel = 0; channel < kChannels; ++channel) {
    if (!channels_used_[channel]) continue;
    const uint8_t all_off[] = {uint8_t(kControl | channel), kAllNotesOff, 0};
    port_->Send(all_off, at_ns);
  }
  any_since_silence_ = false;
}

// Each note begins on a pulse: the pulse nearest to it is moved to it (sent now when the next one
// is nearer than the last), and the pulses after it are counted from it at the note's tempo. So
// the pulses follow the sound as the notes do, however its timing wavers. The music from its start
// (the first note, a new drawing) is the song's start, which a DAW goes back to; after a pause or
// a rest it continues where it stopped.
void TimedSender::ClockAtNote(int64_t at_ns, int tempo, bool from_start) {
  pulse_ns_ = 60e9 / (double(tempo) * kPulsesPerQuarter);
  from_start = from_start || !clock_begun_;
  if (from_start && clock_running_) {
    const uint8_t stop[] = {kClockStop};  // the song position moves only while stopped
    port_->Send(stop, at_ns);
    clock_running_ = false;
  }
  const bool start = !clock_running_;
  if (from_start) {
    const uint8_t position[] = {kSongPosition, 0, 0};
    port_->Send(position, at_ns);
  }
  if (start) {
    const uint8_t message[] = {from_start ? kClockStart : kClockContinue};
    port_->Send(message, at_ns);
    clock_running_ = true;
    clock_begun_ = true;
  }
  pulse_anchor_ns_ = at_ns;
  pulses_since_anchor_ = 0;
  if (start || double(at_ns - last_pulse_ns_) >= pulse_ns_ / 2) {
    SendPulse();
  } else {
    // Pulses already handed over past the note (it came late to a port with a lead) are not sent
    // again: the count goes on after the last one, on the note's grid.
    pulses_since_anchor_ =
        at_ns < last_pulse_ns_ ? std::llround(double(last_pulse_ns_ - at_ns) / pulse_ns_) + 1 : 1;
    next_pulse_ns_ = at_ns + std::llround(double(pulses_since_anchor_) * pulse_ns_);
  }
}

void TimedSender::SendPulse() {
  // Held up, the thread sends what fell due in order, as it does the notes: none is left out, so a
  // follower that counts them keeps its place in the music.
  last_pulse_ns_ = pulse_anchor_ns_ + std::llround(double(pulses_since_anchor_) * pulse_ns_);
  const uint8_t pulse[] = {kClockPulse};
  port_->Send(pulse, last_pulse_ns_);
  ++pulses_since_anchor_;
  next_pulse_ns_ = pulse_anchor_ns_ + std::llround(double(pulses_since_anchor_) * pulse_ns_);
}

// A pulse due at the time of a note goes first; a silence at its time ends the music before it.
bool TimedSender::PulseBefore(const Event& event) const {
  return next_pulse_ns_ < event.at_ns ||
         (next_pulse_ns_ == event.at_ns && event.kind != Kind::kSilence);
}

}  // namespace qel::io
