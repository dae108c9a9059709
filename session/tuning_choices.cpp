/*
 * Lists the tunings to choose from, loads one, and steps from one to the next. A step builds the
 * list afresh, moves the stepper's index on and loads the choice found there. Only that index is
 * kept between steps.
 */
#include "session/tuning_choices.h"

#include <algorithm>
#include <system_error>

#include "session/command_line.h"
#include "session/tuning_files.h"

namespace qel::io {

namespace fs = std::filesystem;

std::vector<TuningChoice> TuningChoices(const fs::path& folder) {
  // The untuned choice comes first, so the list is never empty and the stepper can divide by its
  // size.
  std::vector<TuningChoice> choices = {{}};
  for (const ShippedTuning& shipped : ShippedTunings())
    choices.push_back({std::string(shipped.file), "", true});
  std::vector<std::string> scales;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".scl" && entry.is_regular_file(error))
      scales.push_back(path.filename().string());
  }
  // A directory is listed in no particular order; the stepper's index needs a steady one.
  std::sort(scales.begin(), scales.end());
  for (const std::string& scale : scales) {
    std::string map = fs::path(scale).replace_extension(".kbm").string();
    if (!fs::is_regular_file(folder / map, error)) map.clear();
    choices.push_back({scale, map, false});
  }
  return choices;
}

std::optional<Tuning> LoadTuningChoice(const TuningChoice& choice, const fs::path& folder,
                                       std::string* error) {
  if (choice.scale_file.empty()) return std::nullopt;
  // The working folder's files by their names alone, so a refusal names them as the user does.
  auto path = [&folder](const std::string& file) {
    return file.empty() || folder == "." ? file : (folder / file).string();
  };
  if (!choice.shipped) return LoadTuning(path(choice.scale_file), path(choice.map_file), error);
  ScalaReading<Tuning> made =
      MakeTuning(choice.scale_file, ShippedTuningText(choice.scale_file), "", std::nullopt);
  if (!made.ok()) *error = made.refusal;
  return std::move(made.value);
}

std::optional<Tuning> TuningStepper::Next(const fs::path& folder, std::string* error,
                                          TuningChoice* chosen) {
  const std::vector<TuningChoice> choices = TuningChoices(folder);
  // Wraps from the last choice to untuned, and stays in range when files have gone: from 7, a list
  // now of 5 gives 8 % 5 = 3. A refused file still moves the index, so the next step goes past it.
  at_ = (at_ + 1) % choices.size();
  *chosen = choices[at_];
  return LoadTuningChoice(*chosen, folder, error);
}

}  // namespace qel::io
