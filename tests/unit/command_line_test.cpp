/*
 * Checks two parsers by tables of cases: the one that turns a key script into a list of items, and
 * the one that turns a command line into Options. Good input is compared with the value it must
 * give; bad input must give no value and a message holding a named piece of text. The two meet in
 * --keys, whose script becomes the options' script, so both halves build expected items with the
 * same small helpers. The command line cases go through Parse, which sets the program's name
 * before the arguments. The last tests hold the usage text to the options, the key names and the
 * window's key table.
 */
#include "session/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/key_script.h"
#include "session/window_keys.h"

namespace qel::io {
namespace {

using Kind = ScriptItem::Kind;

// The last two fields belong to the other kinds: the number to a wait, the text to a file's name.
// A key leaves both unused, so it must be built with the same blanks here as the parser leaves for
// the comparisons to match.
ScriptItem Key(KeyText key) { return ScriptItem{Kind::Key, key, 0, ""}; }
// Takes an int so that the tables can write 'M' and 255 alike. The cast keeps only the low eight
// bits: 256 would turn into code 0 without a word, so stay within 0 to 255.
ScriptItem Char(int code) { return Key(KeyText::Char(uint8_t(code))); }
// A scan code is another key than the character of the same number: Ext(72) is Up, where Char(72)
// would be the letter H. Like Char, it keeps only the low eight bits.
ScriptItem Ext(int scan) { return Key(KeyText::Extended(uint8_t(scan))); }

struct TokenCase {
  std::string token;
  ScriptItem item;
};

// Each token is parsed alone and must give exactly one item. Names and numbers are two ways to the
// same key: Up and ext:72 give equal items, as would M and code:77.
TEST(KeyScript, EveryTokenFormGivesItsItem) {
  // Some rows are there for one rule. code:007 is decimal with leading zeros allowed, 0 and 255
  // are the ends of a code's range, wait:1.5 keeps its fraction, and shot:dir/x:y.png splits at
  // the first colon only, so a file's name may hold more of them.
  const std::vector<TokenCase> cases = {
      {"M", Char('M')},
      {"w", Char('w')},
      {"5", Char('5')},
      {"!", Char('!')},
      {"~", Char('~')},
      {"@", Char('@')},
      {"Space", Char(32)},
      {"Enter", Char(13)},
      {"Esc", Char(27)},
      {"Home", Ext(71)},
      {"End", Ext(79)},
      {"Right", Ext(77)},
      {"Left", Ext(75)},
      {"Up", Ext(72)},
      {"PgUp", Ext(73)},
      {"Down", Ext(80)},
      {"PgDn", Ext(81)},
      {"F1", Ext(59)},
      {"F2", Ext(60)},
      {"F5", Ext(63)},
      {"F9", Ext(67)},
      {"F10", Ext(68)},
      {"Shift+F1", Ext(84)},
      {"Shift+F2", Ext(85)},
      {"Shift+F9", Ext(92)},
      {"Shift+F10", Ext(93)},
      {"Ctrl+Up", Ext(141)},
      {"Ctrl+Down", Ext(145)},
      {"Ctrl+PgUp", Ext(132)},
      {"Ctrl+PgDn", Ext(118)},
      {"Ctrl+Home", Ext(119)},
      {"Ctrl+End", Ext(117)},
      {"Ctrl+5", Ext(143)},
      {"Ctrl+Left", Ext(115)},
      {"Ctrl+Right", Ext(116)},
      {"Ctrl+Ins", Ext(146)},
      {"Ctrl+Del", Ext(147)},
      {"code:178", Char(178)},
      {"code:0", Char(0)},
      {"code:255", Char(255)},
      {"code:007", Char(7)},
      {"ext:72", Ext(72)},
      {"ext:0", Ext(0)},
      {"ext:255", Ext(255)},
      {"wait:250", ScriptItem{Kind::Wait, {}, 250, ""}},
      {"wait:0", ScriptItem{Kind::Wait, {}, 0, ""}},
      {"wait:1.5", ScriptItem{Kind::Wait, {}, 1.5, ""}},
      {"shot:a.png", ScriptItem{Kind::Shot, {}, 0, "a.png"}},
      {"shot:dir/x:y.png", ScriptItem{Kind::Shot, {}, 0, "dir/x:y.png"}},
      {"text:screen.txt", ScriptItem{Kind::Text, {}, 0, "screen.txt"}},
  };
  for (const TokenCase& c : cases) {
    std::string error;
    auto items = ParseKeyScript(c.token, &error);
    // An ASSERT leaves the whole test, so the later rows don't run. It has to come first, since
    // the lines after it dereference items and then take its element 0.
    ASSERT_TRUE(items.has_value()) << "token " << c.token << ": " << error;
    ASSERT_EQ(items->size(), 1u) << "token " << c.token;
    EXPECT_EQ((*items)[0], c.item) << "token " << c.token;
  }
}

// Plain keys run from 59 and shifted ones from 84, each in one unbroken row: F1 is 58 + 1 = 59 and
// F10 is 68, Shift+F1 is 83 + 1 = 84 and Shift+F10 is 93. The loop covers the keys that the table
// above leaves out, such as F3.
TEST(KeyScript, EveryFunctionKeyHasItsScanCode) {
  for (int n = 1; n <= 10; ++n) {
    const std::string plain = "F" + std::to_string(n);
    // The first pair names its type so that the list's element type can be deduced; the second, in
    // bare braces, is then converted to it.
    for (const auto& [token, scan] : {std::pair{plain, 58 + n}, {"Shift+" + plain, 83 + n}}) {
      std::string error;
      auto items = ParseKeyScript(token, &error);
      ASSERT_TRUE(items.has_value()) << "token " << token << ": " << error;
      ASSERT_EQ(items->size(), 1u) << "token " << token;
      EXPECT_EQ((*items)[0], Ext(scan)) << "token " << token;
    }
  }
}

// Among these are values one past a limit (F0, F11, code:256), names in the wrong case (esc),
// numbers with something left over (code:1x, wait:1.2.3), prefixes with nothing after the colon,
// two characters together (ab), and bytes that are no printable ASCII character: DEL and a
// two-byte UTF-8 letter.
TEST(KeyScript, BadTokensAreNamedInTheMessage) {
  const std::vector<std::string> bad = {
      "Foo",   "F11",     "F0",      "Shift+F11", "Ctrl+F1",  "esc",     "code:256", "code:-1",
      "code:", "code:1x", "ext:300", "ext:",      "wait:",    "wait:-5", "wait:x",   "wait:1.2.3",
      "shot:", "text:",   "ab",      "\x7f",      "\xc3\xa9", "Alt+x",   "key:5",
  };
  for (const std::string& token : bad) {
    std::string error;
    // The bad token stands between two good ones: one bad token refuses the whole script, and the
    // message must pick out that token.
    auto items = ParseKeyScript("M " + token + " Esc", &error);
    EXPECT_FALSE(items.has_value()) << "token " << token;
    // The quotes are part of what is looked for, so a message that holds the token only inside a
    // longer quoted piece does not pass.
    EXPECT_NE(error.find("'" + token + "'"), std::string::npos)
        << "token " << token << ", message: " << error;
  }
}

// Tabs, line ends and runs of blanks all separate tokens, and blanks at either end add no item.
// Keys, waits and files stay in one list in the order written.
TEST(KeyScript, TokensSeparatedByAnyBlanksKeepTheirOrder) {
  std::string error;
  auto items = ParseKeyScript("  M\twait:100  shot:one.png\n Enter text:t.txt Esc ", &error);
  ASSERT_TRUE(items.has_value()) << error;
  const std::vector<ScriptItem> expected = {
      Char('M'), ScriptItem{Kind::Wait, {}, 100, ""},    ScriptItem{Kind::Shot, {}, 0, "one.png"},
      Char(13),  ScriptItem{Kind::Text, {}, 0, "t.txt"}, Char(27)};
  EXPECT_EQ(*items, expected);
}

// Blanks alone are a good script with no items, which differs from a script that failed to parse.
// The null error pointer goes with a script that succeeds, so this shows nothing about null with a
// bad one.
TEST(KeyScript, EmptyScriptHasNoItems) {
  auto items = ParseKeyScript("   ", nullptr);
  ASSERT_TRUE(items.has_value());
  EXPECT_TRUE(items->empty());
}

// The pointers in argv lead into the strings of args, so args must live until the parser returns;
// a temporary in the call does. The array has no null entry after the last argument as main's has,
// so the count is what ends it.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string* error) {
  std::vector<const char*> argv = {"qel30g8"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(int(argv.size()), argv.data(), error);
}

// The defaults, with nothing set. Clock, date and time limit are optional values, so that "not
// given" stays apart from zero: --clock=00:00:00 in a later test does give a value, 0.0.
TEST(CommandLine, NoArgumentsIsThePlainSystem) {
  std::string error;
  auto options = Parse({}, &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_FALSE(options->headless);
  EXPECT_TRUE(options->script.empty());
  EXPECT_FALSE(options->clock_seconds.has_value());
  EXPECT_FALSE(options->date.has_value());
  EXPECT_EQ(options->speed, 10000);
  EXPECT_FALSE(options->speed_max);
  EXPECT_FALSE(options->max_seconds.has_value());
  EXPECT_TRUE(options->screenshot.empty() && options->wav.empty() && options->music_log.empty() &&
              options->text_dump.empty() && options->midi.empty());
}

// ./run starts the program in the build's folder and gives it the caller's: file names are the
// caller's, wherever they stand on the command line.
TEST(CommandLine, RelativeFileNamesAreTakenFromThePathsFromFolder) {
  // The pointer to member says which file name of Options the row is about, so one loop can check
  // them all.
  struct Case {
    std::vector<std::string> args;
    std::string Options::*file;
    std::string path;
  };
  // The folder and the name are joined with one slash, also when the folder already ends in one.
  // An absolute name stays as it is, ../ is kept and not worked out, and without --paths-from a
  // relative name is left alone. The row with --wav first needs the folder to reach names read
  // before it.
  const std::vector<Case> cases = {
      {{"--paths-from", "/c", "--wav", "rel.wav"}, &Options::wav, "/c/rel.wav"},
      {{"--wav", "sub/rel.wav", "--paths-from", "/c"}, &Options::wav, "/c/sub/rel.wav"},
      {{"--paths-from", "/c", "--wav", "/abs.wav"}, &Options::wav, "/abs.wav"},
      {{"--paths-from=/c/", "--screenshot", "s.png"}, &Options::screenshot, "/c/s.png"},
      {{"--paths-from", "/c", "--text-dump", "t.txt"}, &Options::text_dump, "/c/t.txt"},
      {{"--paths-from", "/c", "--music-log", "../m.log"}, &Options::music_log, "/c/../m.log"},
      {{"--paths-from", "/c", "--midi", "m.mid"}, &Options::midi, "/c/m.mid"},
      {{"--paths-from", "/c", "--headless", "--video", "v.mkv"}, &Options::video, "/c/v.mkv"},
      {{"--paths-from", "/c", "--journal", "j.txt"}, &Options::journal, "/c/j.txt"},
      {{"--paths-from", "/c", "--replay", "j.txt"}, &Options::replay, "/c/j.txt"},
      {{"--paths-from", "/c", "--tuning", "t.scl"}, &Options::tuning_file, "/c/t.scl"},
      {{"--paths-from", "/c", "--tuning", "t.scl", "--keyboard-map", "k.kbm"},
       &Options::keyboard_map, "/c/k.kbm"},
      {{"--wav", "rel.wav"}, &Options::wav, "rel.wav"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    std::string error;
    auto options = Parse(c.args, &error);
    ASSERT_TRUE(options.has_value()) << shown << error;
    // The member pointer is taken out of c first, since . binds tighter than .*, and then applied
    // to the options.
    EXPECT_EQ((*options).*c.file, c.path) << shown;
  }
  std::string error;
  // File names inside key scripts follow the same rule. The folder stands between two --keys here
  // and must reach both scripts, while the absolute /abs.txt is untouched; the two scripts join in
  // the order given.
  auto options =
      Parse({"--keys", "shot:a.png M text:/abs.txt", "--paths-from", "/c", "--keys", "text:b.txt"},
            &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->script,
            (std::vector<ScriptItem>{ScriptItem{Kind::Shot, {}, 0, "/c/a.png"}, Char('M'),
                                     ScriptItem{Kind::Text, {}, 0, "/abs.txt"},
                                     ScriptItem{Kind::Text, {}, 0, "/c/b.txt"}}));
  EXPECT_FALSE(Parse({"--paths-from", ""}, &error).has_value());
}

// One command line with many options at once, so none may disturb another. --headless is needed
// for --video to be accepted, 4 is the largest video scale taken, and the ending .MKV shows that
// capitals are accepted there and kept as typed. Live MIDI, OSC and tuning options have tests
// further down.
TEST(CommandLine, EveryOptionIsTaken) {
  std::string error;
  auto options =
      Parse({"--headless",  "--keys",       "M Esc",       "--clock",       "13:45:07.25",
             "--date",      "02-29-2024",   "--speed",     "500",           "--max-seconds",
             "12.5",        "--screenshot", "s.png",       "--wav",         "w.wav",
             "--music-log", "m.log",        "--text-dump", "t.txt",         "--midi",
             "h.mid",       "--video",      "v.MKV",       "--video-scale", "4"},
            &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->script, (std::vector<ScriptItem>{Char('M'), Char(27)}));
  ASSERT_TRUE(options->clock_seconds.has_value());
  // The time becomes seconds since midnight with its fraction: 46800 + 2700 + 7.25 = 49507.25.
  EXPECT_DOUBLE_EQ(*options->clock_seconds, 13 * 3600 + 45 * 60 + 7.25);
  ASSERT_TRUE(options->date.has_value());
  // The date is written month first, and 2024 is a leap year, so day 29 stands. The same day in
  // 2023 is among the refused values below.
  EXPECT_EQ(options->date->month, 2);
  EXPECT_EQ(options->date->day, 29);
  EXPECT_EQ(options->date->year, 2024);
  EXPECT_EQ(options->speed, 500);
  EXPECT_FALSE(options->speed_max);
  // Comparing an optional with a plain value is false when it is empty, so this needs no check
  // before it. 12.5 is exact in binary, so plain equality will do.
  EXPECT_EQ(options->max_seconds, 12.5);
  EXPECT_EQ(options->screenshot, "s.png");
  EXPECT_EQ(options->wav, "w.wav");
  EXPECT_EQ(options->music_log, "m.log");
  EXPECT_EQ(options->text_dump, "t.txt");
  EXPECT_EQ(options->midi, "h.mid");
  EXPECT_EQ(options->video, "v.MKV");
  EXPECT_EQ(options->video_scale, 4);
}

// The form can be chosen without --tuning, unlike --keyboard-map, which is refused without it.
TEST(CommandLine, TuningsMidiFormIsBendUnlessMtsIsAskedFor) {
  std::string error;
  EXPECT_EQ(Parse({"--tuning", "t.scl"}, &error)->tuning_midi, TuningForm::kPitchBend);
  EXPECT_EQ(Parse({"--tuning-midi", "mts"}, &error)->tuning_midi, TuningForm::kTuningMessage);
  EXPECT_EQ(Parse({"--tuning-midi=bend"}, &error)->tuning_midi, TuningForm::kPitchBend);
}

// --midi-out takes its port only when one follows: what follows may as well be another option.
TEST(CommandLine, LiveMidiOptions) {
  struct Case {
    std::vector<std::string> args;
    // Has a value once --midi-out is given, with or without a port, and none when it is not. That
    // is how a caller tells live out with no port named from no live out.
    std::optional<std::string> midi_out;
    MidiApi api;
    int program;
  };
  // An argument that is itself an option, such as --headless, is not eaten as the port. Programs
  // are counted from 1 to 128 and kept as typed, with 81 when none is given; 0 and 129 are refused
  // further down.
  const std::vector<Case> cases = {
      {{}, std::nullopt, MidiApi::kAny, 81},
      {{"--midi-out"}, "", MidiApi::kAny, 81},
      {{"--midi-out", "--headless"}, "", MidiApi::kAny, 81},
      {{"--midi-out", "FLUID"}, "FLUID", MidiApi::kAny, 81},
      {{"--midi-out=Synth 1", "--midi-api", "jack"}, "Synth 1", MidiApi::kJack, 81},
      {{"--midi-api=alsa", "--midi-out", "--midi-program", "1"}, "", MidiApi::kAlsa, 1},
      {{"--midi-program", "128"}, std::nullopt, MidiApi::kAny, 128},
  };
  for (const Case& c : cases) {
    std::string error;
    auto options = Parse(c.args, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->midi_out, c.midi_out);
    EXPECT_EQ(options->midi_api, c.api);
    EXPECT_EQ(options->midi_program, c.program);
  }
  // The clock goes with live out: --midi-out, or in the window Ctrl+F10's.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--headless", "--midi-out", "--midi-clock"}, {"--midi-clock"}}) {
    std::string error;
    auto options = Parse(args, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_TRUE(options->midi_clock);
  }
  // What live out's notes are: channel, voices, velocity, and its delay.
  struct StyleCase {
    std::vector<std::string> args;
    // The latency may be negative, and -2001 and 2001 are the first values refused. Channels count
    // from 1 to 16.
    int latency_ms, channel;
    bool split;
    int velocity;
    bool accent;
  };
  // A repeated option takes its last value: split and then merged ends as merged. accent sets its
  // own flag and leaves the velocity at the default 100. Channel 15 is the highest that goes with
  // split, because the second voice takes the channel after it.
  const StyleCase styles[] = {
      {{}, 0, 1, false, 100, false},
      {{"--midi-latency", "40", "--midi-channel", "16"}, 40, 16, false, 100, false},
      {{"--midi-latency=-100", "--midi-voices", "split"}, -100, 1, true, 100, false},
      {{"--midi-voices", "split", "--midi-voices", "merged", "--midi-velocity", "1"},
       0,
       1,
       false,
       1,
       false},
      {{"--midi-channel", "15", "--midi-voices", "split", "--midi-velocity", "accent"},
       0,
       15,
       true,
       100,
       true},
  };
  for (const StyleCase& c : styles) {
    std::string error;
    auto options = Parse(c.args, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->midi_latency_ms, c.latency_ms) << error;
    EXPECT_EQ(options->midi_channel, c.channel);
    EXPECT_EQ(options->midi_voices_split, c.split);
    EXPECT_EQ(options->midi_velocity, c.velocity);
    EXPECT_EQ(options->midi_accent, c.accent);
  }
  std::string error;
  // Live out alone does not turn the clock on; it has to be asked for.
  EXPECT_FALSE(Parse({"--midi-out"}, &error)->midi_clock);
  // Listing the ports is an action like help, but reading goes on after it, so that --midi-api can
  // say whose ports to list. --help and --version end the reading instead.
  auto listing = Parse({"--midi-ports", "--midi-api", "jack"}, &error);
  ASSERT_TRUE(listing.has_value()) << error;
  EXPECT_EQ(listing->action, Action::ListMidiPorts);
  EXPECT_EQ(listing->midi_api, MidiApi::kJack) << "the options after it are taken too";
}

TEST(CommandLine, OscEndpoints) {
  struct Case {
    std::vector<std::string> args;
    std::optional<OscEndpoint> in, out;
  };
  // For --osc-in a bare number is a port on the loopback address, and port 0 is accepted. The host
  // ends at the last colon, so ::1:9000 is host ::1 and port 9000. --osc-out has to name its host,
  // and refuses port 0; both are among the bad cases below.
  const std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt},
      {{"--osc-in", "9000"}, OscEndpoint{"127.0.0.1", 9000}, std::nullopt},
      {{"--osc-in", "0"}, OscEndpoint{"127.0.0.1", 0}, std::nullopt},
      {{"--osc-in=0.0.0.0:57120"}, OscEndpoint{"0.0.0.0", 57120}, std::nullopt},
      {{"--osc-in", "::1:9000"}, OscEndpoint{"::1", 9000}, std::nullopt},
      {{"--osc-out", "localhost:1"}, std::nullopt, OscEndpoint{"localhost", 1}},
      {{"--osc-out", "10.0.0.2:65535", "--osc-in", "7000"},
       OscEndpoint{"127.0.0.1", 7000},
       OscEndpoint{"10.0.0.2", 65535}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto options = Parse(c.args, &error);
    ASSERT_TRUE(options.has_value()) << error;
    // The first row has no arguments, and back() on an empty vector is undefined, hence the test
    // before it.
    EXPECT_EQ(options->osc_in, c.in) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(options->osc_out, c.out) << (c.args.empty() ? "" : c.args.back());
  }
}

// A value may follow an equals sign or come as the next argument, and both forms of --keys add to
// one script, unlike options where the last one wins. max sets a flag of its own beside the number
// in speed.
TEST(CommandLine, InlineValuesAndSpeedMax) {
  std::string error;
  auto options = Parse({"--speed=max", "--clock=00:00:00", "--keys=a", "--keys", "b"}, &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_TRUE(options->speed_max);
  EXPECT_EQ(options->clock_seconds, 0.0);
  EXPECT_EQ(options->script, (std::vector<ScriptItem>{Char('a'), Char('b')}));
}

struct ClockCase {
  std::string text;
  double seconds;
};

// The fraction is read as decimals, by the place of its digits: .4 is four tenths and .04 four
// hundredths, so 01:02:03.4 is 3600 + 120 + 3.4 = 3723.4. One or two digits are taken; a third, or
// a point with none, is refused below.
TEST(CommandLine, ClockForms) {
  const std::vector<ClockCase> cases = {
      {"00:00:00.00", 0},     {"23:59:59.99", 86399.99}, {"12:00:00", 43200},
      {"01:02:03.4", 3723.4}, {"01:02:03.04", 3723.04},
  };
  for (const ClockCase& c : cases) {
    std::string error;
    auto options = Parse({"--clock", c.text}, &error);
    ASSERT_TRUE(options.has_value()) << c.text << ": " << error;
    // Fractions such as .99 have no exact binary form, so this allows the few last-place steps
    // that a sum may be off by.
    EXPECT_DOUBLE_EQ(*options->clock_seconds, c.seconds) << c.text;
  }
}

TEST(CommandLine, BadOptionsAndValuesAreNamed) {
  struct BadCase {
    std::vector<std::string> args;
    std::string named;  // must appear in the message
  };
  // Many rows sit just past a limit, such as 24:00:00, port 65536 or channel 17. A row looks for
  // one piece of text, so a command line that must give both the bad value and the advice stands
  // twice, as run.avi does. Where options depend on each other, the text may name the missing one:
  // --video alone must bring up --headless.
  const std::vector<BadCase> cases = {
      {{"--no-such-option"}, "--no-such-option"},
      {{"stray"}, "stray"},
      {{"--keys"}, "--keys"},
      {{"--keys", "M Bogus"}, "Bogus"},
      {{"--clock", "24:00:00"}, "24:00:00"},
      {{"--clock", "12:60:00"}, "12:60:00"},
      {{"--clock", "12:00:60"}, "12:00:60"},
      {{"--clock", "12:00"}, "12:00"},
      {{"--clock", "12:00:00.123"}, "12:00:00.123"},
      {{"--clock", "12:00:00."}, "12:00:00."},
      {{"--date", "13-01-2020"}, "13-01-2020"},
      {{"--date", "02-30-2020"}, "02-30-2020"},
      {{"--date", "02-29-2023"}, "02-29-2023"},
      {{"--date", "1-1-2020"}, "1-1-2020"},
      {{"--speed", "0"}, "--speed"},
      {{"--speed", "-3"}, "-3"},
      {{"--speed", "fast"}, "fast"},
      {{"--speed", "1000000001"}, "1000000001"},  // the clock's step is a nanosecond
      {{"--speed", "3000000000"}, "3000000000"},
      {{"--max-seconds", "x"}, "--max-seconds"},
      {{"--max-seconds", "-1"}, "-1"},
      {{"--screenshot", ""}, "--screenshot"},
      {{"--headless=yes"}, "--headless"},
      {{"--wav"}, "--wav"},
      {{"--headless", "--video", "run.avi"}, "run.avi"},
      {{"--headless", "--video", "run.avi"}, "ending in .mp4, .webm or .mkv"},
      // A sound file's name says its format: an ending none is written in is refused.
      {{"--headless", "--wav", "x.mp3"}, "x.mp3"},
      {{"--headless", "--wav", "x.mp3"}, "ending in .wav, .flac or .ogg"},
      {{"--wav", "wav"}, "--wav"},
      {{"--wav", "x.wav.txt"}, "x.wav.txt"},
      {{"--headless", "--video", ""}, "--video"},
      {{"--video", "run.mp4"}, "--headless"},
      {{"--headless", "--video-scale", "5"}, "--video-scale"},
      {{"--headless", "--video-scale", "0"}, "--video-scale"},
      {{"--midi-api", "oss"}, "oss"},
      {{"--midi-api"}, "--midi-api"},
      {{"--midi-program", "0"}, "--midi-program"},
      {{"--midi-program", "129"}, "--midi-program"},
      {{"--midi-ports=yes"}, "--midi-ports"},
      // Headless, only --midi-out gives live out for the clock to go with.
      {{"--headless", "--midi-clock"}, "--midi-clock needs live out: --midi-out"},
      {{"--midi-clock=yes", "--midi-out"}, "--midi-clock"},
      {{"--osc-in", "-1"}, "--osc-in"},
      {{"--osc-in", "65536"}, "65536"},
      {{"--osc-in", ":9000"}, ":9000"},
      {{"--osc-in", "host:"}, "host:"},
      {{"--osc-in"}, "--osc-in"},
      {{"--osc-out", "9000"}, "HOST:PORT"},
      {{"--osc-out", "host:x"}, "host:x"},
      {{"--osc-out", "host:0"}, "host:0"},
      {{"--midi-latency", "2001"}, "--midi-latency"},
      {{"--midi-latency", "-2001"}, "--midi-latency"},
      {{"--midi-latency", "1.5"}, "--midi-latency"},
      {{"--midi-channel", "0"}, "--midi-channel"},
      {{"--midi-channel", "17"}, "--midi-channel"},
      {{"--midi-voices", "two"}, "merged or split"},
      {{"--midi-velocity", "0"}, "--midi-velocity"},
      {{"--midi-velocity", "128"}, "--midi-velocity"},
      {{"--midi-velocity", "loud"}, "or accent"},
      // The y voice goes on the channel after: there is none after 16.
      {{"--midi-channel", "16", "--midi-voices", "split"}, "1 to 15"},
      {{"--keyboard-map", "k.kbm"}, "--keyboard-map needs --tuning"},
      {{"--tuning", "t.scl", "--replay", "j.txt"}, "a replay sounds in the tuning its journal"},
      {{"--tuning-midi", "cents"}, "bend or mts"},
      {{"--tuning", ""}, "--tuning"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    auto options = Parse(c.args, &error);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    // EXPECT rather than ASSERT, so a row wrongly accepted is reported and the remaining rows
    // still run.
    EXPECT_FALSE(options.has_value()) << shown;
    EXPECT_NE(error.find(c.named), std::string::npos) << shown << "message: " << error;
  }
}

TEST(CommandLine, HelpAndVersionAnswerAtOnce) {
  struct Case {
    std::vector<std::string> args;
    std::optional<Action> action;  // nullopt: a bad command line
  };
  // Arguments are read from the left, and the first --help or --version ends the reading. So
  // --version before an unknown option answers, while an unknown option before --help is still an
  // error. Capitals and shortened names are not accepted in their place: -H and --h are bad.
  const std::vector<Case> cases = {
      {{"--help"}, Action::ShowHelp},
      {{"-h"}, Action::ShowHelp},
      {{"--version"}, Action::ShowVersion},
      {{"-V"}, Action::ShowVersion},
      {{"--headless", "--keys", "M", "--help"}, Action::ShowHelp},
      {{"--version", "--no-such-option"}, Action::ShowVersion},  // not looked at
      {{"--no-such-option", "--help"}, std::nullopt},
      {{"--help=yes"}, std::nullopt},
      {{"-H"}, std::nullopt},
      {{"--h"}, std::nullopt},
      {{"--headless"}, Action::Run},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    std::string error;
    auto options = Parse(c.args, &error);
    // Both sides must agree on whether there is a result at all; only then is the action compared,
    // and only when there is one.
    ASSERT_EQ(options.has_value(), c.action.has_value()) << shown << error;
    if (options) {
      EXPECT_EQ(options->action, *c.action) << shown;
    }
  }
}

// This list is kept by hand, so a new option is checked only once it is added here. The short and
// long forms of help and version must be printed together, as "-h, --help".
TEST(CommandLine, UsageListsEveryOption) {
  const std::string usage = UsageText();
  for (const char* option : {"--headless", "--keys", "--clock", "--date", "--speed",
                             "--max-seconds", "--screenshot", "--wav", "--music-log", "--text-dump",
                             "--midi", "--video", "--video-scale", "-h, --help", "-V, --version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The key script's names as the usage and the manual page list them, and the window's keys.
TEST(CommandLine, UsageListsTheKeyNamesAndEveryKeyOfTheWindow) {
  // The whole text is compared, so a change in the names, their order or the single blanks between
  // them has to be made here too.
  EXPECT_EQ(KeyNamesText(),
            "Space Enter Esc Up Down Left Right Home End PgUp PgDn F1..F10 Shift+F1..Shift+F10 "
            "Ctrl+Up Ctrl+Down Ctrl+PgUp Ctrl+PgDn Ctrl+Home Ctrl+End Ctrl+Left Ctrl+Right "
            "Ctrl+Ins Ctrl+Del Ctrl+5");
  const std::string usage = UsageText();
  // Pins the layout as well as the names: the line breaks after PgDn and the next one starts with
  // two blanks.
  EXPECT_NE(usage.find("  a printable character; Space Enter Esc Up Down Left Right Home End PgUp "
                       "PgDn\n  F1..F10 Shift+F1..Shift+F10 Ctrl+Up"),
            std::string::npos)
      << usage;
  for (const WindowKey& key : kWindowKeys) {
    // Builds the line as the usage prints it: two blanks, the keys, and padding to column 24, so a
    // three-letter name gets 19 blanks after it. resize also cuts, so keys longer than 22
    // characters would lose their end here. The rows come from the window's own table, so a key
    // added there is checked without a change to this test.
    std::string line = "  " + std::string(key.keys);
    line.resize(24, ' ');
    EXPECT_NE(usage.find(line + std::string(key.does) + "\n"), std::string::npos) << key.keys;
  }
}

}  // namespace
}  // namespace qel::io
