// What the user is told when a file they keep is begun or written: briefly, by file names, where
// they look (the window's title), and in full, by whole paths, on standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel::io {

struct Announcement {
  std::string brief;   // "saved qel-shot-003.png"
  std::string full;    // "saved /home/me/qel-shot-003.png"
  std::string folder;  // "/home/me", where the files went; empty when they went to several
  bool operator==(const Announcement&) const = default;
};

// "VERB a", "VERB a and b", "VERB a, b and c": the files by their names and by whole paths
// (relative ones taken from the working folder), and the folder that holds them all.
Announcement AnnounceFiles(std::string_view verb, const std::vector<std::string>& paths);

}  // namespace qel::io
