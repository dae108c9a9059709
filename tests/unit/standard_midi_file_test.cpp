/*
 * Feeds text recordings of MIDI events to ConvertMidiText and WriteStandardMidiFile and checks the
 * bytes and files that come out. The text is joined from lines, converted, and parsed back by
 * SmfReader into events with absolute times, which are compared with lists built by hand. ReadSmf
 * reports a parse error without stopping the test, so the tests check the number of tracks before
 * indexing. Many cases replace a line of a good recording by its index and so depend on the line
 * order in HeaderLines. The last group works in a temporary folder and also checks that no partial
 * or extra file is left.
 */
#include "midi/standard_midi_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// --- A small reader of Standard MIDI Files, written apart from the converter ----------------

struct SmfEvent {
  uint64_t ticks = 0;  // absolute
  Bytes bytes;  // status (made explicit under running status), then the bytes as in the file
  bool operator==(const SmfEvent&) const = default;
};

struct Smf {
  // Parsed values are unsigned 16-bit numbers, so -1 marks a field that was not read.
  int format = -1, ntrks = -1, division = -1;
  std::vector<uint32_t> track_lengths;
  std::vector<std::vector<SmfEvent>> tracks;
};

// Walks the bytes once from front to back. The first error is kept in error_ and ends the loops
// over tracks and events; reads past the end yield 0, so a short input cannot index outside the
// data.
class SmfReader {
 public:
  // Keeps a reference, so the vector must outlive the reader.
  explicit SmfReader(const Bytes& data) : d_(data) {}

  // Empty error() on success.
  Smf Read() {
    Smf smf;
    // The operands run from left to right: the tag is consumed before the length is read.
    if (!Tag("MThd") || U32() != 6) return Fail("bad MThd");
    smf.format = U16();
    smf.ntrks = U16();
    smf.division = U16();
    // After an error pos_ is no longer at a track boundary, so a further tag check would mean
    // nothing.
    for (int t = 0; t < smf.ntrks && error_.empty(); ++t) {
      if (!Tag("MTrk")) return Fail("bad MTrk tag");
      uint32_t length = U32();
      smf.track_lengths.push_back(length);
      // Checked before Track runs, so the end it gets lies within the data.
      if (pos_ + length > d_.size()) return Fail("track longer than the file");
      smf.tracks.push_back(Track(pos_ + length));
    }
    // The empty Smf that Fail returns is dropped here: the caller gets the tracks as read, with
    // error() set.
    if (error_.empty() && pos_ != d_.size()) Fail("bytes after the last track");
    return smf;
  }

  const std::string& error() const { return error_; }

 private:
  // Reads events from pos_ up to end, where exactly one end-of-track event must come last. The
  // loop tests the position only between events, so an event that runs over the end is caught
  // afterwards.
  std::vector<SmfEvent> Track(size_t end) {
    std::vector<SmfEvent> events;
    uint64_t ticks = 0;
    uint8_t running = 0;
    bool ended = false;
    while (pos_ < end && error_.empty()) {
      // Tested at the top of the loop, so bytes left over after the end-of-track event are an
      // error, while a track that stops right there is not.
      if (ended) {
        Fail("event after end of track");
        break;
      }
      // The file holds deltas and the sum makes them absolute: 0, 29, 1 become 0, 29, 30.
      ticks += VarLen();
      SmfEvent e{ticks, {}};
      // Looked at without being consumed: under running status this byte is already the first data
      // byte, and the loop below has to read it.
      uint8_t status = Peek();
      if (status & 0x80) {
        ++pos_;
      } else if (running) {
        // A status byte has its top bit set, so 0 in running can stand for "none yet".
        status = running;
      } else {
        Fail("data byte without status");
        break;
      }
      e.bytes.push_back(status);
      if (status == 0xFF) {  // type, length and data, kept as they stand in the file
        // start lies after the 0xFF, which is already in e.bytes; the copy below takes the type,
        // the length as encoded and the data.
        size_t start = pos_;
        uint8_t type = Byte();
        uint64_t length = VarLen();
        for (uint64_t i = 0; i < length; ++i) Byte();
        // A truncated meta event is dropped instead of being recorded in part.
        if (!error_.empty()) break;
        e.bytes.insert(e.bytes.end(), d_.begin() + start, d_.begin() + pos_);
        ended = type == 0x2F;
        // A meta event cancels running status, so a data byte straight after one is reported as
        // having no status.
        running = 0;
      } else if (status < 0xF0) {
        // The mask folds 0xC0 and 0xD0 together, the two kinds with one data byte: 0xD1 & 0xE0 is
        // 0xC0, giving 1, while 0x91 & 0xE0 is 0x80, giving 2.
        int data_bytes = (status & 0xE0) == 0xC0 ? 1 : 2;
        for (int i = 0; i < data_bytes; ++i) e.bytes.push_back(Byte());
        running = status;
      } else {
        Fail("unexpected system event");
        break;
      }
      events.push_back(e);
    }
    // Here pos_ can only be beyond end, because the loop goes on while it is below.
    if (error_.empty() && pos_ != end) Fail("event crosses the track's end");
    if (error_.empty() && !ended) Fail("track without end of track");
    return events;
  }

