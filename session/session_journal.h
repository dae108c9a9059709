// The journal of a session: everything the program's course follows from. Which key each keyboard
// read delivered (by the read's number; reads that deliver none count too, a wait for a key is
// one read), every time of day and date the program read, and the read at which the run ended.
// Replaying it gives the same drawings, notes and recordings in every backend.
//
// Plain text, one event a line:
//   qel30g8 session journal
//   version 3.0a engine splitmix64-mixed-seed build abc1234
//   date 0 12-24-2026        a date read, after read 0
//   clock 0 4320000          a time of day read after read 0, in hundredths since midnight
//   wait 1234 300000000      read 1234 was a wait for a key that lasted 0.3 s (in nanoseconds)
//   key 1234 M               the key delivered at read 1234, as a key script names it
//   shot 1300 2              a screenshot (Ctrl+F5 in the window) while the second sound after
//                            read 1300 played; 0: after the sounds, before the next read
//   quit 5678                from read 5678 on every read delivered Esc (window closed, time up)
//   end 5690                 the read at which the run ended
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_text.h"
#include "machine/system.h"

namespace qel::platform {

struct JournalKey {
  int64_t read;
  KeyText key;
  bool operator==(const JournalKey&) const = default;
};

struct JournalClock {
  int64_t read;  // the reads before it
  int64_t hundredths;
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

struct SessionJournal {
  std::string version;  // the program's version
  std::string engine;   // the random source's engine
  std::string build;    // the commit the program was built from (not needed to replay)
  // In the order they were made.
  std::vector<JournalClock> clocks;
  std::vector<JournalDate> dates;
  std::vector<JournalKey> keys;
  std::vector<JournalWait> waits;
  std::vector<JournalShot> shots;
  std::optional<int64_t> quit_read;
  int64_t end_read = 0;
};

std::string JournalText(const SessionJournal& journal);

// nullopt with the line and what is wrong with it in *error when the text is not a whole journal.
std::optional<SessionJournal> ParseJournal(std::string_view text, std::string* error);

// Reads the journal at path for a replay by this program, whose random source is engine: nullopt
// with the reason in *error when it cannot be read, is not a whole journal, or was kept by
// another version or engine (its replay would not be exact).
std::optional<SessionJournal> LoadJournal(const std::string& path, std::string_view engine,
                                          std::string* error);

}  // namespace qel::platform
