// The music macro language the program speaks to the player: a pure parser from text to commands.
// Letters may be in either case and blanks are ignored; a string with any bad command is refused
// whole, so a caller can apply the commands knowing none of them can fail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel::io {

enum class Articulation { kNormal, kStaccato, kLegato };

struct MusicCommand {
  enum class Kind { kForeground, kBackground, kArticulation, kLength, kTempo, kNote };
  Kind kind = Kind::kNote;
  int value = 0;  // kLength 1..64, kTempo 32..255, kNote 0..84 (0 a rest)
  Articulation articulation = Articulation::kNormal;  // kArticulation only
  bool operator==(const MusicCommand&) const = default;
};

inline constexpr int kMinLength = 1, kMaxLength = 64;
inline constexpr int kMinAcceptedTempo = 32, kMaxAcceptedTempo = 255;
// The narrower range the program's own tempo keeps to: Home and End step within it, and a tempo
// followed from a leader's clock is clamped to it, so the panel shows only tempos the keys reach.
inline constexpr int kMinProgramTempo = 40, kMaxProgramTempo = 250;
inline constexpr int kMinNote = 0, kMaxNote = 84;

struct MusicParse {
  std::vector<MusicCommand> commands;
  std::string error;  // empty when the string is accepted
  bool ok() const { return error.empty(); }
};

// "MF", "MB", "MN", "MS", "ML", "L<n>", "T<n>", "N<n>"; a number may follow an optional '='
// ("T =120", "n=46"), as a variable reference written out in digits.
MusicParse ParseMusicString(std::string_view music);

}  // namespace qel::io