  // Seven bits per byte, highest group first, with the top bit set on all but the last byte: 0x81
  // 0x00 gives (1 << 7) | 0 = 128. Four bytes reach 268435455.
  uint64_t VarLen() {
    uint64_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = Byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    Fail("variable-length number over four bytes");
    return 0;
  }
  // Stops after the first byte that differs and leaves pos_ there; the callers give up at once, so
  // nothing is rewound.
  bool Tag(const char* tag) {
    for (int i = 0; i < 4; ++i)
      if (Byte() != static_cast<uint8_t>(tag[i])) return false;
    return true;
  }
  // At the end of the data this returns 0 without an error. Track takes that for a data byte, and
  // then either Byte reports the truncation or the missing status is reported.
  uint8_t Peek() { return pos_ < d_.size() ? d_[pos_] : 0; }
  uint8_t Byte() {
    if (pos_ >= d_.size()) {
      Fail("truncated");
      return 0;
    }
    return d_[pos_++];
  }
  uint32_t U16() { return (Byte() << 8) | Byte(); }
  uint32_t U32() { return (U16() << 16) | U16(); }
  // Keeps the first reason, since later ones tend to follow from it: a truncated header stays
  // "truncated" although Read then calls it a bad MThd. The empty result lets Read fail in a
  // single return statement.
  Smf Fail(const std::string& why) {
    if (error_.empty()) error_ = why + " at byte " + std::to_string(pos_);
    return {};
  }

  const Bytes& d_;
  // Moves forward only, in Byte and where Track steps over a status byte.
  size_t pos_ = 0;
  std::string error_;
};

// A parse error fails the test but does not end it, and the Smf may then be empty or hold fewer
// tracks than its header says.
Smf ReadSmf(const Bytes& data) {
  SmfReader reader(data);
  Smf smf = reader.Read();
  EXPECT_EQ(reader.error(), "");
  return smf;
}

// --- Texts as the recorder writes them ------------------------------------------------------

const std::string kTrackName = "Major      Mira...";
// The byte-exact test below repeats both texts and writes their lengths, 18 and 34, as literal
// bytes, so a change here has to be made there too.
const std::string kCopyright = "12-22-2026 by The Zelvarine v. 3.0";

// A time as the recorder writes it: a blank or minus sign, the digits, a blank.
std::string TimeField(long t) { return (t < 0 ? "-" : " ") + std::to_string(t < 0 ? -t : t) + " "; }

std::vector<std::string> HeaderLines(const std::string& track_name = kTrackName) {
  return {"MFile 0 1 120", "MTrk", "0 Meta TrkName \"" + track_name + "\"",
          "0 Meta Copyright \"" + kCopyright + "\"", "0 TimeSig 4/4 24 8", "0 Tempo 600000"};
}

// A recording of the notes, one every 30 ticks, sounding 29; the end line at the last step's end.
std::vector<std::string> RecordingLines(const std::vector<int>& notes) {
  std::vector<std::string> lines = HeaderLines();
  long t = 0;
  for (int n : notes) {
    lines.push_back(TimeField(t) + " On ch=2 n=" + std::to_string(n) + " v=64");
    t += 30;
    lines.push_back(TimeField(t - 1) + " Off ch=2 n=" + std::to_string(n) + " v=64");
  }
  lines.push_back(TimeField(t) + " Meta TrkEnd");
  lines.push_back("TrkEnd");
  return lines;
}

// The last line gets an ending as well; one test cuts those two characters off again.
std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

