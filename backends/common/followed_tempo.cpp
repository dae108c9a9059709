/*
 * Turns a leader's measured tempo into one the music can take, and words the messages MidiInput
 * announces; both rest on the bounds and the clamped flag set in FollowedTempoFor.
 */
#include "backends/common/followed_tempo.h"

#include <algorithm>
#include <cmath>

#include "machine/sound/music_string.h"

namespace qel::io {

namespace {

// A clock faster than this is no tempo but a fault.
constexpr double kMaxLeaderBpm = 99999;

std::string BeatsAMinute(long bpm) { return std::to_string(bpm) + " beats a minute"; }

}  // namespace

FollowedTempo FollowedTempoFor(double leader_bpm) {
  // Capped before rounding, since lround has no dependable result for infinity or a value beyond
  // long.
  const double leader = std::min(leader_bpm, kMaxLeaderBpm);
  // Judged on the rounded tempo: a leader 0.3 above the maximum is cut to it, yet not called
  // clamped.
  const long rounded = std::lround(leader);
  return FollowedTempo{
      .leader_bpm = leader,
      .bpm = std::clamp(leader, double{kMinProgramTempo}, double{kMaxProgramTempo}),
      .clamped = rounded < kMinProgramTempo || rounded > kMaxProgramTempo};
}

int MusicTempo(const FollowedTempo& tempo) {
  // Halves round away from zero: 150.5 gives 151. A default FollowedTempo (bpm 0) gives the
  // minimum.
  return static_cast<int>(
      std::clamp(std::lround(tempo.bpm), long{kMinProgramTempo}, long{kMaxProgramTempo}));
}

std::string TempoMusicString(int tempo) { return "T =" + std::to_string(tempo); }

std::string FollowingText(std::string_view leader, const FollowedTempo& tempo) {
  const int music = MusicTempo(tempo);
  if (!tempo.clamped) return "following " + std::string(leader) + " at " + BeatsAMinute(music);
  // When clamped, music sits on one of the bounds, so comparing it with the minimum tells which.
  return std::string(leader) + " at " + BeatsAMinute(std::lround(tempo.leader_bpm)) +
         ": following at " + std::to_string(music) +
         (music == kMinProgramTempo ? ", the slowest" : ", the fastest");
}

std::string StoppedText(std::string_view leader, int program_tempo) {
  return std::string(leader) + " stopped: keeping " + BeatsAMinute(program_tempo);
}

}  // namespace qel::io
