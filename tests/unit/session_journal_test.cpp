// The session journal's text: written and read back whole, and every damage refused with its line,
// as is a session longer than the limits.
#include "session/session_journal.h"

#include <gtest/gtest.h>

#include "session/command_line.h"

namespace qel::io {
namespace {

// Builds session journals in memory, writes them with JournalText and reads the text back with
// ParseJournal, so that writer and reader are held to each other. Sample gives the journal the
// tests of that text start from; a test changes its own copy before writing it. The refusal tests
// write a good journal, damage its text with a local replace helper and look for a fragment of the
// reader's error. Many fragments hold line numbers, so an event added to Sample moves them: its
// end line is the 21st.
SessionJournal Sample() {
  SessionJournal j;
  j.version = "3.0a";
  j.engine = "splitmix64";
  j.build = "abc1234";
  j.start_ns = 43'200'000'000'000;
  j.pace_ns = 100'000;
  // Each pair is a read number and an offset in nanoseconds, one of them negative. The last offset
  // is 0, so the session's end is weighed against its reads and waits alone until a case changes
  // that offset.
  j.clocks = {{0, 3'000'000'000}, {127, -25'000'000}, {900, 0}};
  j.dates = {{2, {12, 24, 2026}}, {900, {2, 29, 2024}}};
  // The keys cover a letter, the blank, extended keys and characters that have no name of their
  // own: Char(178) is written code:178 and Char(0) code:0.
  j.keys = {{1, KeyText::Char('M')},   {2, KeyText::Char(' ')},       {126, KeyText::Extended(61)},
            {300, KeyText::Char(178)}, {301, KeyText::Extended(200)}, {302, KeyText::Char(0)},
            {900, KeyText::Char('@')}};
  // Both waits stand at reads that also have a key. Together they last 1.500000001 s, which the
  // cases with too short an end count on.
  j.waits = {{302, 1500000000}, {900, 1}};
  j.shots = {{126, 0}, {450, 2}};
  j.quit_read = 950;
  j.end_read = 960;
  j.end_ns = 9'500'000'000;
  return j;
}

// Uses EXPECT and not ASSERT, so one run shows every field that differs. The tuning is not
// compared here: a test that sets one has to compare it itself. A field added to the journal needs
// its line here, or a loss on the way through the text goes unnoticed.
void ExpectSame(const SessionJournal& a, const SessionJournal& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.engine, b.engine);
  EXPECT_EQ(a.build, b.build);
  EXPECT_EQ(a.start_ns, b.start_ns);
  EXPECT_EQ(a.pace_ns, b.pace_ns);
  EXPECT_EQ(a.end_ns, b.end_ns);
  EXPECT_EQ(a.clocks, b.clocks);
  EXPECT_EQ(a.dates, b.dates);
  EXPECT_EQ(a.keys, b.keys);
  EXPECT_EQ(a.waits, b.waits);
  EXPECT_EQ(a.shots, b.shots);
  EXPECT_EQ(a.retunes, b.retunes);
  EXPECT_EQ(a.quit_read, b.quit_read);
  EXPECT_EQ(a.end_read, b.end_read);
}

TEST(SessionJournal, TextReadsBackAsTheSameJournalInTimeOrder) {
  const std::string text = JournalText(Sample());
  std::string error;
  const std::optional<SessionJournal> back = ParseJournal(text, &error);
  ASSERT_TRUE(back) << error << "\n" << text;
  ExpectSame(*back, Sample());
  // Writing the parsed journal again must give the same bytes, which also holds the order of the
  // lines and the spelling of the numbers fixed.
  EXPECT_EQ(JournalText(*back), text);
  // One event a line, by read: the key of a read first, then what the program read after it.
  EXPECT_EQ(text.substr(0, text.find("key 126")),
            "qel30g8 session journal 2\n"
            "version 3.0a engine splitmix64 build abc1234\n"
            "start 43200000000000 100000\n"
            "clock 0 3000000000\n"
            "key 1 M\n"
            "key 2 Space\n"
            "date 2 12-24-2026\n");
  // The searched text spans several lines, so a match proves that they follow each other directly:
  // at read 126 the key comes before the screenshot, and read 127 comes after both. At read 302
  // the wait comes before the key it belongs to.
  EXPECT_NE(text.find("key 126 F3\nshot 126 0\nclock 127 -25000000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("wait 302 1500000000\nkey 302 code:0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("quit 950\nend 960 9500000000\n"), std::string::npos) << text;
  // A journal that went through an editor that ends lines with CR LF reads the same.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::optional<SessionJournal> from_crlf = ParseJournal(crlf, &error);
  ASSERT_TRUE(from_crlf) << error;
  ExpectSame(*from_crlf, Sample());
}

// The window unpaced reads some hundred million times a second, each read counting the shortest
// pace: a week of it is within the limits, and its clock lines at most every 2 s within the size.
// A tuning's texts come back byte for byte, whatever bytes they hold: CR LF, a BOM, tabs, a
// backslash, blanks at a line's end, a line longer than a journal's, a text with no line end.
TEST(SessionJournal, ATuningsTextsReadBackByteForByte) {
  SessionJournal j = Sample();
  // The text holds a backslash followed by x41, which looks like an escape itself. The writer has
  // to escape the backslash, or the reader would turn those four characters into the letter A.
  const std::string scale =
      "\xEF\xBB\xBFmicro\\tones \t\r\n3 \n" + std::string(700, '7') + "\n!\x01\x7F\n\\x41\n2/1  ";
  for (const std::optional<std::string>& map :
       {std::optional<std::string>(), std::optional<std::string>("0\r\n0\r\n127\r\n"),
        std::optional<std::string>("")}) {
    j.tuning = JournalTuning{"odd \\name\\.scl ", scale, map};
    const std::string text = JournalText(j);
    std::string error;
    const std::optional<SessionJournal> back = ParseJournal(text, &error);
    ASSERT_TRUE(back) << error << "\n" << text;
    ASSERT_TRUE(back->tuning);
    // ExpectSame leaves the tuning out, so it is compared here; a map that is absent must come
    // back absent.
    EXPECT_EQ(*back->tuning, *j.tuning);
    EXPECT_EQ(JournalText(*back), text);
    ExpectSame(*back, j);
  }
}

TEST(SessionJournal, ATuningsLinesOutOfPlaceAreRefused) {
  SessionJournal j = Sample();
  j.tuning = JournalTuning{"t.scl", "d\n1\n2/1\n", "0\n"};
  const std::string good = JournalText(j);
  // Replaces the first match only. If the wanted text does not occur, find gives npos and
  // std::string::replace throws std::out_of_range, so a change in the journal's wording stops the
  // test instead of letting an undamaged text through as a case.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {replaced("tuning t.scl\n", ""), "line 4: a tuning's text before its name"},
      {replaced("map 0\\n\n", "map 0\\n\ntuning u.scl\n"), "line 9: a second tuning"},
      {replaced("map 0\\n\n", "map 0\\n\nscale 2\\n\n"), "line 9: a scale's text after"},
      {replaced("clock 0 3000000000\n", "clock 0 3000000000\nscale x\n"),
       "line 10: a tuning's line after the events began"},
      {replaced("scale 1\\n", "scale 1\\q"), "line 6: a bad escape"},
      {replaced("scale 1\\n", "scale 1\\x4"), "line 6: a bad escape"},
      {replaced("tuning t.scl", "tuning"), "line 4: a tuning with no name"},
      {replaced("scale 1\\n", "scale 1\t"), "line 6: a bad escape"},
  };
  for (const auto& [text, refusal] : cases) {
    std::string error;
    EXPECT_FALSE(ParseJournal(text, &error)) << refusal;
    EXPECT_NE(error.find(refusal), std::string::npos) << refusal << ": " << error;
  }
}

// Tunings chosen as the session runs: each at its read, before that read's key, with its texts
// (blanks in a name, a keyboard map, none for untuned again) coming back byte for byte.
TEST(SessionJournal, TuningsChosenDuringTheSessionReadBackAtTheirReads) {
  SessionJournal j = Sample();
  j.tuning = JournalTuning{"t.scl", "d\n1\n2/1\n", std::nullopt};
  // The three changes differ on purpose: read 126 has a key and a screenshot, read 300 goes back
  // to no tuning and has no texts to follow it, and read 450 has no key at all, only a screenshot.
  j.retunes = {{126, JournalTuning{"19-edo.scl", "! 19\n19\n 63.15789\n", std::nullopt}},
               {300, std::nullopt},
               {450, JournalTuning{"odd \\name.scl with k.kbm", "x\n1\n3/2\n", "0\r\n"}}};
  const std::string text = JournalText(j);
  std::string error;
  const std::optional<SessionJournal> back = ParseJournal(text, &error);
  ASSERT_TRUE(back) << error << "\n" << text;
  ExpectSame(*back, j);
  EXPECT_EQ(back->tuning, j.tuning);
  EXPECT_EQ(JournalText(*back), text);
  EXPECT_NE(text.find("retune 126 19-edo.scl\nscale ! 19\\n\nscale 19\\n\nscale  63.15789\\n\n"
                      "key 126 F3\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("retune 300\nkey 300 code:178\n"), std::string::npos) << text;
  EXPECT_NE(text.find("retune 450 odd \\\\name.scl with k.kbm\nscale x\\n\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("map 0\\x0d\\n\n"), std::string::npos) << text;
}

TEST(SessionJournal, TuningChangesOutOfPlaceAreRefusedNamingTheLine) {
  SessionJournal j = Sample();
  j.retunes = {{126, JournalTuning{"a.scl", "d\n", "0\n"}}, {300, std::nullopt}};
  const std::string good = JournalText(j);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {replaced("retune 300\n", "retune 300\nscale d\\n\n"),
       "line 15: a tuning's line after the events began"},
      {replaced("retune 300\n", "retune 300\ntuning u.scl\n"),
       "line 15: a tuning's line after the events began"},
      {replaced("key 126 F3\n", "key 126 F3\nscale x\n"),
       "line 12: a tuning's line after the events began"},
      {replaced("map 0\\n\n", "map 0\\n\nscale 2\\n\n"),
       "line 11: a scale's text after the keyboard map's"},
      {replaced("retune 300\n", "retune 300\nretune 300\n"),
       "line 15: two tuning changes at the same read"},
      {replaced("retune 300\n", "retune 100\n"), "line 14: a read before the one above"},
      {replaced("retune 300\n", "retune\n"), "line 14: not an event line"},
      {replaced("retune 300\n", "retune three\n"), "line 14: a bad read number"},
      {replaced("retune 126 a.scl", "retune 126 a\\q.scl"), "line 8: a bad tuning's name"},
      {replaced("scale d\\n", "scale d\\x"), "line 9: a bad escape"},
  };
  for (const auto& [text, refusal] : cases) {
    std::string error;
    EXPECT_FALSE(ParseJournal(text, &error)) << refusal << "\n" << text;
    EXPECT_NE(error.find(refusal), std::string::npos) << refusal << ": " << error;
  }
}

TEST(SessionJournal, AWeekOfTheWindowUnpacedIsWithinTheLimits) {
  constexpr int64_t kWeek_ns = 7LL * 86400 * 1'000'000'000;
  constexpr int64_t kReadsASecond = 100'000'000;
  SessionJournal j = Sample();
  j.pace_ns = 1;
  // The sample's clocks, screenshots, quit and waits go, and four keys stay. The last event left
  // is the date at read 900, so the clocks below, which start at read 1000, follow in order.
  j.clocks.clear();
  j.shots.clear();
  j.quit_read.reset();
  j.waits.clear();
  j.keys.resize(4);
  // Two seconds hold 200,000,000 reads, which at a pace of 1 ns count for 0.2 s, so each clock
  // line adds the other 1.8 s to the offset. That makes 302,400 clock lines for the week.
  for (int64_t at_s = 0; at_s < kWeek_ns / 1'000'000'000; at_s += 2)
    j.clocks.push_back({1000 + at_s * kReadsASecond, at_s * (1'000'000'000 - kReadsASecond)});
  j.end_read = kWeek_ns / 1'000'000'000 * kReadsASecond;
  // The end has to lie between two bounds. The reads count for 60,480 s and the last offset is
  // 544,318.2 s, together 604,798.2 s, so an end of 604,799 s is late enough and still under the
  // week's 604,800 s.
  j.end_ns = kWeek_ns - 1'000'000'000;
  const std::string text = JournalText(j);
  EXPECT_LT(int64_t(text.size()), kMaxJournalBytes);
  std::string error;
  const std::optional<SessionJournal> back = ParseJournal(text, &error);
  ASSERT_TRUE(back) << error;
  ExpectSame(*back, j);
}

TEST(SessionJournal, EveryKeyIsNamedAsTheKeyScriptReadsIt) {
  // Runs through all 256 codes, both as characters and as extended keys, so a token that is empty,
  // splits in two or names another key is caught for any code.
  for (int code = 0; code < 256; ++code) {
    for (const KeyText key : {KeyText::Char(uint8_t(code)), KeyText::Extended(uint8_t(code))}) {
      const std::string token = KeyToken(key);
      const auto items = ParseKeyScript(token, nullptr);
      ASSERT_TRUE(items && items->size() == 1) << token;
      EXPECT_EQ((*items)[0].key, key) << token;
    }
  }
}

TEST(SessionJournal, DamageIsRefusedNamingTheLine) {
  const std::string good = JournalText(Sample());
  // The line field is a fragment of the expected error: a line number, a wording or both. The what
  // field only labels a failure.
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  };
  // Some cases chain a second replace at a position found in the good text. That position still
  // holds because the start line stands before the end line changed first. The 7 characters are
  // the blank and the pace, without the line end.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // A week is 604,800,000,000,000 ns, and the cases go just past it: waits of 604,799 s and 1.5 s
  // make 604,800.5 s. For the shortest end, 960 reads less 7 keys and the 11 reads from 950 on
  // leave 942 at 0.1 ms, or 0.0942 s; with the waits that is the 1.59 s in the error. A last
  // offset of 9 s leaves only 0.5 s of the 9.5 s, so that end is refused too.
  const std::vector<Case> cases = {
      {"empty", "", "line 0:"},
      {"not a journal", replaced("qel30g8 session journal 2", "hello"), "line 1:"},
      {"the earlier form", replaced("qel30g8 session journal 2", "qel30g8 session journal"),
       "line 1: the journal's earlier form"},
      {"no version", replaced("version 3.0a", "versio 3.0a"), "line 2:"},
      {"no start", replaced("start 43200000000000 100000\n", ""), "line 3: no start line"},
      {"a start after midnight", replaced("start 43200000000000", "start 86400000000000"),
       "line 3: no start line"},
      {"no pace", replaced(" 100000\n", " 0\n"), "line 3: no start line"},
      {"cut off", good.substr(0, good.size() - 1), "cut off"},
      {"no end", good.substr(0, good.find("end ")), "end line is missing"},
      {"after the end", good + "key 999 M\n", "more after the end"},
      {"unknown event", replaced("key 2 Space", "kez 2 Space"), "line 6:"},
      {"bad key", replaced("key 2 Space", "key 2 Spice"), "a bad key"},
      {"two keys at a read", replaced("key 2 Space", "key 1 Space"),
       "line 6: two keys at the same read"},
      {"going back", replaced("clock 127", "clock 100"), "before the one above"},
      {"bad number", replaced("key 2 Space", "key -2 Space"), "a bad read number"},
      {"bad clock", replaced("clock 0 3000000000", "clock 0 3e9"), "a bad time of day"},
      {"a clock a week off", replaced("clock 0 3000000000", "clock 0 -604800000000001"),
       "a bad time of day"},
      {"bad date", replaced("date 2 12-24-2026", "date 2 02-30-2026"), "a bad date"},
      {"bad wait", replaced("wait 302 1500000000", "wait 302 1.5"), "a bad length of a wait"},
      {"key after quit", replaced("quit 950\n", "quit 950\nkey 955 M\n"), "after the quit"},
      {"a line too long", replaced("key 2 Space", "key 2 Space" + std::string(300, ' ')),
       "too long"},
      // A replay of a journal from elsewhere must end: a week at most, in time and in reads.
      {"an end after a week", replaced("end 960 9500000000", "end 960 604800000000001"),
       "line 21: a session longer than 168:00:00.00"},
      {"a wait of a week", replaced("wait 302 1500000000", "wait 302 1000000000000000000"),
       "waits longer than 168:00:00.00"},
      {"waits that make a week", replaced("wait 900 1", "wait 900 604799000000000"),
       "waits longer than"},
      {"reads beyond a week", replaced("end 960", "end 1000000000000"), "a session longer than"},
      {"reads beyond a week at a billion a second",
       replaced("end 960", "end 604800000000001").replace(good.find(" 100000\n"), 7, " 1"),
       "line 21: a session longer than"},
      {"reads a fortnight long at its pace",
       replaced("end 960", "end 2000000").replace(good.find(" 100000\n"), 7, " 1000000000"),
       "a session longer than"},
      // The end is the reads' own clock plus the last clock offset: it cannot come before the
      // reads at their pace and the waits are over (reads 1 to 960 but the waits for keys, at most
      // one at each key and each read from the quit on, at 0.1 ms; the waits, 1.5 s).
      {"an end before the reads are over", replaced("end 960 9500000000", "end 960 1000000000"),
       "line 21: a session of 0:00:01.00, too short for its reads and waits (at its pace they "
       "take 0:00:01.59)"},
      {"an end the last clock offset brings before them",
       replaced("clock 900 0", "clock 900 9000000000"), "line 21: a session of 0:00:09.50, too"},
      {"more screenshots than there are names for",
       replaced("shot 126 0\n",
                [] {
                  std::string shots;
                  for (int i = 0; i <= kMaxJournalShots; ++i) shots += "shot 126 0\n";
                  return shots;
                }()),
       "line 1009: more than 1000 screenshots"},
      // An event that takes a value, without it: nothing may read beyond the line's words.
      {"a key without its key", replaced("key 2 Space", "key 2"), "line 6: not an event line"},
      {"a wait without its length", replaced("wait 302 1500000000", "wait 302"),
       "not an event line"},
      {"a date without its date", replaced("date 2 12-24-2026", "date 2"), "not an event line"},
      {"a clock without its time", replaced("clock 0 3000000000", "clock 0"), "not an event line"},
      {"a shot without its sound", replaced("shot 126 0", "shot 126"), "not an event line"},
      {"an end without its length", replaced("end 960 9500000000", "end 960"), "not an event line"},
      {"a quit with a value", replaced("quit 950\n", "quit 950 1\n"), "not an event line"},
      {"a blank line", replaced("quit 950\n", "\n"), "not an event line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseJournal(c.text, &error)) << c.what;
    // A refusal alone is not enough: damage that trips a different check than the intended one
    // fails here.
    EXPECT_NE(error.find(c.line), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace qel::io
