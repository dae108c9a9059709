#include "session/session_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "session/key_script.h"
#include "session/text_values.h"
#include "session/version.h"

namespace qel::io {
namespace {

constexpr std::string_view kHeader = "qel30g8 session journal 2";
// The first line of the journal's earlier form, which kept every time of day read.
constexpr std::string_view kEarlierHeader = "qel30g8 session journal";
constexpr int64_t kDay_ns = 86400LL * 1'000'000'000;
constexpr int64_t kMaxPace_ns = 1'000'000'000;  // --speed 1
// Longer lines are no journal's (the longest event line is well under 80 bytes).
constexpr size_t kMaxLineBytes = 256;

// Month and day are padded to two digits and the year to four, the fixed ten characters ParseDate
// expects: 1 March 2026 becomes 03-01-2026.
std::string DateText(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month, d.day, d.year);
  return text;
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into line, so they last only as long as its text; the Reader copies what
  // it keeps.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t end = i;
    while (end < line.size() && line[end] != ' ') ++end;
    // Blanks at the line's end leave an empty word here, which is dropped.
    if (end > i) words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// A whole decimal number within [min, max]; a sign only where min allows one.
std::optional<int64_t> Number(std::string_view text, int64_t min, int64_t max) {
  int64_t value = 0;
  // from_chars takes a minus by itself, so it is refused here where min is not negative; that
  // turns away "-0" too, which the range check would let through.
  if (text.empty() || text[0] == '+' || (text[0] == '-' && min >= 0)) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "12x" would give 12 without the
  // check of where it stopped. A number too large for int64_t shows in ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<int64_t> Count(std::string_view text) { return Number(text, 0, INT64_MAX); }

// A tuning file's text goes in pieces of at most this many bytes, escaped.
constexpr size_t kTuningPieceBytes = 200;

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// One byte of a tuning's text as a piece holds it.
std::string Escaped(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\\') return "\\\\";
  if (c == '\n') return "\\n";
  if (IsControl(c)) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
  }
  return std::string(1, c);
}

// The lines "<kind> <piece>" of a text: each piece ends after a line end or at the size limit. An
// empty text is one empty piece.
std::string TuningLines(std::string_view kind, std::string_view text) {
  if (text.empty()) return std::string(kind) + " \n";
  std::string lines, piece;
  for (size_t i = 0; i < text.size(); ++i) {
    piece += Escaped(text[i]);
    const bool last = text[i] == '\n' || i + 1 == text.size() || piece.size() >= kTuningPieceBytes;
    if (!last) continue;
    lines += std::string(kind) + " " + piece + "\n";
    piece.clear();
  }
  return lines;
}

// A tuning's name and the lines of its texts.
std::string TuningText(const JournalTuning& tuning) {
  std::string text;
  for (const char c : tuning.name) text += Escaped(c);
  text += "\n" + TuningLines("scale", tuning.scale_text);
  if (tuning.map_text) text += TuningLines("map", *tuning.map_text);
  return text;
}

// A piece's bytes appended to *text; false at a bad escape or a control byte not escaped.
bool Unescape(std::string_view piece, std::string* text) {
  for (size_t i = 0; i < piece.size(); ++i) {
    if (IsControl(piece[i])) return false;
    if (piece[i] != '\\') {
      *text += piece[i];
      continue;
    }
    if (++i == piece.size()) return false;
    if (piece[i] == '\\' || piece[i] == 'n') {
      *text += piece[i] == 'n' ? '\n' : '\\';
      continue;
    }
    unsigned value = 0;
    if (piece[i] != 'x' || i + 2 >= piece.size() ||
        std::from_chars(piece.data() + i + 1, piece.data() + i + 3, value, 16).ptr !=
            piece.data() + i + 3)
      return false;
    *text += static_cast<char>(value);
    i += 2;
  }
  return true;
}

// Reads the journal line by line, keeping the first fault.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}

  // Returns false so that a caller can report and give up in one return statement.
  bool Fail(int64_t line, const std::string& why) {
    if (error_) *error_ = "line " + std::to_string(line) + ": " + why;
    return false;
  }

  bool Line(int64_t number, std::string_view line) {
    if (ended_) return Fail(number, "more after the end line");
    if (line.size() > kMaxLineBytes) return Fail(number, "too long for a journal's line");
    if (number == 1) return Header(line);
    const std::vector<std::string_view> w = Words(line);
    if (number == 2) return VersionLine(w);
    if (number == 3) return StartLine(w);
    if (TuningLine(number, line)) return tuning_ok_;
    events_begun_ = true;
    return EventLine(number, line, w);
  }