// Writes the length as a single byte, which holds up to 127; the test with the longer name builds
// its own bytes.
Bytes MetaBytes(uint8_t type, const std::string& text) {
  EXPECT_LT(text.size(), 128u);
  Bytes b = {0xFF, type, static_cast<uint8_t>(text.size())};
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// What HeaderLines must turn into, in the same order. The time signature stores the denominator as
// a power of two, so 4 becomes 2, and the tempo 600000 is 0x0927C0 in three bytes.
std::vector<SmfEvent> HeaderEvents() {
  return {{0, MetaBytes(0x03, kTrackName)},
          {0, MetaBytes(0x02, kCopyright)},
          {0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}},
          {0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}}};
}

// A refused text yields an empty Smf. The failure is added without ending the test because
// GoogleTest's fatal checks need a function returning void.
Smf ConvertAndRead(const std::string& text) {
  std::optional<Bytes> smf = ConvertMidiText(text);
  if (!smf) {
    ADD_FAILURE() << "conversion refused:\n" << text.substr(0, 2000);
    return {};
  }
  return ReadSmf(*smf);
}

// --- Conversion -----------------------------------------------------------------------------

TEST(StandardMidiFile, OneNoteGivesExactlyTheseBytes) {
  // The text has absolute times 0, 29 and 30, and the bytes have the deltas 0, 29 and 1. Channels
  // count from 1 in the text and from 0 in the status byte, so ch=2 gives 0x91 and 0x81.
  const std::string text = Join({"MFile 0 1 120", "MTrk", "0 Meta TrkName \"Major      Mira...\"",
                                 "0 Meta Copyright \"12-22-2026 by The Zelvarine v. 3.0\"",
                                 "0 TimeSig 4/4 24 8", "0 Tempo 600000", " 0  On ch=2 n=72 v=64",
                                 " 29  Off ch=2 n=72 v=64", " 30  Meta TrkEnd", "TrkEnd"});
  Bytes track = {0x00, 0xFF, 0x03, 18};
  track.insert(track.end(), kTrackName.begin(), kTrackName.end());
  track.insert(track.end(), {0x00, 0xFF, 0x02, 34});
  track.insert(track.end(), kCopyright.begin(), kCopyright.end());
  track.insert(track.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,  // 4/4 24 8
                             0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,        // 600000
                             0x00, 0x91, 72, 64,                              // On, channel 2
                             29, 0x81, 72, 64,                                // Off
                             1, 0xFF, 0x2F, 0x00});
  // The track comes to 87 bytes, so its four-byte length needs only the last byte.
  Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120,
                    'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
  expected.insert(expected.end(), track.begin(), track.end());
  EXPECT_EQ(ConvertMidiText(text), expected);

  // Running the reader over hand-written bytes checks the reader itself, on which the later tests
  // rely.
  Smf smf = ReadSmf(expected);
  ASSERT_EQ(smf.tracks.size(), 1u);
  std::vector<SmfEvent> events = HeaderEvents();
  events.push_back({0, {0x91, 72, 64}});
  events.push_back({29, {0x81, 72, 64}});
  events.push_back({30, {0xFF, 0x2F, 0x00}});
  EXPECT_EQ(smf.tracks[0], events);
}

TEST(StandardMidiFile, RecordingWithoutNotes) {
  Smf smf = ConvertAndRead(Join(RecordingLines({})));
  EXPECT_EQ(smf.format, 0);
  EXPECT_EQ(smf.ntrks, 1);
  EXPECT_EQ(smf.division, 120);
  ASSERT_EQ(smf.tracks.size(), 1u);
  std::vector<SmfEvent> events = HeaderEvents();
  events.push_back({0, {0xFF, 0x2F, 0x00}});
  EXPECT_EQ(smf.tracks[0], events);
}

