// A text file the program reads (a map, a tuning): opened without blocking, so a FIFO cannot hold
// the program up, and taken only from a regular file.
#pragma once

#include <cstddef>
#include <string>

namespace qel::io {

// Reads at most max_bytes + 1 bytes of path into *text (one byte over the limit tells a file too
// large, or one that grew while read). Returns why it could not be read ("cannot read it: ...",
// "it is a folder", "it is not a regular file"), or "" when read.
std::string ReadInputText(const std::string& path, size_t max_bytes, std::string* text);

}  // namespace qel::io
