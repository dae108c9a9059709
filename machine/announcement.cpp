/*
 * Builds the short and the full message about a list of files, and finds their common folder if
 * there is one.
 */
#include "machine/announcement.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qel::io {
namespace {

namespace fs = std::filesystem;

std::string Listed(std::string_view verb, const std::vector<std::string>& items) {
  std::string text(verb);
  for (size_t i = 0; i < items.size(); ++i) {
    // The first item is tested before the last, so a single one gets no "and"; three give "VERB a,
    // b and c".
    text += i == 0 ? " " : i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

Announcement AnnounceFiles(std::string_view verb, const std::vector<std::string>& paths) {
  std::vector<std::string> names, whole;
  std::vector<fs::path> folders;
  for (const std::string& path : paths) {
    names.push_back(fs::path(path).filename().string());
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    whole.push_back(error ? path : absolute.lexically_normal().string());
    // A path that cannot be made absolute stays as given and counts as an empty folder, so mixed
    // with resolved ones it leaves the common folder empty.
    folders.push_back(error ? fs::path() : fs::path(whole.back()).parent_path());
  }
  const bool one_folder =
      !folders.empty() && std::all_of(folders.begin(), folders.end(),
                                      [&](const fs::path& f) { return f == folders.front(); });
  return {Listed(verb, names), Listed(verb, whole), one_folder ? folders.front().string() : ""};
}

}  // namespace qel::io
