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
constexpr uint8_t kClockPulse = 0xF8, kClockStart = 0xFA;
constexpr uint8_t kVelocity = 100;  // as the MIDI file of what was heard

std::chrono::steady_clock::time_point AtNs(int64_t ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

}  // namespace

TimedSender::TimedSender(std::unique_ptr<MidiPort> port, uint8_t program,
                         std::function<void()> on_lost, bool clock)
    : port_(std::move(port)), on_lost_(std::move(on_lost)), program_(program), clock_(clock) {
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
                       int quarters_per_minute) {
  {
    std::lock_guard lock(mutex_);
    if (lost_) return;
    // One voice: a note that comes before the one before it has ended (the estimate of when a
    // sound is heard wavers by a little) ends that one where it begins.
    for (auto e = events_.rbegin(); e != events_.rend(); ++e) {
      if (e->kind != Kind::kOff) continue;
      if (e->at_ns > on_ns) {
        const Event moved{on_ns, Kind::kOff, e->key};
        events_.erase(std::next(e).base());
        Insert(moved);
      }
      break;
    }
    Insert({on_ns, Kind::kOn, key, quarters_per_minute});
    Insert({std::max(on_ns, off_ns), Kind::kOff, key});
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
    if (next_pulse_ns_ <= now &&
        (events_.empty() ? next_pulse_ns_ < quiet_at_ns_ : PulseBefore(events_.front()))) {
      lock.unlock();
      SendPulse();
      lock.lock();
      continue;
    }
    if (!events_.empty() && events_.front().at_ns <= now) {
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
      SendSilence();
      lock.lock();
      continue;
    }
    int64_t until = std::min(
        {next_check_ns, next_pulse_ns_, events_.empty() ? quiet_at_ns_ : events_.front().at_ns});
    wake_.wait_until(lock, AtNs(until));
  }
  lock.unlock();
  SendSilence();
}

void TimedSender::Send(const Event& event) {
  if (event.kind == Kind::kSilence) {
    SendSilence();
    return;
  }
  const bool on = event.kind == Kind::kOn;
  if (!on && !sounding_[event.key]) return;  // silenced already
  if (on && sounding_[event.key]) {
    const uint8_t off[] = {kNoteOff, event.key, 0};  // every note on of a key has its note off
    port_->Send(off);
  }
  if (on && !program_sent_) {
    const uint8_t change[] = {kProgram, program_};
    port_->Send(change);
    program_sent_ = true;
  }
  if (on && clock_) ClockAtNote(event.at_ns, event.tempo);
  const uint8_t message[] = {on ? kNoteOn : kNoteOff, event.key, uint8_t(on ? kVelocity : 0)};
  port_->Send(message);
  sounding_[event.key] = on;
  any_since_silence_ = true;
}

void TimedSender::SendSilence() {
  if (!any_since_silence_) return;  // silent already
  if (clock_running_) {
    const uint8_t stop[] = {kClockStop};  // the music stops: so does a DAW that follows it
    port_->Send(stop);
    clock_running_ = false;
    next_pulse_ns_ = INT64_MAX;
  }
  for (int key = 0; key < 128; ++key) {
    if (!sounding_[key]) continue;
    const uint8_t off[] = {kNoteOff, uint8_t(key), 0};
    port_->Send(off);
  }
  sounding_.reset();
  port_->Send(kAllNotesOffMessage);
  any_since_silence_ = false;
}

// Each note begins on a pulse: the pulse nearest to it is moved to it (sent now when the next one
// is nearer than the last), and the pulses after it are counted from it at the note's tempo. So
// the pulses follow the sound as the notes do, however its timing wavers.
void TimedSender::ClockAtNote(int64_t at_ns, int tempo) {
  pulse_ns_ = 60e9 / (double(tempo) * kPulsesPerQuarter);
  const bool start = !clock_running_;
  if (start) {
    const uint8_t message[] = {kClockStart};
    port_->Send(message);
    clock_running_ = true;
  }
  pulse_anchor_ns_ = at_ns;
  pulses_since_anchor_ = 0;
  if (start || double(at_ns - last_pulse_ns_) >= pulse_ns_ / 2) {
    SendPulse();
  } else {
    pulses_since_anchor_ = 1;
    next_pulse_ns_ = at_ns + std::llround(pulse_ns_);
  }
}

void TimedSender::SendPulse() {
  const uint8_t pulse[] = {kClockPulse};
  port_->Send(pulse);
  // Held up, the thread sends what fell due in order, as it does the notes: none is left out, so a
  // follower that counts them keeps its place in the music.
  last_pulse_ns_ = pulse_anchor_ns_ + std::llround(double(pulses_since_anchor_) * pulse_ns_);
  ++pulses_since_anchor_;
  next_pulse_ns_ = pulse_anchor_ns_ + std::llround(double(pulses_since_anchor_) * pulse_ns_);
}

// A pulse due at the time of a note goes first; a silence at its time ends the music before it.
bool TimedSender::PulseBefore(const Event& event) const {
  return next_pulse_ns_ < event.at_ns ||
         (next_pulse_ns_ == event.at_ns && event.kind != Kind::kSilence);
}

}  // namespace qel::io
