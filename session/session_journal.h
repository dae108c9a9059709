// The journal of a session: everything the program's course follows from that a replay cannot
// work out by itself. Which key each keyboard read delivered (by the read's number; reads that
// deliver none count too, a wait for a key is one read), how long each wait lasted, the dates the
// program read, and where the time of day strayed from the reads' own clock. That clock is the
// headless one: a read takes the session's pace, a sound its duration, a wait its journaled
// length; so a headless session's journal holds its keys and little more, and a replay computes
// every time of day itself, in every backend.
//
// Plain text, one event a line:
//   qel30g8 session journal 2
//   version 3.0a engine splitmix64-mixed-seed build abc1234
//   start 43200000000000 100000  the time of day at the start (ns since midnight), and the
//                                session's pace: the nanoseconds a keyboard read takes
//   tuning 19-edo.scl            the run's tuning, by the name its title gave it; the text of
//   scale ! 19-edo.scl\n         its scale and, if there was one, its keyboard map follow in
//   map 0\n                      pieces (backslash escapes for line ends, backslashes and
//                                control bytes), joined as they come
//   retune 1234 31-edo.scl       from read 1234 on the notes sound in the tuning chosen there
//   scale ! 31-edo.scl\n         (its name, then its texts in pieces as above); "retune 1234"
//                                alone: in none again
//   date 0 12-24-2026            a date read, after read 0
//   clock 0 2500000              from read 0 on, the time of day runs 2.5 ms ahead of the reads'
//                                own clock (behind when negative)
//   wait 1234 300000000          read 1234 was a wait for a key that lasted 0.3 s (in nanoseconds)
//   key 1234 M                   the key delivered at read 1234, as a key script names it
//   shot 1300 2                  a screenshot (Ctrl+F5 in the window) while the second sound
//                                after read 1300 played; 0: after the sounds, before the next read
//   quit 5678                    from read 5678 on every read delivered Esc (window closed,
//                                time up)
//   end 5690 613000000000        the read at which the run ended, and the session's length on
//                                the reads' own clock
//
// A journal is an input from elsewhere: it is read line by line, and one larger than
// kMaxJournalBytes, a session longer than kMaxSession_ns or kMaxSessionReads, an end before its
// reads and waits could be over, or more than kMaxJournalShots screenshots, is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "machine/key_text.h"
#include "machine/system.h"

namespace qel::io {

// Beyond any session's journal (an hour of the window takes a few kilobytes; a week of it, with
// the time of day set right as often as it may be, some 11 MB).
inline constexpr int64_t kMaxJournalBytes = 16LL << 20;
// A week, and a week at a billion reads a second (the highest --speed, beyond what the window
// reads unpaced).
inline constexpr int64_t kMaxSession_ns = 7LL * 86400 * 1'000'000'000;
inline constexpr int64_t kMaxSessionReads = 7LL * 86400 * 1'000'000'000;
// As many as there are numbered names for them (qel-shot-000.png to qel-shot-999.png).
inline constexpr int64_t kMaxJournalShots = kLastNumberedName + 1;

struct JournalKey {
  int64_t read;
  KeyText key;
  bool operator==(const JournalKey&) const = default;
};

struct JournalClock {
  int64_t read;       // from the first time of day read at this read on
  int64_t offset_ns;  // the time of day minus the reads' own clock
  bool operator==(const JournalClock&) const = default;
};

struct JournalDate {
  int64_t read;
  Date date;
  bool operator==(const JournalDate& o) const {
    return read == o.read && date.month == o.date.month && date.day == o.date.day &&
           date.year == o.date.year;
  }
};

struct JournalWait {
  int64_t read;
  int64_t ns;  // how long the wait lasted on the run's clock
  bool operator==(const JournalWait&) const = default;
};

struct JournalShot {
  int64_t read;
  int64_t sound;  // 1, 2, ...: while that sound after the read played; 0: after them all
  bool operator==(const JournalShot&) const = default;
};

// The tuning a session's notes sounded in, by the texts of its files.
struct JournalTuning {
  std::string name;
  std::string scale_text;
  std::optional<std::string> map_text;
  bool operator==(const JournalTuning&) const = default;
};

// A tuning chosen during the session (the window's key, the page's file): the notes sound in it
// from its read on; none: untuned again.
struct JournalRetune {
  int64_t read;
  std::optional<JournalTuning> tuning;
  bool operator==(const JournalRetune&) const = default;
};

struct SessionJournal {
  std::string version;  // the program's version
  std::string engine;   // the random source's engine
  std::string build;    // the commit the program was built from (not needed to replay)
  int64_t start_ns = 0;  // the time of day at the start, since midnight
  int64_t pace_ns = 1;   // what a keyboard read takes on the reads' own clock
  std::optional<JournalTuning> tuning;
  // In the order they were made.
  std::vector<JournalClock> clocks;
  std::vector<JournalDate> dates;
  std::vector<JournalKey> keys;
  std::vector<JournalWait> waits;
  std::vector<JournalShot> shots;
  std::vector<JournalRetune> retunes;
  std::optional<int64_t> quit_read;
  int64_t end_read = 0;
  int64_t end_ns = 0;  // the session's length on the reads' own clock
  bool operator==(const SessionJournal&) const = default;
};

std::string JournalText(const SessionJournal& journal);

// nullopt with the line and what is wrong with it in *error when the text is not a whole journal.
std::optional<SessionJournal> ParseJournal(std::string_view text, std::string* error);

// Reads the journal at path for a replay by this program, whose random source is engine: nullopt
// with the reason in *error when it is not a regular file, is empty or too large, is not a whole
// journal, asks for too long a session, or was kept by another version or engine (its replay
// would not be exact). Reads line by line, so memory stays within the size limit.
std::optional<SessionJournal> LoadJournal(const std::string& path, std::string_view engine,
                                          std::string* error);

// How long a session lasts, for people: "1:02:03.04" (hours, minutes, seconds, hundredths).
std::string SessionLengthText(int64_t ns);

}  // namespace qel::io
