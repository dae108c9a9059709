// The journal reader under fuzzing. The input is the bytes of a journal file, as a replay would
// be given it. Each is read twice, as text (ParseJournal) and as a file (LoadJournal, through a
// file in memory, whose reader goes by 64 KiB chunks): both must take the same journals and
// refuse the rest for the same line. A journal taken must read back the same from what the program
// writes of it. A difference aborts, as a sanitizer's report does.
#include <unistd.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "session/session_journal.h"
#include "session/version.h"

namespace {

using qel::io::SessionJournal;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "journal fuzz: %s\n", what);
  std::abort();
}

// The input as a file: a memory file, reached by a path as LoadJournal wants one.
struct MemoryFile {
  int fd = memfd_create("journal", MFD_CLOEXEC);
  ~MemoryFile() { close(fd); }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

std::optional<SessionJournal> ReadAsFile(std::string_view text, std::string_view engine,
                                         std::string* error) {
  MemoryFile file;
  Check(file.fd >= 0, "no memory file");
  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(file.fd, text.data() + done, text.size() - done);
    Check(wrote > 0, "the memory file cannot be written");
    done += size_t(wrote);
  }
  return qel::io::LoadJournal(file.path(), engine, error);
}

// What is wrong when the two readers disagree; nullptr when they agree.
const char* Disagreement(std::string_view text, const std::optional<SessionJournal>& parsed,
                         const std::string& text_error, const std::optional<SessionJournal>& loaded,
                         const std::string& file_error) {
  if (parsed && parsed->version == qel::io::kProgramVersion)
    return loaded == parsed ? nullptr : "the file reader read another journal than the text reader";
  if (loaded) return "the file reader took a journal the text reader refused";
  if (parsed)
    return file_error.starts_with("it was kept by version ")
               ? nullptr
               : "a journal of another version was not refused as one";
  if (text.empty())
    return file_error == "it is empty" ? nullptr : "an empty file was not refused as empty";
  if (text_error == "line 1: the journal's earlier form")
    return file_error.find("earlier form") != std::string::npos
               ? nullptr
               : "a journal of the earlier form was not refused as one";
  return file_error == "it is damaged (" + text_error + ")"
             ? nullptr
             : "the file reader refused another line, or for another reason, than the text reader";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string text_error;
  const std::optional<SessionJournal> parsed = qel::io::ParseJournal(text, &text_error);
  if (parsed) {
    const std::string written = qel::io::JournalText(*parsed);
    Check(qel::io::ParseJournal(written, nullptr) == parsed,
          "a journal read does not read back the same from its text");
  }
  std::string file_error;
  const std::optional<SessionJournal> loaded =
      ReadAsFile(text, parsed ? parsed->engine : "", &file_error);
  if (const char* what = Disagreement(text, parsed, text_error, loaded, file_error)) {
    std::fprintf(stderr, "journal fuzz: %s\n  as text: %s\n  as a file: %s\n", what,
                 parsed ? "taken" : text_error.c_str(), loaded ? "taken" : file_error.c_str());
    std::abort();
  }
  return 0;
}