TEST(StandardMidiFile, LongRecordingKeepsEveryEventAndTime) {
  std::vector<int> notes(2000);
  // 37 is odd, so each run of 128 steps visits all 128 note numbers, and i / 128 shifts the next
  // run by one: step 0 plays 0, step 1 plays 37, step 128 plays 1.
  for (int i = 0; i < int(notes.size()); ++i) notes[i] = (i * 37 + i / 128) % 128;
  const std::string text = Join(RecordingLines(notes));
  ASSERT_GT(text.size(), 100000u);  // as large as a recording stopped by the size limit

  Smf smf = ConvertAndRead(text);
  ASSERT_EQ(smf.tracks.size(), 1u);
  std::vector<SmfEvent> expected = HeaderEvents();
  // Step i starts at 30 * i and ends 29 ticks later, so the 2000 steps put the end of track at
  // 60000. Any slip in a delta would move all the events after it.
  for (size_t i = 0; i < notes.size(); ++i) {
    uint8_t n = static_cast<uint8_t>(notes[i]);
    expected.push_back({30 * i, {0x91, n, 64}});
    expected.push_back({30 * i + 29, {0x81, n, 64}});
  }
  expected.push_back({30 * notes.size(), {0xFF, 0x2F, 0x00}});
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(smf.tracks[0].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(smf.tracks[0][i], expected[i]) << "event " << i;
  }
}

TEST(StandardMidiFile, LineFeedsAloneAndStrayBlankLinesGiveTheSameFile) {
  const std::vector<std::string> lines = RecordingLines({60, 61, 62});
  std::optional<Bytes> crlf = ConvertMidiText(Join(lines));
  // Without this check two refusals would compare equal below and the test would pass.
  ASSERT_TRUE(crlf);
  EXPECT_EQ(ConvertMidiText(Join(lines, "\n")), crlf);
  std::string no_last_eol = Join(lines);
  // Removes the final carriage return and line feed.
  no_last_eol.resize(no_last_eol.size() - 2);
  EXPECT_EQ(ConvertMidiText(no_last_eol), crlf);
  EXPECT_EQ(ConvertMidiText(Join(lines) + "\r\n  \r\n"), crlf);
  // Blanks and tabs around a line must not matter either.
  EXPECT_EQ(ConvertMidiText("\t" + Join(lines, " \t\n")), crlf);
}

// The converted time stays at the latest one reached: times 0, 29, 10, 59 come out as 0, 29, 29,
// 59. The 59 is measured from 29, not from 10, so a backward step does not shift what follows.
TEST(StandardMidiFile, TimesGoingBackwardsGiveZeroDeltas) {
  struct Case {
    std::vector<std::string> events;
    std::vector<uint64_t> ticks;  // of the events after the header
  };
  const Case cases[] = {
      {{"-30  Meta TrkEnd"}, {0}},  // an end line written at the last note's start, no note
      {{" 0  On ch=2 n=72 v=64", " 29  Off ch=2 n=72 v=64", " 0  Meta TrkEnd"}, {0, 29, 29}},
      // Later events keep their own times.
      {{" 0  On ch=2 n=72 v=64", " 29  Off ch=2 n=72 v=64", " 10  On ch=2 n=73 v=64",
        " 59  Off ch=2 n=73 v=64", " 60  Meta TrkEnd"},
       {0, 29, 29, 59, 60}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = HeaderLines();
    lines.insert(lines.end(), c.events.begin(), c.events.end());
    lines.push_back("TrkEnd");
    Smf smf = ConvertAndRead(Join(lines));
    ASSERT_EQ(smf.tracks.size(), 1u) << c.events[0];
    ASSERT_EQ(smf.tracks[0].size(), 4 + c.ticks.size()) << c.events[0];
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      // The four header events come first, so the events of the case start at index 4.
      EXPECT_EQ(smf.tracks[0][4 + i].ticks, c.ticks[i]) << c.events[0] << ", event " << i;
    }
  }
}

TEST(StandardMidiFile, DeltaTimesAsVariableLengthNumbers) {
  struct Case {
    uint32_t delta;
    Bytes encoded;
  };
  // The values sit on both sides of each change in length: 127 is the last to fit in one byte, and
  // 128 needs two.
  const Case cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {8191, {0xBF, 0x7F}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x81, 0x80, 0x00}},
      {2097151, {0xFF, 0xFF, 0x7F}},
      {2097152, {0x81, 0x80, 0x80, 0x00}},
      {268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    const std::string t = std::to_string(c.delta);
    // Both events stand at the same time, so the first carries the delta under test and the end of
    // track follows with delta 0.
    std::optional<Bytes> smf =
        ConvertMidiText(Join({"MFile 0 1 120", "MTrk", t + " Tempo 500000", t + " Meta TrkEnd", "TrkEnd"}));
    ASSERT_TRUE(smf) << c.delta;
    Bytes expected = c.encoded;
    expected.insert(expected.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
    // Skips the 14 bytes of the file header and the 8 bytes of the track's tag and length.
    EXPECT_EQ(Bytes(smf->begin() + 22, smf->end()), expected) << c.delta;
  }
  // A delta that needs more than four bytes cannot be written.
  EXPECT_FALSE(ConvertMidiText(
      Join({"MFile 0 1 120", "MTrk", "268435456 Meta TrkEnd", "TrkEnd"})));
}

