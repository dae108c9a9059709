// The byte forms every Standard MIDI File is made of: variable-length numbers, big-endian fields
// and chunks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qel::io {

using MidiBytes = std::vector<uint8_t>;

// Seven bits a byte, most significant first; at most four bytes (values up to 0x0FFFFFFF).
inline void PutVarLen(MidiBytes& out, uint32_t value) {
  uint8_t groups[4];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0 && n < 4);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

inline void PutBigEndian(MidiBytes& out, uint32_t value, int byte_count) {
  for (int shift = 8 * (byte_count - 1); shift >= 0; shift -= 8)
    out.push_back((value >> shift) & 0xFF);
}

// A chunk: four letters, the body's length, the body.
inline void PutChunk(MidiBytes& out, std::string_view type, const MidiBytes& body) {
  out.insert(out.end(), type.begin(), type.end());
  PutBigEndian(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
}

// The header chunk: format, number of tracks, ticks per quarter note.
inline void PutHeaderChunk(MidiBytes& out, uint16_t format, uint16_t tracks, uint16_t division) {
  MidiBytes body;
  PutBigEndian(body, format, 2);
  PutBigEndian(body, tracks, 2);
  PutBigEndian(body, division, 2);
  PutChunk(out, "MThd", body);
}

}  // namespace qel::io
