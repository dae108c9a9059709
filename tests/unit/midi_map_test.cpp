// The MIDI map: the default mapping gives the keys its table says, a map file's lines are taken
// or refused each with its reason, and a binding written reads back the same.
#include "session/midi_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/key_names.h"
#include "session/key_script.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

using K = MidiKind;

// A message that gives no key shows as "(none)" rather than dropping out, so the list of results
// keeps one entry for each message sent.
std::string Name(KeyText key) { return key.empty() ? "(none)" : KeyToken(key); }

// Messages in turn, through one map: the key each gives.
TEST(MidiMap, DefaultMappingGivesItsKeys) {
  struct Case {
    const char* what;
    // Message i is answered by key i, so the two lists of a case must be equally long. Order
    // matters: what a controller message gives depends on the values that came before it.
    std::vector<MidiMessage> messages;
    std::vector<std::string> keys;
  };
  // A stepping controller's first value is only a starting point, and a key comes once the value
  // is 8 away from where the last key was given. The wheel going 0, 7, 8, 15, 16, 9, 8 gives Right
  // at 8 and at 16; 9 is only 7 below 16 and gives nothing, and 8 gives Left. One message gives at
  // most one key, however far it jumps: volume from 80 to 40 is a single End. Brightness works by
  // position instead, so its first value already gives a key, and 3 repeats nothing because it
  // falls in the same position as 0.
  const Case cases[] = {
      {"program 0 and 9", {{K::kProgramChange, 0, 0}, {K::kProgramChange, 5, 9}}, {"F1", "F10"}},
      {"program 10 is nothing", {{K::kProgramChange, 0, 10}}, {"(none)"}},
      {"notes C4..A4",
       {{K::kNoteOn, 0, 60, 90}, {K::kNoteOn, 15, 62, 1}, {K::kNoteOn, 0, 69, 127}},
       {"F1", "F3", "F10"}},
      {"note off and velocity 0 are nothing", {{K::kNoteOff, 0, 60, 0}}, {"(none)"}},
      {"A#4 and B4", {{K::kNoteOn, 0, 70, 90}, {K::kNoteOn, 0, 71, 90}}, {"Space", "Enter"}},
      {"a note outside the octave",
       {{K::kNoteOn, 0, 59, 90}, {K::kNoteOn, 0, 72, 90}},
       {"(none)", "(none)"}},
      {"modulation wheel up steps the scale on every 8",
       {{K::kControlChange, 0, 1, 0},
        {K::kControlChange, 0, 1, 7},
        {K::kControlChange, 0, 1, 8},
        {K::kControlChange, 0, 1, 15},
        {K::kControlChange, 0, 1, 16},
        {K::kControlChange, 0, 1, 9},
        {K::kControlChange, 0, 1, 8}},
       {"(none)", "(none)", "Right", "(none)", "Right", "(none)", "Left"}},
      {"volume steps the tempo",
       {{K::kControlChange, 2, 7, 64},
        {K::kControlChange, 2, 7, 80},
        {K::kControlChange, 2, 7, 40}},
       {"(none)", "Home", "End"}},
      {"pan steps the pitch",
       {{K::kControlChange, 0, 10, 64},
        {K::kControlChange, 0, 10, 72},
        {K::kControlChange, 0, 10, 56}},
       {"(none)", "Up", "Down"}},
      {"brightness chooses the symmetry by position",
       {{K::kControlChange, 0, 74, 0},
        {K::kControlChange, 0, 74, 3},
        {K::kControlChange, 0, 74, 127},
        {K::kControlChange, 0, 74, 64}},
       {"1", "(none)", ")", "!"}},
      {"sustain pauses while held",
       {{K::kControlChange, 0, 64, 127},
        {K::kControlChange, 0, 64, 100},
        {K::kControlChange, 0, 64, 0},
        {K::kControlChange, 0, 64, 0}},
       {"P", "(none)", "Ctrl+Left", "(none)"}},
      {"controllers are apart on each channel",
       {{K::kControlChange, 0, 64, 127}, {K::kControlChange, 1, 64, 127}},
       {"P", "P"}},
      {"other messages are nothing",
       {{K::kClock}, {K::kPitchBend, 0, 0, 64}, {K::kControlChange, 0, 2, 127}},
       {"(none)", "(none)", "(none)"}},
  };
  for (const Case& c : cases) {
    // Each case gets a new map, since a map remembers where its controllers stand. With one map
    // for all, the pedal left down by one case would silence the first press of the next. Within a
    // case the same map takes every message. The two P keys of the channel case show that this
    // memory is kept for each channel apart.
    MidiMap map(DefaultMidiBindings());
    std::vector<std::string> got;
    for (const MidiMessage& m : c.messages) got.push_back(Name(map.KeyFor(m)));
    EXPECT_EQ(got, c.keys) << c.what;
  }
}

