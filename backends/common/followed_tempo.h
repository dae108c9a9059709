// What the music takes from a followed clock and what is said about it: the tempo the music string
// sets and the lines shown once when following begins, is bounded, or ends.
#pragma once

#include <string>
#include <string_view>

#include "backends/common/leader.h"

namespace qel::io {

// What is followed of a leader's tempo: capped far beyond any tempo, so that what is said stays a
// number, and within the program's range, clamped when its tempo rounded is outside.
FollowedTempo FollowedTempoFor(double leader_bpm);
// The program's tempo for a followed one: rounded, within the program's range.
int MusicTempo(const FollowedTempo& tempo);
// The music string that sets a tempo ("T =150"), as Home and End play it.
std::string TempoMusicString(int tempo);

// "following MIDI clock at 150 beats a minute" (leader: Leader::name()); when bounded, the
// leader's tempo and the bound.
std::string FollowingText(std::string_view leader, const FollowedTempo& tempo);
// "MIDI clock stopped: keeping 150 beats a minute", for the program's own tempo.
std::string StoppedText(std::string_view leader, int program_tempo);

}  // namespace qel::io
