// A tuning of the program's notes from a Scala scale and, if given, a keyboard map: the notes
// 1..84 are the map's keys. Without a map the keys go one to one onto the scale's degrees, the
// tonic on note 25 (the C below the A of 440 Hz) and note 34 sounding 440 Hz, so that twelve
// equal steps of 100 cents sound as the untuned notes do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/sound/music_state.h"
#include "machine/sound/scala_tuning.h"

namespace qel::io {

inline constexpr int kUntunedTonicNote = 25, kUntunedReferenceNote = 34;
inline constexpr double kUntunedReference_hz = 440.0;

struct Tuning {
  std::string name;                     // as titles show it: the files' names without their folders
  std::string scale_text;               // the scale file as read
  std::optional<std::string> map_text;  // the keyboard map's, if one was given
  NoteFrequencies note_hz{};            // 0 for a note whose key is left unmapped
};

// The tuning of the texts, or why not: "SCALE: line N: why" or "MAP: line N: why", naming the
// file the refusal is about (scale_name and map_name as the user gave them); named by TuningName.
ScalaReading<Tuning> MakeTuning(std::string_view scale_name, std::string_view scale_text,
                                std::string_view map_name,
                                const std::optional<std::string>& map_text);

// The files' names without their folders, "19-edo.scl" or "19-edo.scl with white.kbm", each cut
// to kMaxTuningFileName_bytes, control bytes shown as '?'.
inline constexpr size_t kMaxTuningFileName_bytes = 40;
std::string TuningName(std::string_view scale_path, std::string_view map_path);

}  // namespace qel::io
