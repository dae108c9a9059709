/*
 * Makes a tuning from Scala texts, either read from files or kept in a journal. Both ways end in
 * MakeTuning, which gets a name for each text beside the text itself. A file that can't be read
 * stops the work before that.
 */
#include "session/tuning_files.h"

#include "files/input_text.h"

namespace qel::io {
namespace {

// The text of a tuning file; false with *error naming the file.
bool ReadTuningFile(const std::string& path, std::string* text, std::string* error) {
  const std::string why = ReadInputText(path, kMaxScalaText_bytes, text);
  if (why.empty()) return true;
  *error = path + ": " + why;
  return false;
}

}  // namespace

std::optional<Tuning> LoadTuning(const std::string& scale_path, const std::string& map_path,
                                 std::string* error) {
  std::string scale_text;
  if (!ReadTuningFile(scale_path, &scale_text, error)) return std::nullopt;
  std::optional<std::string> map_text;
  // The map text is set only when a map is named; otherwise it stays nullopt, which is not the
  // same as an empty text.
  if (!map_path.empty() && !ReadTuningFile(map_path, &map_text.emplace(), error))
    return std::nullopt;
  ScalaReading<Tuning> tuning = MakeTuning(scale_path, scale_text, map_path, map_text);
  if (!tuning.ok()) *error = tuning.refusal;
  return std::move(tuning.value);
}

std::optional<Tuning> KeptTuning(const JournalTuning& kept, std::string* error) {
  ScalaReading<Tuning> made =
      MakeTuning("its tuning's scale", kept.scale_text, "its tuning's keyboard map", kept.map_text);
  if (!made.ok()) {
    *error = made.refusal;
    return std::nullopt;
  }
  // The labels given above stand in for file names, so the journal's name is put back here.
  made.value->name = kept.name;
  return std::move(made.value);
}

}  // namespace qel::io