  // Catches a journal cut exactly at a line end, where each line left is whole. It would overwrite
  // an earlier fault's message, so callers ask only when there was none.
  bool Finish(int64_t lines) { return ended_ || Fail(lines, "the end line is missing"); }

  bool earlier_form() const { return earlier_form_; }
  SessionJournal& journal() { return j_; }

 private:
  bool Header(std::string_view line) {
    earlier_form_ = line == kEarlierHeader;
    if (earlier_form_) return Fail(1, "the journal's earlier form");
    return line == kHeader || Fail(1, "not a session journal");
  }

  bool VersionLine(const std::vector<std::string_view>& w) {
    if (w.size() != 6 || w[0] != "version" || w[2] != "engine" || w[4] != "build")
      return Fail(2, "no version line");
    j_.version = w[1];
    j_.engine = w[3];
    j_.build = w[5];
    return true;
  }

  bool StartLine(const std::vector<std::string_view>& w) {
    const std::optional<int64_t> start =
        w.size() == 3 && w[0] == "start" ? Number(w[1], 0, kDay_ns - 1) : std::nullopt;
    const std::optional<int64_t> pace = w.size() == 3 ? Number(w[2], 1, kMaxPace_ns) : std::nullopt;
    if (!start || !pace) return Fail(3, "no start line");
    j_.start_ns = *start;
    j_.pace_ns = *pace;
    return true;
  }

  // The tuning's lines, between the start line and the events: true when the line is one of them
  // (tuning_ok_ then says whether it was read).
  bool TuningLine(int64_t number, std::string_view line) {
    const size_t blank = line.find(' ');
    const std::string_view kind = line.substr(0, blank);
    if (kind != "tuning" && kind != "scale" && kind != "map") return false;
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    tuning_ok_ = ReadTuningLine(number, kind, value);
    return true;
  }
  // Among the events, a scale's and a map's lines go on the tuning of the retune line above them.
  bool ReadTuningLine(int64_t number, std::string_view kind, std::string_view value) {
    if (events_begun_ && (kind == "tuning" || !retune_open_))
      return Fail(number, "a tuning's line after the events began");
    if (kind == "tuning") {
      if (j_.tuning) return Fail(number, "a second tuning");
      return (Unescape(value, &j_.tuning.emplace().name) && !j_.tuning->name.empty()) ||
             Fail(number, "a tuning with no name");
    }
    std::optional<JournalTuning>& tuning = events_begun_ ? j_.retunes.back().tuning : j_.tuning;
    if (!tuning) return Fail(number, "a tuning's text before its name");
    if (kind == "scale" && tuning->map_text)
      return Fail(number, "a scale's text after the keyboard map's");
    if (kind == "map" && !tuning->map_text) tuning->map_text.emplace();
    std::string* text = kind == "scale" ? &tuning->scale_text : &*tuning->map_text;
    return Unescape(value, text) || Fail(number, "a bad escape or control byte in a tuning's text");
  }

  // What every event line shares: its kind, its words and its read, which only goes forward.
  bool EventLine(int64_t number, std::string_view line, const std::vector<std::string_view>& w) {
    retune_open_ = false;
    const EventKind* kind = nullptr;
    for (const EventKind& k : kEventKinds)
      if (!w.empty() && k.name == w[0]) kind = &k;
    const bool words_ok =
        kind && (kind->words == kRestOfLine ? w.size() >= 2 : w.size() == kind->words);
    if (!words_ok) return Fail(number, "not an event line");
    const std::optional<int64_t> read = Count(w[1]);
    if (!read) return Fail(number, "a bad read number");
    // A longer session would replay for days, and its reads' clock could overflow.
    if (*read > kMaxSessionReads || *read > 2 * kMaxSession_ns / j_.pace_ns)
      return Fail(number, "a session longer than " + SessionLengthText(kMaxSession_ns));
    // Reads only go forward; each read delivers one key at most.
    if (*read < last_read_) return Fail(number, "a read before the one above");
    if (kind->read == &Reader::Key && !j_.keys.empty() && j_.keys.back().read == *read)
      return Fail(number, "two keys at the same read");
    last_read_ = *read;
    if (kind->words == kRestOfLine) {
      // What follows the read's blank, blanks and all.
      const size_t after_read = size_t(w[1].data() + w[1].size() - line.data());
      return (this->*kind->read)(number, *read, line.substr(std::min(after_read + 1, line.size())));
    }
    return (this->*kind->read)(number, *read, w.size() > 2 ? w[2] : std::string_view());
  }

