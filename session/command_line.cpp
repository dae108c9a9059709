// Parsing of the command line.
#include "session/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "files/sound_formats.h"
#include "machine/key_names.h"
#include "session/key_script.h"
#include "session/text_values.h"
#include "session/video_formats.h"
#include "session/window_keys.h"

namespace qel::io {
namespace {

// Declared ahead because ParseOption takes a row and each row holds a ParseOption.
struct OptionRow;

// --midi-latency's reach either way: more than any sound server keeps queued.
constexpr long kMaxMidiLatency_ms = 2000;

// Takes one option's value into the options; false with *error set when it is not acceptable.
using ParseOption = bool (*)(const OptionRow& option, std::string_view value, Options& options,
                             std::string* error);

// One row per option: the table the parser reads and the usage text is made from.
struct OptionRow {
  // With its leading dashes, as typed and as BadValue quotes it.
  std::string_view name;
  std::string_view short_name;  // empty: none
  // Runs once for each appearance of the option, in command-line order: a second --wav replaces
  // the first name, while a second --keys adds to the script.
  ParseOption parse;
  // ParseCommandLine reads this text too: when it is empty, --name=value is refused, and a leading
  // '[' lets the value be left out. Rewording it can therefore change the parsing.
  std::string_view value;  // what the value is, for the usage; empty: the option takes none
  std::string_view meaning;
  // ParseFileName and ParseNameByEnding write through it without a null check, so their rows must
  // set it. TakePathsFrom finds the names to resolve by it, so a name kept any other way would not
  // follow --paths-from.
  std::string Options::*file = nullptr;  // a file name's option: where the name goes
};

// For --video-scale 5 it makes: bad value '5' for --video-scale (expected a whole number from 1 to
// 4).
std::string BadValue(std::string_view option, std::string_view value, std::string_view expected) {
  return "bad value '" + std::string(value) + "' for " + std::string(option) + " (expected " +
         std::string(expected) + ")";
}

// Cannot fail, and sees no value: ParseCommandLine refuses --help=x before it calls the parser.
// The same holds for the other options without a value.
bool ParseHelp(const OptionRow&, std::string_view, Options& options, std::string*) {
  options.action = Action::ShowHelp;
  return true;
}

bool ParseVersion(const OptionRow&, std::string_view, Options& options, std::string*) {
  options.action = Action::ShowVersion;
  return true;
}

// Other options depend on this one (--video needs it, and with it --midi-clock needs --midi-out),
// but they are compared after the whole line is read, so it may stand anywhere.
bool ParseHeadless(const OptionRow&, std::string_view, Options& options, std::string*) {
  options.headless = true;
  return true;
}

bool ParseProgress(const OptionRow&, std::string_view, Options& options, std::string*) {
  options.progress = true;
  return true;
}

// Takes a script whole or not at all: when ParseKeyScript fails nothing is appended, and its own
// message is passed on behind the option's name.
bool ParseKeys(const OptionRow&, std::string_view value, Options& options, std::string* error) {
  std::string script_error;
  auto items = ParseKeyScript(value, &script_error);
  if (!items) {
    *error = "--keys: " + script_error;
    return false;
  }
  // Several --keys options simply follow one another.
  options.script.insert(options.script.end(), items->begin(), items->end());
  return true;
}

bool ParseClockOption(const OptionRow& option, std::string_view value, Options& options,
                      std::string* error) {
  auto seconds = ParseClock(value);
  if (!seconds) {
    *error = BadValue(option.name, value, "HH:MM:SS.cc");
    return false;
  }
  // The optional itself is copied, not the number in it, so the field can tell no clock from a
  // clock of 00:00:00.00.
  options.clock_seconds = seconds;
  return true;
}

bool ParseDateOption(const OptionRow& option, std::string_view value, Options& options,
                     std::string* error) {
  auto date = ParseDate(value);
  if (!date) {
    *error = BadValue(option.name, value, "MM-DD-YYYY");
    return false;
  }
  options.date = date;
  return true;
}

// The last --speed decides. A number clears speed_max, so "--speed max --speed 50" ends with 50
// and speed_max off; max leaves an earlier number where it is and sets speed_max beside it.
bool ParseSpeed(const OptionRow& option, std::string_view value, Options& options,
                std::string* error) {
  if (value == "max") {
    options.speed_max = true;
    return true;
  }
  // The virtual clock counts nanoseconds: a faster pace would make a read take no time.
  constexpr double kMaxReadsPerSecond = 1e9;
  auto speed = ParseDecimal(value);
  // At 1e9 reads a second one read lasts 1 ns, the clock's smallest step; 2e9 would make it half
  // of one. Zero is refused as well, since it leaves no finite time for a read.
  if (!speed || *speed <= 0 || *speed > kMaxReadsPerSecond) {
    *error = BadValue(option.name, value,
                      "a number of reads per second above 0 and at most 1000000000, or max");
    return false;
  }
  options.speed = *speed;
  options.speed_max = false;
  return true;
}

// Sets no range of its own, unlike ParseSpeed: whatever ParseDecimal accepts is kept.
bool ParseMaxSeconds(const OptionRow& option, std::string_view value, Options& options,
                     std::string* error) {
  auto seconds = ParseDecimal(value);
  if (!seconds) {
    *error = BadValue(option.name, value, "a number of seconds");
    return false;
  }
  options.max_seconds = seconds;
  return true;
}

// A file name whose ending one of the table's rows names.
template <const auto& kTable>
bool ParseNameByEnding(const OptionRow& option, std::string_view value, Options& options,
                       std::string* error) {
  // The table is a template argument because ParseOption is a plain function pointer with no place
  // for it. The test and the message read the same table, so the endings named are the endings
  // accepted.
  if (!FindByEnding(kTable, value)) {
    *error = BadValue(option.name, value, "a file name ending in " + EndingsText(kTable));
    return false;
  }
  // A pointer to member picks the field: the row of --wav stores into options.wav, the row of
  // --video into options.video.
  options.*option.file = std::string(value);
  return true;
}

bool ParseVideoScale(const OptionRow& option, std::string_view value, Options& options,
                     std::string* error) {
  auto scale = ParseInteger(value, 1, 4);
  if (!scale) {
    *error = BadValue(option.name, value, "a whole number from 1 to 4");
    return false;
  }
  options.video_scale = int(*scale);
  return true;
}

// A set but empty midi_out differs from an unset one: --midi-out alone turns live out on, and both
// the --midi-clock check and ChooseNativeBuild ask only whether it is set.
bool ParseMidiOut(const OptionRow&, std::string_view value, Options& options, std::string*) {
  options.midi_out = std::string(value);  // empty: the virtual port
  return true;
}

// A port named here survives --follow midi, which fills midi_in in only when it is still unset
// after the loop.
bool ParseMidiIn(const OptionRow&, std::string_view value, Options& options, std::string*) {
  options.midi_in = std::string(value);  // empty: the virtual port
  return true;
}

// [HOST:]PORT, the host before the last colon (so an IPv6 address may stand there too). Port 0
// for in: any free one, said at the start.
std::optional<OscEndpoint> ParseOscEndpoint(std::string_view value, bool host_needed) {
  // The last colon is the one before the port: "::1:9000" splits into host "::1" and port 9000.
  // Brackets around a host are not taken off.
  const size_t colon = value.rfind(':');
  if (colon == std::string_view::npos && host_needed) return std::nullopt;
  const std::string_view host =
      colon == std::string_view::npos ? "127.0.0.1" : value.substr(0, colon);
  // host_needed also sets the lowest port: 1 for sending, as nothing can be sent to port 0, and 0
  // for listening.
  const auto port = ParseInteger(colon == std::string_view::npos ? value : value.substr(colon + 1),
                                 host_needed ? 1 : 0, 65535);
  // The host is empty when the value begins with its only colon: ":9000" is refused in both
  // directions and does not fall back to 127.0.0.1.
  if (host.empty() || !port) return std::nullopt;
  return OscEndpoint{std::string(host), int(*port)};
}

bool ParseOscIn(const OptionRow& option, std::string_view value, Options& options,
                std::string* error) {
  // Assigned before it is tested, so a bad value also clears what an earlier --osc-in set. That is
  // never seen, as the false return makes ParseCommandLine hand back no options.
  options.osc_in = ParseOscEndpoint(value, false);
  if (!options.osc_in)
    *error = BadValue(option.name, value, "[HOST:]PORT, a port from 0 (any free one) to 65535");
  return options.osc_in.has_value();
}

bool ParseOscOut(const OptionRow& option, std::string_view value, Options& options,
                 std::string* error) {
  options.osc_out = ParseOscEndpoint(value, true);
  if (!options.osc_out) *error = BadValue(option.name, value, "HOST:PORT, a port from 1 to 65535");
  return options.osc_out.has_value();
}

// For midi this is half of the effect: ParseCommandLine also opens MIDI in, but only after the
// loop, when it is known whether --midi-in named a port.
bool ParseFollow(const OptionRow& option, std::string_view value, Options& options,
                 std::string* error) {
  constexpr std::pair<std::string_view, Follow> kLeaders[] = {{"midi", Follow::kMidiClock},
                                                              {"jack", Follow::kJackTransport}};
  for (const auto& [name, leader] : kLeaders) {
    if (value != name) continue;
    options.follow = leader;
    return true;
  }
  *error = BadValue(option.name, value, "midi or jack");
  return false;
}

bool ParseMidiApi(const OptionRow& option, std::string_view value, Options& options,
                  std::string* error) {
  constexpr std::pair<std::string_view, MidiApi> kApis[] = {{"alsa", MidiApi::kAlsa},
                                                            {"jack", MidiApi::kJack}};
  for (const auto& [name, api] : kApis) {
    if (value != name) continue;
    options.midi_api = api;
    return true;
  }
  *error = BadValue(option.name, value, "alsa or jack");
  return false;
}

// Does not end the parsing as --help does: later arguments are still read, so --midi-api may
// follow it and a bad option after it is still reported.
bool ParseMidiPorts(const OptionRow&, std::string_view, Options& options, std::string*) {
  options.action = Action::ListMidiPorts;
  return true;
}

// Whether there is a live out for the clock to go with is asked after the loop, so --midi-clock
// may stand before --midi-out.
bool ParseMidiClock(const OptionRow&, std::string_view, Options& options, std::string*) {
  options.midi_clock = true;
  return true;
}

bool ParseMidiProgram(const OptionRow& option, std::string_view value, Options& options,
                      std::string* error) {
  auto program = ParseInteger(value, 1, 128);
  if (!program) {
    *error = BadValue(option.name, value, "a General MIDI program from 1 to 128");
    return false;
  }
  // Kept as the user counts, from 1. The data byte of a MIDI program change counts from 0 to 127,
  // and nothing is taken off here.
  options.midi_program = int(*program);
  return true;
}

bool ParseMidiLatency(const OptionRow& option, std::string_view value, Options& options,
                      std::string* error) {
  // The sign is split off so that one range, 0 to the maximum, serves both directions: "-250" is
  // read as 250 and negated at the end. A second minus sign fails, as the rest may not be below 0.
  const bool earlier = value.starts_with('-');
  auto ms = ParseInteger(earlier ? value.substr(1) : value, 0, kMaxMidiLatency_ms);
  if (!ms) {
    *error = BadValue(option.name, value,
                      "milliseconds from -" + std::to_string(kMaxMidiLatency_ms) + " to " +
                          std::to_string(kMaxMidiLatency_ms));
    return false;
  }
  options.midi_latency_ms = int(earlier ? -*ms : *ms);
  return true;
}

bool ParseMidiChannel(const OptionRow& option, std::string_view value, Options& options,
                      std::string* error) {
  auto channel = ParseInteger(value, 1, 16);
  if (!channel) {
    *error = BadValue(option.name, value, "a MIDI channel from 1 to 16");
    return false;
  }
  // Counted from 1 here too. 16 is fine for a single channel; together with --midi-voices split it
  // is refused after the loop, when both options are known.
  options.midi_channel = int(*channel);
  return true;
}

bool ParseMidiVoices(const OptionRow& option, std::string_view value, Options& options,
                     std::string* error) {
  if (value != "merged" && value != "split") {
    *error = BadValue(option.name, value, "merged or split");
    return false;
  }
  // Assigned either way, so a later "merged" undoes an earlier "split".
  options.midi_voices_split = value == "split";
  return true;
}

bool ParseMidiVelocity(const OptionRow& option, std::string_view value, Options& options,
                       std::string* error) {
  // Assigned for every value, so a number after "accent" turns the accents off again. "accent"
  // leaves midi_velocity as it was.
  options.midi_accent = value == "accent";
  if (options.midi_accent) return true;
  // The range starts at 1 because a MIDI note-on with velocity 0 means note-off.
  auto velocity = ParseInteger(value, 1, 127);
  if (!velocity) {
    *error = BadValue(option.name, value, "a velocity from 1 to 127, or accent");
    return false;
  }
  options.midi_velocity = int(*velocity);
  return true;
}

bool ParseTuningMidi(const OptionRow& option, std::string_view value, Options& options,
                     std::string* error) {
  const std::optional<TuningForm> form = TuningFormNamed(value);
  if (!form) *error = BadValue(option.name, value, "bend or mts");
  // Written only for a known name; the field is not touched by a refused one.
  if (form) options.tuning_midi = *form;
  return form.has_value();
}

// A file or folder name: any but the empty one, kept in the row's field.
bool ParseFileName(const OptionRow& option, std::string_view value, Options& options,
                   std::string* error) {
  // An empty field is how ParseCommandLine and ChooseNativeBuild recognise that an option was not
  // given, so "--midi=" has to be an error here or it would pass unnoticed.
  if (value.empty()) {
    *error = BadValue(option.name, value, "a file name");
    return false;
  }
  options.*option.file = std::string(value);
  return true;
}

// The order is that of the usage text and of OptionDocs. The size must change with the rows: too
// small does not compile, and too large leaves rows at the end with an empty name and a null
// parser, which an empty argument would match. Names must be distinct, since the search keeps the
// last match.
constexpr std::array<OptionRow, 37> kOptions = {{
    {"--headless", "", ParseHeadless, "", "no window and no sound device; a virtual clock"},
    {"--keys", "", ParseKeys, "SCRIPT", "keys to deliver, in order (blank-separated tokens)"},
    {"--clock", "", ParseClockOption, "HH:MM:SS.cc", "the time of day at start"},
    {"--date", "", ParseDateOption, "MM-DD-YYYY", "the date the program reads"},
    {"--speed", "", ParseSpeed, "N|max", "at most N keyboard reads per second (default 10000)"},
    {"--max-seconds", "", ParseMaxSeconds, "S",
     "end the run after S seconds (headless default 60)"},
    {"--screenshot", "", ParseFileName, "FILE", "the last graphics screen as a PNG at the end",
     &Options::screenshot},
    {"--wav", "", ParseNameByEnding<kSoundFormats>, "FILE",
     "all sound of the run as .wav, .flac or .ogg", &Options::wav},
    {"--music-log", "", ParseFileName, "FILE", "one line per music string or tone played",
     &Options::music_log},
    {"--text-dump", "", ParseFileName, "FILE",
     "the text grid of the last graphics screen at the end", &Options::text_dump},
    {"--midi", "", ParseFileName, "FILE", "what was heard, as a Standard MIDI File",
     &Options::midi},
    {"--video", "", ParseNameByEnding<kVideoFormats>, "FILE",
     "headless: screen and sound as .mp4, .webm or .mkv (lossless)", &Options::video},
    {"--video-scale", "", ParseVideoScale, "N",
     "video pixels a side per screen pixel, 1..4 (default 2)"},
    {"--paths-from", "", ParseFileName, "DIR",
     "relative file names (options, shot:, text:) are in DIR (given when it runs elsewhere)",
     &Options::paths_from},
    {"--files-dir", "", ParseFileName, "DIR",
     "run in DIR, with its title program (.: the folder started in); made, with one copied in, "
     "when missing (below)",
     &Options::files_dir},
    {"--journal", "", ParseFileName, "FILE", "the session's journal, at the end",
     &Options::journal},
    {"--replay", "", ParseFileName, "FILE", "replay a journal exactly (its keys, times and date)",
     &Options::replay},
    {"--midi-out", "", ParseMidiOut, "[PORT]",
     "live MIDI out to the port whose name has PORT in it; without PORT, a virtual port named "
     "\"The Zelvarine\"; paces a headless run to real time"},
    {"--midi-in", "", ParseMidiIn, "[PORT]",
     "MIDI in from the port whose name has PORT in it; without PORT, a virtual port named "
     "\"The Zelvarine in\"; its notes and controllers are keys (below); paces a headless run to "
     "real time"},
    {"--midi-map", "", ParseFileName, "FILE",
     "MIDI in's bindings from FILE instead of qel-midi-map.txt in the files' folder",
     &Options::midi_map},
    {"--follow", "", ParseFollow, "midi|jack",
     "the music's tempo, start and stop from MIDI clock coming in (opens MIDI in) or from the "
     "JACK transport; each note on the leader's beat grid"},
    {"--midi-api", "", ParseMidiApi, "alsa|jack",
     "the MIDI system for live out and in (default: the ALSA sequencer, else JACK)"},
    {"--midi-ports", "", ParseMidiPorts, "", "list the MIDI ports there are, out and in, and end"},
    {"--midi-program", "", ParseMidiProgram, "N",
     "live out's General MIDI program, 1..128 (default 81, the square lead)"},
    {"--midi-clock", "", ParseMidiClock, "",
     "with live out, MIDI clock too: 24 a quarter note at the music's tempo"},
    {"--midi-latency", "", ParseMidiLatency, "MS",
     "every live out event MS milliseconds later (below 0: earlier), for the sound server's "
     "latency (default 0)"},
    {"--midi-channel", "", ParseMidiChannel, "N", "live out's MIDI channel, 1..16 (default 1)"},
    {"--midi-voices", "", ParseMidiVoices, "merged|split",
     "live out's x and y voices on one channel (default) or on channels N and N+1"},
    {"--midi-velocity", "", ParseMidiVelocity, "N|accent",
     "live out's note velocity, 1..127 (default 100); accent: 112 on the metre's downbeats, 80 "
     "elsewhere"},
    {"--osc-in", "", ParseOscIn, "[HOST:]PORT",
     "OSC in on UDP PORT (0: any free one, said at the start), bound to 127.0.0.1 unless HOST "
     "says otherwise; its messages are keys (below); paces a headless run to real time"},
    {"--osc-out", "", ParseOscOut, "HOST:PORT",
     "each note as it is heard and each point as it is shown, as OSC to HOST:PORT over UDP; "
     "paces a headless run to real time"},
    {"--tuning", "", ParseFileName, "FILE.scl",
     "the notes in the Scala scale of FILE (note 34 at 440 Hz, the tonic on note 25, unless "
     "--keyboard-map says otherwise); shipped ones below",
     &Options::tuning_file},
    {"--keyboard-map", "", ParseFileName, "FILE.kbm",
     "--tuning's Scala keyboard map: its keys are the notes 1 to 84", &Options::keyboard_map},
    {"--tuning-midi", "", ParseTuningMidi, "bend|mts",
     "tuned notes in --midi and live out: the nearest key with a pitch bend of +-2 semitones, "
     "channels in rotation (default), or MIDI Tuning Standard single-note changes"},
    {"--progress", "", ParseProgress, "",
     "headless: the progress line even where standard error is no terminal"},
    {"--help", "-h", ParseHelp, "", "the usage on standard output"},
    {"--version", "-V", ParseVersion, "", "the program's version and the build's commit"},
}};

// Relative file names of the options and of the key script, taken from the given folder.
void TakePathsFrom(const std::string& folder, Options& options) {
  // With the folder /a, "out.wav" becomes "/a/out.wav" and an absolute name stays as it is. An
  // empty name must stay empty: joined to the folder it would look like an option that was given.
  auto resolve = [&folder](std::string& path) {
    if (!path.empty() && std::filesystem::path(path).is_relative())
      path = (std::filesystem::path(folder) / path).string();
  };
  // `folder` refers to options.paths_from itself, so resolving that field too would join a
  // relative folder onto itself and change it for the names still to come.
  for (const OptionRow& option : kOptions)
    if (option.file && option.file != &Options::paths_from) resolve(options.*option.file);
  // The script's names were stored while --keys was parsed, perhaps before --paths-from was read,
  // so they are resolved here with the others.
  for (ScriptItem& item : options.script)
    if (item.kind == ScriptItem::Kind::Shot || item.kind == ScriptItem::Kind::Text)
      resolve(item.path);
}

}  // namespace

// Reads the arguments from left to right, each through its row's parser, then checks the options
// against one another, adds what --follow midi implies and resolves the file names last. The first
// failure gives nullopt and its message; `error` may be null when the caller does not want the
// text.
std::optional<Options> ParseCommandLine(int argc, const char* const* argv, std::string* error) {
  Options options;
  // Also the sign of failure: after the loop only this text is tested. A parser that returned
  // false without setting it would cut the parsing short and still yield options.
  std::string message;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Both "--option value" and "--option=value".
    std::string_view name = arg;
    // Set but empty for "--wav=", which is not the same as no '=' at all: the next argument is
    // then not taken as the value.
    std::optional<std::string_view> inline_value;
    // The first '=' splits, so "--wav=a=b.wav" names the file a=b.wav. Without two dashes nothing
    // is split, so "-h=x" stays whole and matches no option.
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const OptionRow* option = nullptr;
    // Long names match in full only, with no abbreviations. The test for an empty short name keeps
    // an empty argument from matching the rows that have none.
    for (const OptionRow& candidate : kOptions)
      if (candidate.name == name || (!candidate.short_name.empty() && candidate.short_name == arg))
        option = &candidate;
    // There are no positional arguments: a word that no option took as its value ends here as
    // well.
    if (!option) {
      message = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                     : "unexpected argument '" + std::string(arg) + "'";
      break;
    }
    // Stays empty for an option that takes no value and for a bracketed value left out, which is
    // how the parser of --midi-out learns that no port was named.
    std::string_view value;
    // A value in brackets may be left out: the next argument is it unless it is an option.
    const bool optional_value = option->value.starts_with("[");
    if (!option->value.empty()) {
      if (inline_value) {
        value = *inline_value;
      } else if (optional_value) {
        // In "--midi-out --headless" the port stays empty and --headless is read as the next
        // option. A port name that begins with a dash needs the form --midi-out=NAME.
        if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-")) value = argv[++i];
      } else if (i + 1 < argc) {
        // A required value is taken whatever it begins with, or "--midi-latency -20" could not be
        // written. The cost is that "--wav --headless" tries --headless as the file name, which
        // the test of its ending refuses.
        value = argv[++i];
      } else {
        message = "missing value for " + std::string(option->name);
        break;
      }
    } else if (inline_value) {
      // Without this "--headless=no" would turn headless on.
      message = std::string(option->name) + " takes no value";
      break;
    }
    // The parser writes its complaint straight into `message`. Later arguments are not read, so
    // only the first problem is reported.
    if (!option->parse(*option, value, options, &message)) break;
    // Help and version answer at once; what follows them is not looked at.
    if (options.action == Action::ShowHelp || options.action == Action::ShowVersion) break;
  }
  // A video is rendered from the virtual clock; the window has Ctrl+F8 for that.
  if (message.empty() && !options.video.empty() && !options.headless &&
      options.action == Action::Run)
    message = "--video needs --headless (in the window, Ctrl+F8 renders the session)";
  // The clock goes with live out: headless, only --midi-out turns that on.
  if (message.empty() && options.midi_clock && options.headless && !options.midi_out &&
      options.action == Action::Run)
    message = "--midi-clock needs live out: --midi-out (in the window, Ctrl+F10 turns it on)";
  // The second voice goes to channel N + 1 and MIDI has 16 channels: 15 gives 15 and 16, but 16
  // would need a 17th.
  if (message.empty() && options.midi_voices_split && options.midi_channel == 16)
    message = "--midi-voices split needs a channel after --midi-channel's: 1 to 15";
  // Such pairs are compared only after the loop, since either option may come first on the line.
  // message.empty() in each test keeps the text of the first failure.
  if (message.empty() && !options.keyboard_map.empty() && options.tuning_file.empty())
    message = "--keyboard-map needs --tuning";
  if (message.empty() && !options.tuning_file.empty() && !options.replay.empty())
    message = "--tuning with --replay: a replay sounds in the tuning its journal holds";
  // Following MIDI clock listens for it on MIDI in, the virtual port unless another is named.
  if (options.follow == Follow::kMidiClock && !options.midi_in) options.midi_in = "";
  if (!message.empty()) {
    if (error) *error = message;
    return std::nullopt;
  }
  // Done last, when each option and script has been read, so --paths-from applies to names on
  // either side of it.
  if (!options.paths_from.empty()) TakePathsFrom(options.paths_from, options);
  return options;
}

