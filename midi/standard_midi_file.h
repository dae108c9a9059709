// Turns a MIDI text file (the line form the t2mf converter reads, as MIDIWRIT writes it) into a
// Standard MIDI File, so a recording opens in any sequencer without a separate converter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The bytes of the Standard MIDI File for the text, event for event what t2mf makes of it (no
// running status), or nullopt when the text holds anything unknown or malformed.
//
// Accepted, line by line (CR LF or LF; blanks and tabs around tokens; empty lines skipped):
//   MFile <format 0..2> <ntrks 1..65535> <division 1..32767>   (format 0 has one track)
//   then ntrks times: MTrk, event lines, TrkEnd
// An event line is an absolute time in ticks (digits, optionally after a minus sign) and one of
//   On ch=<1..16> n=<0..127> v=<0..127>        Off ch=<1..16> n=<0..127> v=<0..127>
//   Meta TrkName "<text>"   Meta Copyright "<text>"   Meta TrkEnd (the last event of a track)
//   TimeSig <n>/<d> <clocks> <32nds>  (d a power of two)     Tempo <0..16777215>
// A time earlier than the one before gives a delta of 0; the next events keep their own times.
// Inside a quoted text: \" \\ \n \r \t, \0 (one zero byte, what follows is not octal), \xhh
// (exactly two hex digits); any other escape is refused; other bytes are taken as they are.
std::optional<std::vector<uint8_t>> ConvertMidiText(std::string_view text);

// Writes the Standard MIDI File of the text to mid_path as one whole output (never a partial
// file, never through a link or into anything but a regular file). False on any failure, and
// what stood at mid_path is then as it was; each failure is said on standard error.
bool WriteStandardMidiFile(std::string_view text, const std::string& mid_path);

}  // namespace qel
