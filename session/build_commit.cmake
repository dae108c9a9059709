# Writes OUTPUT, the source of BuildCommit(), from the commit checked out in SOURCE_DIR. Run at
# every build; the file is only rewritten when the commit changed, so nothing rebuilds needlessly.
set(commit unknown)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=7 HEAD
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND NOT head STREQUAL "")
    set(commit ${head})
  endif()
endif()
set(text "// Made by the build.\n#include \"session/version.h\"\n\nstd::string_view qel::io::BuildCommit() { return \"${commit}\"; }\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