// The default bindings are written one to a line, parsed as one map and compared in order. The
// refusals are checked first, so a line the parser does not take shows its reason before the lists
// differ.
TEST(MidiMap, DefaultMappingReadsBackFromItsLines) {
  std::string text;
  for (const MidiBinding& b : DefaultMidiBindings()) text += MidiBindingLine(b) + "\n";
  const MidiMapReading reading = ParseMidiMap(text);
  EXPECT_EQ(reading.refusals, std::vector<std::string>{}) << text;
  EXPECT_EQ(reading.bindings, DefaultMidiBindings()) << text;
}

TEST(MidiMapFile, LinesTaken) {
  struct Case {
    const char* line;
    // Channels are written from 1 and held from 0, so "cc 1" is channel 0 here and "note 16" is
    // channel 15; numbers are held as written.
    MidiBinding binding;
  };
  using T = MidiTrigger;
  using A = ProgramAction;
  // Between them the lines cover runs of spaces, tabs, a comment after the binding and a carriage
  // return left at the end. A controller bound to symmetry or generator may leave the value out,
  // which is held as kByPosition; a note may not, as the refusals below show. Pause takes no value
  // and holds 0.
  const Case cases[] = {
      {"cc 1 7 scale +1", {T::kControl, 0, 7, A::kScale, 1}},
      {"  note   16 60 generator 3   # the third", {T::kNote, 15, 60, A::kGenerator, 3}},
      {"program any 5 generator 6", {T::kProgram, kAnyChannel, 5, A::kGenerator, 6}},
      {"cc any 20 tempo -10\r", {T::kControl, kAnyChannel, 20, A::kTempo, -10}},
      {"cc 3 0 symmetry", {T::kControl, 2, 0, A::kSymmetry, kByPosition}},
      {"cc 3 127 generator", {T::kControl, 2, 127, A::kGenerator, kByPosition}},
      {"note 1 0 symmetry 101", {T::kNote, 0, 0, A::kSymmetry, 101}},
      {"note\t1\t1\tpause", {T::kNote, 0, 1, A::kPause, 0}},
      {"cc 1 2 compression +100", {T::kControl, 0, 2, A::kCompression, 100}},
      {"cc 1 3 pitch -12", {T::kControl, 0, 3, A::kPitch, -12}},
  };
  for (const Case& c : cases) {
    // The comment and the blank line in front must leave neither a binding nor a refusal, as both
    // lists are compared whole.
    const MidiMapReading reading = ParseMidiMap(std::string("# a map\n\n") + c.line + "\n");
    EXPECT_EQ(reading.refusals, std::vector<std::string>{}) << c.line;
    EXPECT_EQ(reading.bindings, std::vector<MidiBinding>{c.binding}) << c.line;
    // Written, it reads back the same.
    EXPECT_EQ(ParseMidiMap(MidiBindingLine(c.binding)).bindings,
              std::vector<MidiBinding>{c.binding})
        << MidiBindingLine(c.binding);
  }
}