  // The tuning's name; its texts follow on lines of their own.
  bool Retune(int64_t number, int64_t read, std::string_view name) {
    if (!j_.retunes.empty() && j_.retunes.back().read == read)
      return Fail(number, "two tuning changes at the same read");
    JournalRetune& retune = j_.retunes.emplace_back(JournalRetune{read, std::nullopt});
    if (name.empty()) return true;
    if (!Unescape(name, &retune.tuning.emplace().name)) return Fail(number, "a bad tuning's name");
    retune_open_ = true;
    return true;
  }

  bool DateRead(int64_t number, int64_t read, std::string_view value) {
    std::optional<Date> date = ParseDate(value);
    if (!date) return Fail(number, "a bad date");
    j_.dates.push_back({read, *date});
    return true;
  }

  bool Clock(int64_t number, int64_t read, std::string_view value) {
    const std::optional<int64_t> offset = Number(value, -kMaxSession_ns, kMaxSession_ns);
    if (!offset) return Fail(number, "a bad time of day");
    j_.clocks.push_back({read, *offset});
    return true;
  }

  bool Key(int64_t number, int64_t read, std::string_view value) {
    std::optional<std::vector<ScriptItem>> items = ParseKeyScript(value, nullptr);
    if (!items || items->size() != 1 || (*items)[0].kind != ScriptItem::Kind::Key)
      return Fail(number, "a bad key");
    if (j_.quit_read) return Fail(number, "a key after the quit");
    j_.keys.push_back({read, (*items)[0].key});
    return true;
  }

  bool Wait(int64_t number, int64_t read, std::string_view value) {
    const std::optional<int64_t> ns = Count(value);
    if (!ns) return Fail(number, "a bad length of a wait");
    waited_ns_ += std::min(*ns, kMaxSession_ns + 1);
    if (waited_ns_ > kMaxSession_ns)
      return Fail(number, "waits longer than " + SessionLengthText(kMaxSession_ns));
    j_.waits.push_back({read, *ns});
    return true;
  }

  bool Shot(int64_t number, int64_t read, std::string_view value) {
    const std::optional<int64_t> sound = Count(value);
    if (!sound) return Fail(number, "a bad sound number");
    if (int64_t(j_.shots.size()) == kMaxJournalShots)
      return Fail(number, "more than " + std::to_string(kMaxJournalShots) +
                              " screenshots, more than there are names for");
    j_.shots.push_back({read, *sound});
    return true;
  }

  bool End(int64_t number, int64_t read, std::string_view value) {
    const std::optional<int64_t> ns = Count(value);
    if (!ns) return Fail(number, "a bad length of the session");
    if (*ns > kMaxSession_ns)
      return Fail(number, "a session longer than " + SessionLengthText(kMaxSession_ns));
    j_.end_read = read;
    j_.end_ns = *ns;
    ended_ = true;
    const int64_t shortest_ns = ShortestSessionNs();
    if (EndOnReadsClockNs() < shortest_ns)
      return Fail(number, "a session of " + SessionLengthText(*ns) +
                              ", too short for its reads and waits (at its pace they take " +
                              SessionLengthText(shortest_ns) + ")");
    return true;
  }

  // One quit at the most.
  bool Quit(int64_t number, int64_t read, std::string_view /*value*/) {
    if (j_.quit_read) return Fail(number, "not an event line");
    j_.quit_read = read;
    return true;
  }

  // One kind of event line: its name, how many words it has (the name, the read, and a value for
  // all but quit; or the rest of the line, which may be empty or have blanks) and what reads its
  // value.
  static constexpr size_t kRestOfLine = 0;
  struct EventKind {
    std::string_view name;
    size_t words;
    bool (Reader::*read)(int64_t number, int64_t read, std::string_view value);
  };
  static constexpr EventKind kEventKinds[] = {
      {"key", 3, &Reader::Key},       {"wait", 3, &Reader::Wait},
      {"date", 3, &Reader::DateRead}, {"clock", 3, &Reader::Clock},
      {"shot", 3, &Reader::Shot},     {"end", 3, &Reader::End},
      {"quit", 2, &Reader::Quit},     {"retune", kRestOfLine, &Reader::Retune}};