// Text for the usage and for ShippedTunings' callers. Nothing here opens the files, so a name that
// differs from the installed one would go unnoticed.
constexpr ShippedTuning kShippedTunings[] = {
    {"19-edo.scl", "19 equal divisions of the octave"},
    {"31-edo.scl", "31 equal divisions of the octave"},
    {"24-quarter-tones.scl", "24 quarter tones, each equal semitone halved"},
    {"overtone-row.scl", "just: every key a harmonic of the tonic; the overtone scale 8:9:...:14"},
};

// The span looks into a constant array with static storage, so it stays valid for the whole run.
std::span<const ShippedTuning> ShippedTunings() { return kShippedTunings; }

// Gives out the four columns that describe an option, in the table's order; the parser and the
// field pointer stay inside this file.
std::vector<OptionDoc> OptionDocs() {
  std::vector<OptionDoc> docs;
  docs.reserve(kOptions.size());
  for (const OptionRow& option : kOptions)
    docs.push_back({option.name, option.short_name, option.value, option.meaning});
  return docs;
}

namespace {

// "  NAME  MEANING": a line of the usage, the meanings lined up after the names.
std::string UsageLine(std::string left, std::string_view meaning) {
  // Names are filled up to 22 characters, and a longer one still gets one blank: "--headless" (10)
  // is padded to 22, while "--midi-voices merged|split" (26) grows to 27 and its meaning starts
  // further right.
  left.resize(std::max<size_t>(left.size() + 1, 22), ' ');
  return "  " + left + std::string(meaning) + "\n";
}

// The words of `text` on lines of at most 78 characters, each indented by two blanks.
std::string Wrapped(std::string_view text) {
  // `line` starts as one blank and each word brings another before it, which makes the indent of
  // two. A size of 1 thus means that the line has no word yet.
  std::string out, line = " ";
  for (size_t start = 0; start < text.size();) {
    // After the last word find gives npos, which min turns into the end of the text; `start` then
    // passes the end and the loop stops.
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // A line of 70 takes a word of 7 (70 + 1 + 7 = 78) but not one of 8. The first word of a line
    // is taken at any length, so a very long one stands alone, uncut, with no empty line before
    // it.
    if (line.size() > 1 && line.size() + 1 + word.size() > 78) {
      out += line + "\n";
      line = " ";
    }
    line += " " + std::string(word);
    start = end + 1;
  }
  // The loop writes a line out only when the next word does not fit, so the last one is still
  // waiting here.
  return out + line + "\n";
}

}  // namespace