TEST(MidiMapFile, LinesRefusedEachWithItsReason) {
  // Too few words and too many are answered with this same text.
  const std::string form = "a binding is KIND CHANNEL NUMBER ACTION [VALUE], as 'cc 1 7 tempo +10'";
  const struct {
    std::string line, refusal;
  } cases[] = {
      {"cc 1 7", form},
      {"cc 1 7 tempo +10 more", form},
      {"knob 1 7 tempo +10", "unknown kind 'knob' (note, cc or program)"},
      {"cc 0 7 tempo +10", "bad channel '0' (1 to 16, or any)"},
      {"cc 17 7 tempo +10", "bad channel '17' (1 to 16, or any)"},
      {"cc +1 7 tempo +10", "bad channel '+1' (1 to 16, or any)"},
      {"cc all 7 tempo +10", "bad channel 'all' (1 to 16, or any)"},
      {"cc 1 128 tempo +10", "bad number '128' (0 to 127)"},
      {"cc 1 -1 tempo +10", "bad number '-1' (0 to 127)"},
      {"cc 1 7x tempo +10", "bad number '7x' (0 to 127)"},
      {"cc 1 99999999999 tempo +10", "bad number '99999999999' (0 to 127)"},
      {"cc 1 7 speed +10", "unknown action 'speed'"},
      {"cc 1 7 pause 1", "pause takes no value"},
      {"cc 1 7 tempo", "tempo needs a value"},
      {"note 1 7 generator", "generator needs a value"},
      {"cc 1 7 tempo +5", "bad value '+5' for tempo (one of +10 -10)"},
      {"cc 1 7 tempo 10", "bad value '10' for tempo (one of +10 -10)"},
      {"note 1 7 generator 11", "bad value '11' for generator (one of 1 2 3 4 5 6 7 8 9 10)"},
      {"note 1 7 generator +3", "bad value '+3' for generator (one of 1 2 3 4 5 6 7 8 9 10)"},
      {"note 1 7 symmetry 15",
       "bad value '15' for symmetry (one of 1 2 3 4 5 6 7 8 9 10 101 20 30 40 50 60 70 80 90 100)"},
      {"note 1 7 generator \xC3\xA9",
       "bad value '\xC3\xA9' for generator (one of 1 2 3 4 5 6 7 8 9 10)"},
      {std::string(201, 'x'), "longer than 200 characters"},
  };
  for (const auto& c : cases) {
    const MidiMapReading reading =
        ParseMidiMap("cc 1 1 scale +1\n# next\n" + c.line + "\nnote 1 1 music\n");
    EXPECT_EQ(reading.refusals, std::vector<std::string>{"line 3: " + c.refusal}) << c.line;
    EXPECT_EQ(reading.bindings.size(), 2u) << c.line << ": the good lines around it are taken";
    EXPECT_FALSE(reading.refused_whole);
  }
}

TEST(MidiMapFile, DuplicateBindingsRefused) {
  const MidiMapReading reading = ParseMidiMap(
      "cc 1 7 tempo +10\n"
      "cc 1 7 scale +1\n"    // the same
      "cc any 7 pitch +1\n"  // over it on every channel
      "cc 2 7 pitch +1\n"    // another channel: taken
      "note 1 7 music\n"     // another kind: taken
      "program any 3 generator 1\n"
      "program 16 3 generator 2\n");
  EXPECT_EQ(reading.refusals,
            (std::vector<std::string>{"line 2: cc 7 is bound already on line 1",
                                      "line 3: cc 7 is bound already on line 1",
                                      "line 7: program 3 is bound already on line 6"}));
  EXPECT_EQ(reading.bindings.size(), 4u);
}

TEST(MidiMapFile, ManyBadLinesSaidUpToALimit) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "junk\n";
  const MidiMapReading reading = ParseMidiMap(text);
  // The entry beyond the limit is the summary. With 100 bad lines and 80 counted in it, 20 are
  // said in full, so a change of the limit changes the expected text below as well.
  ASSERT_EQ(reading.refusals.size(), kMaxMidiMapRefusals + 1);
  EXPECT_EQ(reading.refusals.back(), "and 80 more lines refused");
}

TEST(MidiMapFile, FilesRefusedWhole) {
  test::TempFolder dir;
  // The file is written when the table is built and its path handed back, so a row can hold both
  // in one expression.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    test::WriteFile(dir.path() / name, bytes);
    return (dir.path() / name).string();
  };
  const struct {
    std::string what, path, refusal;
  } cases[] = {
      {"a huge file", write("huge", std::string(kMaxMidiMapBytes + 1, '\n')),
       "it is larger than 64 KiB, more than any MIDI map"},
      {"a binary file",
       write("binary", std::string("cc 1 7 tempo +10\n\x7F"
                                   "ELF\x02\x01\x00\x00",
                                   25)),
       "it is not text"},
      {"a folder", dir.path().string(), "it is a folder"},
      {"a missing file", (dir.path() / "missing").string(),
       "cannot read it: No such file or directory"},
  };
  for (const auto& c : cases) {
    // A file refused whole gives one reason without a line number, and no bindings at all.
    const MidiMapReading reading = LoadMidiMap(c.path);
    EXPECT_TRUE(reading.refused_whole) << c.what;
    EXPECT_EQ(reading.refusals, std::vector<std::string>{c.refusal}) << c.what;
    EXPECT_TRUE(reading.bindings.empty()) << c.what;
  }
  // Carriage returns before the newlines and a last line without one are both accepted.
  const MidiMapReading good =
      LoadMidiMap(write("good", "cc 1 7 tempo +10\r\nnote any 60 generator 3"));
  EXPECT_EQ(good.refusals, std::vector<std::string>{});
  EXPECT_EQ(good.bindings.size(), 2u);
}

}  // namespace
}  // namespace qel::io
