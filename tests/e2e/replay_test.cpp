// --journal and --replay headless: a session replayed gives everything again, exactly; a journal
// that is damaged or from another version is refused before anything plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// What a run leaves: its pictures, text, sound, log and recordings.
const std::vector<std::string> kOutputs = {"end.png",      "end.txt",          "music.log",
                                           "sound.wav",    "TXT2MIDI.000",     "TXT2MIDI.000.mid",
                                           "TXT2MIDI.001", "TXT2MIDI.001.mid"};
const std::vector<std::string> kOutputOptions = {
    "--screenshot", "end.png", "--text-dump", "end.txt", "--music-log", "music.log",
    "--wav",        "sound.wav"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(Replay, GivesTheSessionAgainExactly) {
  WorkFolder session;
  // Generators, symmetry, music, recordings, texture, tempo, a new drawing (a re-seed), a pause and
  // the final wait, each lasting a while: the replay's sound and log keep their times.
  const RunResult kept = session.Run(With(
      {"--headless", "--clock", "12:00:00.00", "--date", "12-24-2026", "--journal", "j.txt",
       "--keys",
       "F3 @ M W wait:1500 T Home wait:1500 W Space wait:500 P wait:600 N W wait:700 Q wait:400 "
       "Space"},
      kOutputOptions));
  ASSERT_EQ(kept.exit_status, 0) << kept.err;
  const std::string journal = session.Read("j.txt");
  ASSERT_NE(journal.find("\nkey "), std::string::npos) << journal;

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("replay " + std::to_string(round));
    WorkFolder replay;
    Write(replay / "j.txt", journal);
    const RunResult r = replay.Run(With({"--headless", "--replay", "j.txt", "--journal", "again.txt"},
                                        kOutputOptions));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    for (const std::string& name : kOutputs) {
      ASSERT_TRUE(fs::exists(session / name)) << name;
      EXPECT_TRUE(replay.Read(name) == session.Read(name)) << name << " differs";
    }
    // The replay's own journal is the session's: the same reads, keys, times and end.
    EXPECT_EQ(replay.Read("again.txt"), journal);
  }
}

TEST(Replay, ADamagedOrForeignJournalIsRefusedBeforeAnythingPlays) {
  WorkFolder source;
  const RunResult kept = source.Run({"--headless", "--clock", "12:00:00.00", "--journal", "j.txt",
                                     "--keys", "M W wait:300 Q Space"});
  ASSERT_EQ(kept.exit_status, 0) << kept.err;
  const std::string good = source.Read("j.txt");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = t.find(from);
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;  // empty: no file at all
    const char* says;
  };
  const std::vector<Case> cases = {
      {"missing", "", "cannot read it"},
      {"cut short", good.substr(0, good.size() / 2), "it is damaged (line"},
      {"a strange line", replaced("\nkey ", "\nkex "), "it is damaged (line"},
      {"another version", replaced("version 3.0a ", "version 2.9 "), "was kept by version 2.9"},
      {"another engine", replaced(" engine ", " engine other-"), "with the random engine other-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    if (!c.text.empty()) Write(folder / "j.txt", c.text);
    const RunResult r = folder.Run(With({"--headless", "--replay", "j.txt"}, kOutputOptions));
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err.rfind("qel30g8: cannot replay j.txt: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string& name : kOutputs) EXPECT_FALSE(fs::exists(folder / name)) << name;
  }
}

}  // namespace
}  // namespace qel::test