// Goes to the limits of the fields: tempo 16777215 fills its three bytes, and channels 1 and 16
// give 0x90 and 0x8F. The denominator 8 is stored as 3, and an On with velocity 0 stays an On.
TEST(StandardMidiFile, OtherValuesOfTheFields) {
  Smf smf = ConvertAndRead(Join({"MFile 1 2 480", "MTrk", "0 TimeSig 6/8 36 8", "0 Tempo 16777215",
                                 "0 Meta TrkEnd", "TrkEnd", "MTrk", "5 On ch=1 n=0 v=0",
                                 "7 Off ch=16 n=127 v=127", "7 Meta TrkEnd", "TrkEnd"}));
  EXPECT_EQ(smf.format, 1);
  EXPECT_EQ(smf.ntrks, 2);
  EXPECT_EQ(smf.division, 480);
  ASSERT_EQ(smf.tracks.size(), 2u);
  EXPECT_EQ(smf.tracks[0], (std::vector<SmfEvent>{{0, {0xFF, 0x58, 0x04, 6, 3, 36, 8}},
                                                  {0, {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}},
                                                  {0, {0xFF, 0x2F, 0x00}}}));
  EXPECT_EQ(smf.tracks[1], (std::vector<SmfEvent>{
                               {5, {0x90, 0, 0}}, {7, {0x8F, 127, 127}}, {7, {0xFF, 0x2F, 0x00}}}));
}

