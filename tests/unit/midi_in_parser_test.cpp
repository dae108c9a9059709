// The MIDI input parser over byte streams as ports deliver them: running status and what cancels
// it, real time in the middle of a message, system exclusive of any length, junk.
#include "midi/midi_in_parser.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qel::io {
namespace {

using K = MidiKind;
using Bytes = std::vector<uint8_t>;
using Messages = std::vector<MidiMessage>;

// Feeds the bytes to the caller's parser and collects each message in the order the callback gets
// it. The parser comes by reference, so a half-read message, running status or an open SysEx
// carries over into the next call with the same parser.
Messages Parse(MidiInParser& parser, const Bytes& bytes) {
  Messages out;
  parser.Feed(bytes, [&](const MidiMessage& m) { out.push_back(m); });
  return out;
}

// Starts from a fresh parser, so no status or open SysEx from earlier bytes can affect the result.
Messages Parse(const Bytes& bytes) {
  MidiInParser parser;
  return Parse(parser, bytes);
}

// Spells messages out for failure output: the kind as its enum number, the channel counted from 0
// as in the status byte.
std::string Text(const Messages& messages) {
  std::string text;
  for (const MidiMessage& m : messages)
    text += "{" + std::to_string(int(m.kind)) + " ch" + std::to_string(m.channel) + " " +
            std::to_string(m.data1) + " " + std::to_string(m.data2) + "} ";
  return text;
}

TEST(MidiInParser, ByteStreamsBecomeMessages) {
  struct Case {
    const char* what;
    Bytes bytes;
    // In the order they complete, which need not be the order they begin: a clock inside a note on
    // comes out before that note. Empty means the bytes give no message at all.
    Messages expected;
  };
  // The low four bits of a channel status are the channel, so 0x93 is channel 3 and 0x8F channel
  // 15. Fields left out of an expected message, as in {K::kClock}, take their defaults.
  const Case cases[] = {
      {"note on", {0x90, 60, 100}, {{K::kNoteOn, 0, 60, 100}}},
      {"note on of velocity 0 is a note off", {0x93, 60, 0}, {{K::kNoteOff, 3, 60, 0}}},
      {"note off", {0x8F, 61, 64}, {{K::kNoteOff, 15, 61, 64}}},
      {"running status",
       {0x90, 60, 100, 62, 90, 60, 0},
       {{K::kNoteOn, 0, 60, 100}, {K::kNoteOn, 0, 62, 90}, {K::kNoteOff, 0, 60, 0}}},
      {"control change with running status",
       {0xB1, 1, 10, 1, 20},
       {{K::kControlChange, 1, 1, 10}, {K::kControlChange, 1, 1, 20}}},
      {"program change and channel pressure take one byte",
       {0xC2, 5, 6, 0xD2, 70},
       {{K::kProgramChange, 2, 5, 0},
        {K::kProgramChange, 2, 6, 0},
        {K::kChannelPressure, 2, 70, 0}}},
      {"pitch bend",
       {0xE0, 0x00, 0x40, 0x7F, 0x7F},
       {{K::kPitchBend, 0, 0, 0x40}, {K::kPitchBend, 0, 0x7F, 0x7F}}},
      {"poly pressure", {0xA4, 60, 33}, {{K::kPolyPressure, 4, 60, 33}}},
      {"clock in the middle of a note on",
       {0x90, 0xF8, 60, 0xF8, 100},
       {{K::kClock}, {K::kClock}, {K::kNoteOn, 0, 60, 100}}},
      {"every real-time byte",
       {0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF},
       {{K::kClock}, {K::kStart}, {K::kContinue}, {K::kStop}, {K::kActiveSensing}, {K::kReset}}},
      {"real time keeps running status",
       {0x90, 60, 1, 0xFA, 61, 2},
       {{K::kNoteOn, 0, 60, 1}, {K::kStart}, {K::kNoteOn, 0, 61, 2}}},
      {"song position pointer", {0xF2, 0x10, 0x02}, {{K::kSongPosition, 0, 0x10, 0x02}}},
      {"song select, tune request, quarter frame",
       {0xF3, 7, 0xF6, 0xF1, 0x35},
       {{K::kSongSelect, 0, 7, 0}, {K::kTuneRequest}, {K::kQuarterFrame, 0, 0x35, 0}}},
      {"system common cancels running status",
       {0x90, 60, 1, 0xF6, 61, 2},
       {{K::kNoteOn, 0, 60, 1}, {K::kTuneRequest}}},
      {"SysEx cancels running status",
       {0x90, 60, 1, 0xF0, 1, 2, 3, 0xF7, 61, 2},
       {{K::kNoteOn, 0, 60, 1}}},
      {"running status again after SysEx once a status comes",
       {0xB0, 7, 1, 0xF0, 0x7E, 0xF7, 0xB0, 7, 2, 7, 3},
       {{K::kControlChange, 0, 7, 1}, {K::kControlChange, 0, 7, 2}, {K::kControlChange, 0, 7, 3}}},
      {"real time inside SysEx", {0xF0, 1, 0xF8, 2, 0xF7}, {{K::kClock}}},
      {"a status ends an unterminated SysEx", {0xF0, 1, 2, 0x90, 60, 5}, {{K::kNoteOn, 0, 60, 5}}},
      {"a status cuts a message short", {0x90, 60, 0x80, 60, 0}, {{K::kNoteOff, 0, 60, 0}}},
      {"stray data bytes", {1, 2, 3, 0x90, 60, 9}, {{K::kNoteOn, 0, 60, 9}}},
      {"undefined real time is nothing and keeps the message",
       {0x90, 0xF9, 60, 0xFD, 9},
       {{K::kNoteOn, 0, 60, 9}}},
      {"undefined system common is ignored with its data", {0xF4, 1, 2, 0xF5, 3}, {}},
      {"undefined system common cancels running status",
       {0x90, 60, 1, 0xF5, 61, 2},
       {{K::kNoteOn, 0, 60, 1}}},
      {"a lone end of exclusive cancels running status",
       {0x90, 60, 1, 0xF7, 61, 2},
       {{K::kNoteOn, 0, 60, 1}}},
      {"song position takes no running status", {0xF2, 1, 2, 3, 4}, {{K::kSongPosition, 0, 1, 2}}},
  };
  // The streamed text is evaluated only when the comparison fails, so a passing case is parsed
  // once.
  for (const Case& c : cases)
    EXPECT_EQ(Parse(c.bytes), c.expected)
        << c.what << "\n  got      " << Text(Parse(c.bytes)) << "\n  expected " << Text(c.expected);
}

TEST(MidiInParser, SongPositionValues) {
  // The low seven bits come first on the wire: 0x10, 0x02 is 2 * 128 + 16 = 272, and the largest
  // position is 127 * 128 + 127 = 16383.
  const struct {
    uint8_t lsb, msb;
    int sixteenths;
  } cases[] = {{0, 0, 0},   {1, 0, 1},         {0x7F, 0, 127},
               {0, 1, 128}, {0x10, 0x02, 272}, {0x7F, 0x7F, 16383}};
  for (const auto& c : cases) {
    const Messages got = Parse({0xF2, c.lsb, c.msb});
    // An assert, not an expectation, because got[0] must exist for the next line.
    ASSERT_EQ(got.size(), 1u) << int(c.lsb) << " " << int(c.msb);
    EXPECT_EQ(got[0].value14(), c.sixteenths) << int(c.lsb) << " " << int(c.msb);
  }
}

// Whatever the bytes are split into, and fed a read at a time, the messages are the same.
TEST(MidiInParser, SplitAnywhereAcrossCalls) {
  // Mixes the states a cut could lose: running status, a clock between messages and inside SysEx,
  // and a Start between the data bytes of a control change. The lone 62 gives nothing, since 0xF0
  // arrives before its velocity.
  const Bytes stream = {0x90, 60, 100,  0xF8, 62,   0xF0, 1, 2,    0xF8, 3, 0xF7, 0xB0, 1,
                        0xFA, 64, 0xF2, 0x10, 0x02, 0xC0, 5, 0x80, 60,   0, 61,   0};
  const Messages whole = Parse(stream);
  // Three clock or Start messages, two control or program changes, a note on, a song position and
  // two note offs, the last by running status. Pinning the count keeps the comparisons below from
  // agreeing on a wrong result.
  ASSERT_EQ(whole.size(), 9u) << Text(whole);
  // Equal cuts, and cuts at either end, make empty parts, so feeding no bytes must also leave the
  // parser's state alone.
  for (size_t cut1 = 0; cut1 <= stream.size(); ++cut1)
    for (size_t cut2 = cut1; cut2 <= stream.size(); ++cut2) {
      // One parser for all three parts, but a new one for each pair of cuts, so nothing leaks
      // between pairs.
      MidiInParser parser;
      Messages got = Parse(parser, Bytes(stream.begin(), stream.begin() + long(cut1)));
      for (const Bytes& part : {Bytes(stream.begin() + long(cut1), stream.begin() + long(cut2)),
                                Bytes(stream.begin() + long(cut2), stream.end())}) {
        const Messages more = Parse(parser, part);
        got.insert(got.end(), more.begin(), more.end());
      }
      EXPECT_EQ(got, whole) << "cut at " << cut1 << " and " << cut2;
    }
}

// The peak resident size, which Linux reports in KiB. It does not fall when memory is freed, so
// growth beyond the earlier peak still shows afterwards.
long MaxResident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Megabytes of exclusive, fed in port-sized reads, take no memory, and the messages around them
// come through.
TEST(MidiInParser, SysExFloodInFlatMemory) {
  MidiInParser parser;
  // Ends inside an open SysEx, so the whole flood below is its content.
  Messages got = Parse(parser, {0x90, 60, 100, 0xF0});
  // 0x55 is below 0x80, hence a data byte that cannot end the SysEx.
  const Bytes chunk(4096, 0x55);
  Bytes with_clock = chunk;
  with_clock[100] = 0xF8;
  // Read after both chunks are allocated, so their own memory is not counted as growth.
  const long before_kib = MaxResident_kib();
  int clocks = 0;
  // 16384 reads of 4096 bytes make 64 MiB. Every 256th read, starting with the first, holds a
  // clock, which gives 64 clocks.
  for (int i = 0; i < 64 * 1024 * 1024 / 4096; ++i)
    parser.Feed(i % 256 == 0 ? with_clock : chunk, [&](const MidiMessage& m) {
      // Fails if flood bytes leak out as notes under the 0x90 sent before the SysEx.
      EXPECT_EQ(m.kind, K::kClock);
      ++clocks;
    });
  EXPECT_LT(MaxResident_kib() - before_kib, 1024) << "64 MiB of SysEx grew the memory";
  EXPECT_EQ(clocks, 64);
  // The first 62, 1 follows the end of the SysEx without a status and must be dropped; the second
  // pair has its own 0x90. Had running status survived, note 62 would appear twice.
  const Messages after = Parse(parser, {0xF7, 62, 1, 0x90, 62, 1});
  got.insert(got.end(), after.begin(), after.end());
  EXPECT_EQ(got, (Messages{{K::kNoteOn, 0, 60, 100}, {K::kNoteOn, 0, 62, 1}})) << Text(got);
}

}  // namespace
}  // namespace qel::io