// Options, key names, tunings and window keys come from their tables, so a new row shows up by
// itself. The paragraphs on folders and on tokens such as code:N are fixed text and must be kept
// in step by hand.
std::string UsageText() {
  std::string text = "usage: qel30g8 [options]\n";
  for (const OptionRow& option : kOptions) {
    std::string left = std::string(option.name);
    // The short name goes in front, as in "-h, --help", and counts towards the width that
    // UsageLine pads.
    if (!option.short_name.empty()) left = std::string(option.short_name) + ", " + left;
    if (!option.value.empty()) left += " " + std::string(option.value);
    text += UsageLine(left, option.meaning);
  }
  text +=
      "files: the program runs in the folder that holds its title program QELTITLE.EXE and\n"
      "  writes its recordings and captures there; installed, wherever it is started, it\n"
      "  runs in $XDG_DATA_HOME/qel30g8 (~/.local/share/qel30g8 without it), made on first\n"
      "  start, or in the folder --files-dir names (--files-dir . for the one it is started\n"
      "  in: only then does a QELTITLE.EXE found there run); file names given on the\n"
      "  command line still mean the folder it was started in\n"
      "key script tokens:\n" +
      Wrapped("a printable character; " + KeyNamesText() + ";") +
      "  code:N (character code 0..255), ext:N (extended key, scan code 0..255),\n"
      "  wait:MS (let MS milliseconds pass), shot:FILE (PNG now), text:FILE (text dump now)\n"
      "tunings for --tuning, installed with the program in share/qel30g8/tunings:\n";
  for (const ShippedTuning& tuning : kShippedTunings)
    text += UsageLine(std::string(tuning.file), tuning.what);
  text += "keys of the window (beside the program's own, listed in its panel):\n";
  for (const WindowKey& key : kWindowKeys) text += UsageLine(std::string(key.keys), key.does);
  return text;
}

}  // namespace qel::io