TEST(StandardMidiFile, EscapesInTexts) {
  struct Case {
    std::string quoted;  // between the quotes in the text file
    std::string bytes;   // in the meta event
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {R"(say \"hi\")", "say \"hi\""},
      {R"(back\\slash)", "back\\slash"},
      {R"(a\nb\rc\td)", "a\nb\rc\td"},
      {R"(\01)", std::string("\0" "1", 2)},  // \0 is one zero byte, the digit after it is text
      {R"(\x41\x7e\xFF)", "A~\xFF"},
      {"code page \xB2\xDB", "code page \xB2\xDB"},  // bytes above 127 as they are
      {"tab\tin it", "tab\tin it"},
      {"  blanks  ", "  blanks  "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = RecordingLines({});
    lines[2] = "0 Meta TrkName \"" + c.quoted + "\"";
    Smf smf = ConvertAndRead(Join(lines));
    ASSERT_EQ(smf.tracks.size(), 1u) << c.quoted;
    // MetaBytes counts the unescaped text, so the stored length must too: \x41\x7e\xFF is three
    // bytes, not twelve.
    EXPECT_EQ(smf.tracks[0][0].bytes, MetaBytes(0x03, c.bytes)) << c.quoted;
  }
}

TEST(StandardMidiFile, LongTrackNameHasATwoByteLength) {
  // The recorder's track name: scale name, the 255-character caption and the compression factor.
  const std::string name = "Major      " + std::string(255, 'x') + "Compression Factor = 4";
  std::vector<std::string> lines = RecordingLines({64});
  lines[2] = "0 Meta TrkName \"" + name + "\"";
  Smf smf = ConvertAndRead(Join(lines));
  ASSERT_EQ(smf.tracks.size(), 1u);
  // 11 + 255 + 22 characters.
  ASSERT_EQ(name.size(), 288u);
  Bytes expected = {0xFF, 0x03, 0x82, 0x20};  // 2 * 128 + 32
  expected.insert(expected.end(), name.begin(), name.end());
  EXPECT_EQ(smf.tracks[0][0].bytes, expected);
  // Four header events, then On, Off and the end of track.
  EXPECT_EQ(smf.tracks[0].size(), 7u);
}

TEST(StandardMidiFile, MalformedTextIsRefused) {
  // With one note the lines after the header are On (6), Off (7), Meta TrkEnd (8) and TrkEnd (9).
  const std::vector<std::string> good = RecordingLines({72});
  // The unedited text must convert, or the refusals below would prove nothing about the edits.
  ASSERT_TRUE(ConvertMidiText(Join(good)));
  struct Case {
    const char* why;
    int line;  // replaced, or -1 to append
    std::string text;
    bool insert = false;  // before the line instead of replacing it
  };
  // Each case makes one edit. The last appended track is well formed in itself and fails because
  // the header counts one track.
  const Case cases[] = {
      {"empty header", 0, ""},
      {"no header", 0, "MTrk"},
      {"header word", 0, "MFILE 0 1 120"},
      {"format", 0, "MFile 3 1 120"},
      {"format 0 with two tracks", 0, "MFile 0 2 120"},
      {"no tracks", 0, "MFile 1 0 120"},
      {"division 0", 0, "MFile 0 1 0"},
      {"SMPTE division", 0, "MFile 0 1 -25 40"},
      {"header extra", 0, "MFile 0 1 120 7"},
      {"header short", 0, "MFile 0 1"},
      {"track word", 1, "MTrack"},
      {"unterminated text", 2, "0 Meta TrkName \"Major"},
      {"text then more", 2, "0 Meta TrkName \"Major\" x"},
      {"text glued", 2, "0 Meta TrkName \"Major\"x"},
      {"unknown escape", 2, R"(0 Meta TrkName "a\qb")"},
      {"short hex escape", 2, R"(0 Meta TrkName "a\x4")"},
      {"bad hex escape", 2, R"(0 Meta TrkName "a\x4g")"},
      {"backslash at the end", 2, "0 Meta TrkName \"a\\"},
      {"text without quotes", 2, "0 Meta TrkName Major"},
      {"unknown meta", 3, "0 Meta Lyric \"la\""},
      {"time signature 4/3", 4, "0 TimeSig 4/3 24 8"},
      {"time signature 4/0", 4, "0 TimeSig 4/0 24 8"},
      {"time signature short", 4, "0 TimeSig 4/4 24"},
      {"time signature 256", 4, "0 TimeSig 256/4 24 8"},
      {"tempo too large", 5, "0 Tempo 16777216"},
      {"tempo missing", 5, "0 Tempo"},
      {"tempo then more", 5, "0 Tempo 600000 1"},
      {"channel 0", 6, " 0  On ch=0 n=72 v=64"},
      {"channel 17", 6, " 0  On ch=17 n=72 v=64"},
      {"note 128", 6, " 0  On ch=2 n=128 v=64"},
      {"negative note", 6, " 0  On ch=2 n=-1 v=64"},
      {"velocity 128", 7, " 29  Off ch=2 n=72 v=128"},
      {"fields out of order", 6, " 0  On n=72 ch=2 v=64"},
      {"field without number", 6, " 0  On ch= n=72 v=64"},
      {"field missing", 6, " 0  On ch=2 n=72"},
      {"unknown event", 6, " 0  Par ch=2 c=7 v=100"},
      {"event name case", 6, " 0  on ch=2 n=72 v=64"},
      {"time not a number", 6, "zero  On ch=2 n=72 v=64"},
      {"time with a plus", 6, "+0  On ch=2 n=72 v=64"},
      {"time alone", 6, " 0 "},
      {"stray carriage return", 6, " 0  On ch=2 n=72\r v=64"},
      {"no end of track event", 8, " 30  Off ch=2 n=72 v=64"},
      {"event after the end of track", 9, " 30  On ch=2 n=72 v=64", true},
      {"two ends of track", 9, " 30  Meta TrkEnd", true},
      {"text after the last track", -1, "junk"},
      {"a second track the header does not count", -1, "MTrk\r\n0 Meta TrkEnd\r\nTrkEnd"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = good;
    if (c.line < 0) {
      lines.push_back(c.text);
    } else if (c.insert) {
      lines.insert(lines.begin() + c.line, c.text);
    } else {
      lines[c.line] = c.text;
    }
    EXPECT_FALSE(ConvertMidiText(Join(lines))) << c.why;
  }
  EXPECT_FALSE(ConvertMidiText(""));
  EXPECT_FALSE(ConvertMidiText(Join({good.begin(), good.end() - 1})));  // no TrkEnd line
  EXPECT_FALSE(ConvertMidiText(Join({good.begin(), good.begin() + 6})));  // cut short
}

// --- Writing the file -----------------------------------------------------------------------

class StandardMidiFileWrite : public ::testing::Test {
 protected:
  // The stream is a temporary, so the file is flushed and closed when the statement ends. Binary
  // mode keeps the line endings as they are, and text_ holds the copy to compare with later.
  void WriteText(const std::string& text) {
    std::ofstream(text_path_, std::ios::binary) << text;
    text_ = text;
  }
  static std::string ReadFile(const std::string& path) { return test::ReadFile(path); }
  // Lists the folder itself without descending, so a leftover temporary file beside the .mid would
  // show up.
  std::set<std::string> Names(const fs::path& dir) const {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
  }
  void ExpectTextUnchanged() { EXPECT_EQ(ReadFile(text_path_), text_); }

  // Members are initialised in the order they are declared: dir_ needs folder_, and both paths
  // need dir_.
  const test::TempFolder folder_;
  const fs::path dir_ = folder_.path();
  const std::string text_path_ = (dir_ / "TXT2MIDI.000").string();
  const std::string mid_path_ = (dir_ / "TXT2MIDI.000.mid").string();
  std::string text_;
};

TEST_F(StandardMidiFileWrite, WritesTheConvertedBytesBesideTheText) {
  WriteText(Join(RecordingLines({72, 74, 76})));
  // An existing file must be replaced, not appended to; comparing the whole content below shows
  // it.
  std::ofstream(mid_path_) << "an older file of that name";
  ASSERT_TRUE(WriteStandardMidiFile(text_, mid_path_));
  std::optional<Bytes> expected = ConvertMidiText(text_);
  ASSERT_TRUE(expected);
  std::string written = ReadFile(mid_path_);
  EXPECT_EQ(Bytes(written.begin(), written.end()), *expected);
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"TXT2MIDI.000", "TXT2MIDI.000.mid"}));
  ExpectTextUnchanged();
}

