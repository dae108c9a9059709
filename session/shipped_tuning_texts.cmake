# Writes OUTPUT, the source of ShippedTuningText(), from the .scl files in TUNINGS: the window
# steps through them wherever the program runs, installed or not.
file(GLOB files RELATIVE ${TUNINGS} ${TUNINGS}/*.scl)
list(SORT files)
set(rows "")
foreach(file ${files})
  file(READ ${TUNINGS}/${file} text)
  string(APPEND rows "    {\"${file}\", R\"qelscl(${text})qelscl\"},\n")
endforeach()
set(text "// Made by the build from tunings/.
#include \"session/tuning_choices.h\"

#include <utility>

namespace qel::io {

std::string_view ShippedTuningText(std::string_view file) {
  static constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
${rows}  };
  for (const auto& [name, text] : kTexts)
    if (name == file) return text;
  return {};
}

}  // namespace qel::io
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
