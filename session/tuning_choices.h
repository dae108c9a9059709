// The tunings a running program steps through (the window's Ctrl+F4): none, the shipped ones,
// then the Scala scales in the folder the program runs in, each with the keyboard map of its stem
// where there is one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/sound/tuning.h"

namespace qel::io {

// The text of a shipped tuning (tunings/ in the source, built in); empty for none of that name.
std::string_view ShippedTuningText(std::string_view file);

struct TuningChoice {
  std::string scale_file;  // empty: untuned
  std::string map_file;    // empty: none
  bool shipped = false;    // a shipped tuning's text, not a file of the folder
};

// Listed anew at each step, so a file put in the folder meanwhile is found.
std::vector<TuningChoice> TuningChoices(const std::filesystem::path& folder);

// The choice's tuning; nullopt when it is the untuned one, or (with *error naming the file and
// its line) when the file was refused.
std::optional<Tuning> LoadTuningChoice(const TuningChoice& choice,
                                       const std::filesystem::path& folder, std::string* error);

// Steps through the choices as they are at each step.
class TuningStepper {
 public:
  // The next choice in folder and its tuning (*error says why not, where it was refused).
  std::optional<Tuning> Next(const std::filesystem::path& folder, std::string* error,
                             TuningChoice* chosen);

 private:
  size_t at_ = 0;  // 0: untuned
};

}  // namespace qel::io