  // The least the reads' own clock can show at the end: every read comes a pace after the one
  // before it but a wait for a key, which adds its length instead; such a wait ends with a key, or
  // at a read from the quit on.
  int64_t ShortestSessionNs() const {
    const int64_t after_quit = j_.quit_read ? j_.end_read - *j_.quit_read + 1 : 0;
    const int64_t waits = int64_t(j_.keys.size()) + after_quit;
    const int64_t paced_reads = std::max<int64_t>(j_.end_read - waits - 1, 0);
    return paced_reads * j_.pace_ns + waited_ns_;
  }
  // The end is the reads' own clock plus the time of day's last offset from it.
  int64_t EndOnReadsClockNs() const {
    return j_.end_ns - (j_.clocks.empty() ? 0 : j_.clocks.back().offset_ns);
  }

  std::string* error_;
  SessionJournal j_;
  int64_t last_read_ = 0;
  int64_t waited_ns_ = 0;
  bool ended_ = false;
  bool earlier_form_ = false;
  bool events_begun_ = false;
  bool tuning_ok_ = false;
  bool retune_open_ = false;  // the line above was a retune with a tuning, or its text
};

// Splits text into lines for the reader; what follows the last line end is kept in *rest.
// False at the first bad line.
bool FeedLines(std::string_view text, Reader& reader, int64_t& number, std::string* rest) {
  // number carries on from the caller's last count, so a file fed in pieces still names its lines
  // correctly.
  for (;;) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);  // an editor's CR LF
    text.remove_prefix(end + 1);
    if (!reader.Line(++number, line)) return false;
  }
  // One byte more than the limit is let through because it may be the CR of a CR LF still to come.
  // Beyond that Line is called just to refuse the text, so a file without line ends is not
  // gathered up to the size limit.
  rest->assign(text);
  // A line with no end yet that is already too long for a line.
  return rest->size() <= kMaxLineBytes + 1 || reader.Line(number + 1, *rest);
}

}  // namespace

std::string JournalText(const SessionJournal& j) {
  std::string text = std::string(kHeader) + "\n";
  text += "version " + j.version + " engine " + j.engine + " build " + j.build + "\n";
  text += "start " + std::to_string(j.start_ns) + " " + std::to_string(j.pace_ns) + "\n";
  if (j.tuning) text += "tuning " + TuningText(*j.tuning);
  // One story in time: at one read its key comes first, then what the program read after it.
  size_t w = 0, k = 0, d = 0, c = 0, s = 0, r = 0;
  bool quit_written = !j.quit_read;
  for (;;) {
    const int64_t wait_read = w < j.waits.size() ? j.waits[w].read : INT64_MAX;
    const int64_t key_read = k < j.keys.size() ? j.keys[k].read : INT64_MAX;
    const int64_t shot_read = s < j.shots.size() ? j.shots[s].read : INT64_MAX;
    const int64_t quit_read = quit_written ? INT64_MAX : *j.quit_read;
    const int64_t date_read = d < j.dates.size() ? j.dates[d].read : INT64_MAX;
    const int64_t clock_read = c < j.clocks.size() ? j.clocks[c].read : INT64_MAX;
    const int64_t retune_read = r < j.retunes.size() ? j.retunes[r].read : INT64_MAX;
    const int64_t read =
        std::min({wait_read, key_read, shot_read, quit_read, date_read, clock_read, retune_read});
    if (read == INT64_MAX) break;
    if (wait_read == read) {
      text += "wait " + std::to_string(read) + " " + std::to_string(j.waits[w++].ns) + "\n";
    } else if (retune_read == read) {
      const std::optional<JournalTuning>& tuning = j.retunes[r++].tuning;
      text += "retune " + std::to_string(read) + (tuning ? " " + TuningText(*tuning) : "\n");
    } else if (key_read == read) {
      text += "key " + std::to_string(read) + " " + KeyToken(j.keys[k++].key) + "\n";
    } else if (shot_read == read) {
      text += "shot " + std::to_string(read) + " " + std::to_string(j.shots[s++].sound) + "\n";
    } else if (quit_read == read) {
      text += "quit " + std::to_string(read) + "\n";
      quit_written = true;
    } else if (date_read == read) {
      text += "date " + std::to_string(read) + " " + DateText(j.dates[d++].date) + "\n";
    } else {
      text +=
          "clock " + std::to_string(read) + " " + std::to_string(j.clocks[c++].offset_ns) + "\n";
    }
  }
  text += "end " + std::to_string(j.end_read) + " " + std::to_string(j.end_ns) + "\n";
  return text;
}