TEST_F(StandardMidiFileWrite, MalformedTextLeavesNoFileAndAnOlderOneAsItWas) {
  // The six header lines take 149 bytes, so all that is left of the first note line is its leading
  // blank. Changing the header texts moves the cut.
  WriteText(Join(RecordingLines({72})).substr(0, 150));  // cut in the middle of a line
  EXPECT_FALSE(WriteStandardMidiFile(text_, mid_path_));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"TXT2MIDI.000"}));

  // An older file has to survive, so the refusal must come before the target is touched.
  std::ofstream(mid_path_) << "older";
  EXPECT_FALSE(WriteStandardMidiFile(text_, mid_path_));
  EXPECT_EQ(ReadFile(mid_path_), "older");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"TXT2MIDI.000", "TXT2MIDI.000.mid"}));
  ExpectTextUnchanged();
}

TEST_F(StandardMidiFileWrite, UnwritablePlacesLeaveNothingBehind) {
  WriteText(Join(RecordingLines({72})));
  // A folder that does not exist, a "folder" that is a file, and a name taken by a folder.
  EXPECT_FALSE(WriteStandardMidiFile(text_, (dir_ / "none" / "x.mid").string()));
  EXPECT_FALSE(WriteStandardMidiFile(text_, text_path_ + "/x.mid"));
  fs::create_directory(mid_path_);
  // Names does not look inside folders, so the content of this one is read back separately.
  std::ofstream((fs::path(mid_path_) / "inside").string()) << "kept";
  EXPECT_FALSE(WriteStandardMidiFile(text_, mid_path_));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"TXT2MIDI.000", "TXT2MIDI.000.mid"}));
  EXPECT_EQ(ReadFile((fs::path(mid_path_) / "inside").string()), "kept");
  ExpectTextUnchanged();
}

TEST_F(StandardMidiFileWrite, AWriteThatFailsHalfwayLeavesNothingBehind) {
  std::vector<int> notes(2000, 60);
  WriteText(Join(RecordingLines(notes)));
  // Well above the limit of 4096 set below, so the write cannot fit.
  ASSERT_GT(ConvertMidiText(text_)->size(), 10000u);

  // Files may grow to 4096 bytes only: the .mid's write fails part way (even for root).
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Copying the old limit keeps the hard limit, and so the soft one can be raised again
  // afterwards.
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  // Crossing the limit raises SIGXFSZ, which ends the process by default. Once it is ignored the
  // write returns an error instead, so this has to come before the limit is lowered.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = WriteStandardMidiFile(text_, mid_path_);
  // The limit holds for the whole process, so it is lifted before the checks, which may have to
  // write output themselves.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"TXT2MIDI.000"}));
  ExpectTextUnchanged();
}

}  // namespace
}  // namespace qel
