// What the music follows when --follow names a leader: MIDI clock coming in (ClockFollower) or the
// JACK transport. Each tells the leader's tempo, whether its transport rolls and where its beats
// fall, on the steady clock (SteadyNowNs, wall_clock.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel::io {

// The tempo as followed: the leader's, measured, and the one the program may take from it.
struct FollowedTempo {
  double leader_bpm = 0;  // measured, capped only far beyond any tempo
  double bpm = 0;         // leader_bpm within the program's tempo range
  bool clamped = false;   // bpm is not the leader's
};

// What a leader has to say, once each time it becomes true.
enum class FollowNews {
  kNone,
  kFollowing,  // a tempo is known after none was, or it went into or out of the range's bounds
  kStopped,    // the leader went quiet: no tempo to follow until it comes back
};

// What a leader whose tempo comes and goes says of it: kFollowing when one comes after none or
// goes into or out of the range's bounds, kStopped when the one followed goes.
class TempoNews {
 public:
  FollowNews Take(const std::optional<FollowedTempo>& tempo) {
    if (!tempo) {
      if (!following_) return FollowNews::kNone;
      following_ = false;
      return FollowNews::kStopped;
    }
    if (following_ && said_clamped_ == tempo->clamped) return FollowNews::kNone;
    following_ = true;
    said_clamped_ = tempo->clamped;
    return FollowNews::kFollowing;
  }
  // The leader has gone, said by its own news: the next tempo is news again.
  void Forget() { following_ = false; }

 private:
  bool following_ = false;  // as last said
  bool said_clamped_ = false;
};

class Leader {
 public:
  static constexpr int kPulsesABeat = 24;  // MIDI clock's, and the grid's unit for both

  virtual ~Leader() = default;
  // "MIDI clock", "JACK transport": for what is said about it.
  virtual std::string_view name() const = 0;
  // The tempo to follow: none before the leader has one, or once it went quiet.
  virtual std::optional<FollowedTempo> Tempo() const = 0;
  virtual bool Rolling() const = 0;
  // The first time at or after time_ns when the leader's song reaches a multiple of grid_pulses
  // (24 a beat, 6 a sixteenth); none unless it rolls at a known tempo.
  virtual std::optional<int64_t> NextGridNs(int64_t time_ns, int grid_pulses) const = 0;
  // Says what changed, looking at the leader as it is at now_ns; called often (each read that
  // looks at MIDI in, each frame).
  virtual FollowNews TakeNews(int64_t now_ns) = 0;
};

}  // namespace qel::io
