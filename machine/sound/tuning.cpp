/*
 * Builds a tuning's note frequencies by parsing the scale, taking the given keyboard map or a
 * default one, and checking the two against each other before any frequency is computed; the first
 * refusal ends the work.
 */
#include "machine/sound/tuning.h"

namespace qel::io {
namespace {

ScalaReading<Tuning> Refused(std::string_view file, const std::string& why) {
  return {std::nullopt, std::string(file) + ": " + why};
}

}  // namespace

std::string TuningName(std::string_view scale_path, std::string_view map_path) {
  auto file = [](std::string_view path) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::string name(path.substr(0, kMaxTuningFileName_bytes));
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, unchanged: as signed chars they would
    // be negative and turn into '?'.
    for (char& c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return name;
  };
  return map_path.empty() ? file(scale_path) : file(scale_path) + " with " + file(map_path);
}

ScalaReading<Tuning> MakeTuning(std::string_view scale_name, std::string_view scale_text,
                                std::string_view map_name,
                                const std::optional<std::string>& map_text) {
  ScalaReading<ScalaScale> scale = ParseScl(scale_text);
  if (!scale.ok()) return Refused(scale_name, scale.refusal);
  ScalaKeyboardMap map = DefaultKeyboardMap(kUntunedReferenceNote, kUntunedReference_hz);
  // In a scale of twelve 100-cent steps, reference note 34 then lies nine degrees, 900 cents,
  // above the tonic, which puts note 25 near 261.6 Hz.
  map.middle_key = kUntunedTonicNote;
  if (map_text) {
    ScalaReading<ScalaKeyboardMap> read = ParseKbm(*map_text);
    if (!read.ok()) return Refused(map_name, read.refusal);
    map = std::move(*read.value);
  }
  if (std::optional<std::string> why = CheckMapAgainstScale(map, *scale.value))
    return Refused(map_text ? map_name : scale_name, *why);
  Tuning tuning{.name = TuningName(scale_name, map_text ? map_name : ""),
                .scale_text = std::string(scale_text),
                .map_text = map_text};
  for (int note = kMinNote + 1; note <= kMaxNote; ++note)
    tuning.note_hz[size_t(note)] = ScalaFrequency(*scale.value, &map, note).value_or(0.0);
  return {std::move(tuning), {}};
}

}  // namespace qel::io
