// A tuning read from its Scala files: the scale and, if named, the keyboard map.
#pragma once

#include <optional>
#include <string>

#include "machine/sound/tuning.h"
#include "session/session_journal.h"

namespace qel::io {

// nullopt with the file and why in *error ("19-edo.scl: line 3: ...", "x.kbm: it is a folder").
std::optional<Tuning> LoadTuning(const std::string& scale_path, const std::string& map_path,
                                 std::string* error);

// The tuning a journal kept, under the name it had; nullopt with why in *error ("its tuning's
// scale: line 3: ...").
std::optional<Tuning> KeptTuning(const JournalTuning& kept, std::string* error);

}  // namespace qel::io
