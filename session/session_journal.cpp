#include "session/session_journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "session/key_script.h"
#include "session/text_values.h"
#include "session/version.h"

namespace qel::platform {
namespace {

constexpr std::string_view kHeader = "qel30g8 session journal";
constexpr int64_t kDayHundredths = 86400LL * 100;

std::string DateText(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month, d.day, d.year);
  return text;
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t end = i;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end > i) words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

std::optional<int64_t> Count(std::string_view text) {
  int64_t value = 0;
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads the journal line by line, keeping the first fault.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}

  bool Fail(int line, const std::string& why) {
    if (error_) *error_ = "line " + std::to_string(line) + ": " + why;
    return false;
  }

  bool Line(int number, std::string_view line, SessionJournal& j) {
    if (ended_) return Fail(number, "more after the end line");
    const std::vector<std::string_view> w = Words(line);
    if (number == 1) return line == kHeader || Fail(number, "not a session journal");
    if (number == 2) {
      if (w.size() != 6 || w[0] != "version" || w[2] != "engine" || w[4] != "build")
        return Fail(number, "no version line");
      j.version = w[1];
      j.engine = w[3];
      j.build = w[5];
      return true;
    }
    const bool with_value = w.size() == 3 && (w[0] == "key" || w[0] == "wait" || w[0] == "date" ||
                                              w[0] == "clock" || w[0] == "shot");
    if (w.size() != 2 && !with_value) return Fail(number, "not an event line");
    const std::optional<int64_t> read = Count(w[1]);
    if (!read) return Fail(number, "a bad read number");
    // Reads only go forward; each read delivers one key at most.
    if (*read < last_read_ || (w[0] == "key" && !j.keys.empty() && j.keys.back().read == *read))
      return Fail(number, "a read before the one above");
    last_read_ = *read;
    if (w[0] == "date") {
      std::optional<Date> date = ParseDate(w[2]);
      if (!date) return Fail(number, "a bad date");
      j.dates.push_back({*read, *date});
      return true;
    }
    if (w[0] == "clock") {
      const std::optional<int64_t> hundredths = Count(w[2]);
      if (!hundredths || *hundredths >= kDayHundredths) return Fail(number, "a bad time of day");
      j.clocks.push_back({*read, *hundredths});
      return true;
    }
    if (w[0] == "key") {
      std::optional<std::vector<ScriptItem>> items = ParseKeyScript(w[2], nullptr);
      if (!items || items->size() != 1 || (*items)[0].kind != ScriptItem::Kind::Key)
        return Fail(number, "a bad key");
      if (j.quit_read) return Fail(number, "a key after the quit");
      j.keys.push_back({*read, (*items)[0].key});
      return true;
    }
    if (w[0] == "wait") {
      const std::optional<int64_t> ns = Count(w[2]);
      if (!ns) return Fail(number, "a bad length of a wait");
      j.waits.push_back({*read, *ns});
      return true;
    }
    if (w[0] == "shot") {
      const std::optional<int64_t> sound = Count(w[2]);
      if (!sound) return Fail(number, "a bad sound number");
      j.shots.push_back({*read, *sound});
      return true;
    }
    if (w.size() != 2) return Fail(number, "not an event line");
    if (w[0] == "quit" && !j.quit_read) {
      j.quit_read = *read;
      return true;
    }
    if (w[0] == "end") {
      j.end_read = *read;
      ended_ = true;
      return true;
    }
    return Fail(number, "not an event line");
  }

  bool Finish(int lines) { return ended_ || Fail(lines, "the end line is missing"); }

 private:
  std::string* error_;
  int64_t last_read_ = 0;
  bool ended_ = false;
};

}  // namespace

std::string JournalText(const SessionJournal& j) {
  std::string text = std::string(kHeader) + "\n";
  text += "version " + j.version + " engine " + j.engine + " build " + j.build + "\n";
  // One story in time: at one read its key comes first, then what the program read after it.
  size_t w = 0, k = 0, d = 0, c = 0, s = 0;
  bool quit_written = !j.quit_read;
  for (;;) {
    const int64_t wait_read = w < j.waits.size() ? j.waits[w].read : INT64_MAX;
    const int64_t key_read = k < j.keys.size() ? j.keys[k].read : INT64_MAX;
    const int64_t shot_read = s < j.shots.size() ? j.shots[s].read : INT64_MAX;
    const int64_t quit_read = quit_written ? INT64_MAX : *j.quit_read;
    const int64_t date_read = d < j.dates.size() ? j.dates[d].read : INT64_MAX;
    const int64_t clock_read = c < j.clocks.size() ? j.clocks[c].read : INT64_MAX;
    const int64_t read =
        std::min({wait_read, key_read, shot_read, quit_read, date_read, clock_read});
    if (read == INT64_MAX) break;
    if (wait_read == read) {
      text += "wait " + std::to_string(read) + " " + std::to_string(j.waits[w++].ns) + "\n";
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
          "clock " + std::to_string(read) + " " + std::to_string(j.clocks[c++].hundredths) + "\n";
    }
  }
  text += "end " + std::to_string(j.end_read) + "\n";
  return text;
}

std::optional<SessionJournal> LoadJournal(const std::string& path, std::string_view engine,
                                          std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::string("cannot read it: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  std::optional<SessionJournal> journal = ParseJournal(text.str(), &why);
  if (!journal) {
    *error = "it is damaged (" + why + ")";
    return std::nullopt;
  }
  if (journal->version != kProgramVersion || journal->engine != engine) {
    *error = "it was kept by version " + journal->version + " with the random engine " +
             journal->engine + "; this is version " + std::string(kProgramVersion) + " with " +
             std::string(engine) + ", so its replay would not be exact";
    return std::nullopt;
  }
  return journal;
}

std::optional<SessionJournal> ParseJournal(std::string_view text, std::string* error) {
  SessionJournal journal;
  Reader reader(error);
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      if (error) *error = "line " + std::to_string(number + 1) + ": cut off";
      return std::nullopt;
    }
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);  // an editor's CR LF
    text.remove_prefix(end + 1);
    if (!reader.Line(++number, line, journal)) return std::nullopt;
  }
  if (!reader.Finish(number)) return std::nullopt;
  return journal;
}

}  // namespace qel::platform