namespace {

// The journal at path, read line by line through a small buffer: only a regular file, never more
// than the size limit.
std::optional<SessionJournal> ReadJournalFile(const std::string& path, std::string* error) {
  // Not blocking, so a FIFO cannot hold the open up; fstat then sees what was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot read it: ") + std::strerror(errno);
    return std::nullopt;
  }
  struct FdCloser {
    explicit FdCloser(int opened) : fd(opened) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() { ::close(fd); }
    int fd;
  } closer(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    *error = std::string("cannot read it: ") + std::strerror(errno);
    return std::nullopt;
  }
  const std::string too_large = "it is larger than " + std::to_string(kMaxJournalBytes >> 20) +
                                " MiB, more than any session's journal";
  const char* refusal = S_ISDIR(info.st_mode) ? "it is a folder"
                        : !S_ISREG(info.st_mode)
                            ? "it is not a regular file (a FIFO, a device or a socket)"
                        : info.st_size == 0               ? "it is empty"
                        : info.st_size > kMaxJournalBytes ? too_large.c_str()
                                                          : nullptr;
  if (refusal) {
    *error = refusal;
    return std::nullopt;
  }

  std::string why;
  Reader reader(&why);
  int64_t number = 0;
  int64_t total = 0;
  std::string chunk(64 * 1024, '\0');
  std::string rest;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("cannot read it: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0) break;
    total += got;
    if (total > kMaxJournalBytes) {  // it grows while being read
      *error = too_large;
      return std::nullopt;
    }
    rest.append(chunk.data(), size_t(got));
    std::string left;
    const bool ok = FeedLines(rest, reader, number, &left);
    rest = std::move(left);
    if (!ok) break;
  }
  if (why.empty() && !rest.empty()) why = "line " + std::to_string(number + 1) + ": cut off";
  if (why.empty()) reader.Finish(number);
  if (reader.earlier_form()) {
    *error = "it was kept in the journal's earlier form, which this version no longer replays";
    return std::nullopt;
  }
  if (!why.empty()) {
    *error = "it is damaged (" + why + ")";
    return std::nullopt;
  }
  return std::move(reader.journal());
}

}  // namespace

std::optional<SessionJournal> LoadJournal(const std::string& path, std::string_view engine,
                                          std::string* error) {
  // The reasons are written through error without a test, so it must not be null here, unlike in
  // ParseJournal.
  std::optional<SessionJournal> journal = ReadJournalFile(path, error);
  if (!journal) return std::nullopt;
  // The build is not compared, so another commit of the same version may replay the journal.
  if (journal->version != kProgramVersion || journal->engine != engine) {
    *error = "it was kept by version " + journal->version + " with the random engine " +
             journal->engine + "; this is version " + std::string(kProgramVersion) + " with " +
             std::string(engine) + ", so its replay would not be exact";
    return std::nullopt;
  }
  return journal;
}

// Leaves version and engine unchecked; that is LoadJournal's part.
std::optional<SessionJournal> ParseJournal(std::string_view text, std::string* error) {
  Reader reader(error);
  int64_t number = 0;
  std::string rest;
  if (!FeedLines(text, reader, number, &rest)) return std::nullopt;
  if (!rest.empty()) {
    if (error) *error = "line " + std::to_string(number + 1) + ": cut off";
    return std::nullopt;
  }
  if (!reader.Finish(number)) return std::nullopt;
  return std::move(reader.journal());
}

std::string SessionLengthText(int64_t ns) {
  // Cuts off what is below a hundredth. 3723.04 s gives 372304: 1 hour, 62 % 60 = 2 minutes, 3723
  // % 60 = 3 seconds and 04. Hours do not wrap at a day, so a week reads 168:00:00.00.
  const int64_t hundredths = ns / 10'000'000;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", (long long)(hundredths / 360000),
                (long long)(hundredths / 6000 % 60), (long long)(hundredths / 100 % 60),
                (long long)(hundredths % 100));
  return text;
}

}  // namespace qel::io
