// The drawing sings: the music log and the sound file of headless runs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/sound_analysis.h"

namespace qel::test {
namespace {

// Plays a headless run of five seconds and checks its music log and sound file against each other.
// SetUp makes a new run for each test and fills the log through ReadLog; the sound file is read
// only where pitches are checked. Log entries 0 and 1 hold the tempo and starting state, and notes
// follow from index 2 in pairs.
struct LogLine {
  double time_s;
  std::string text;
};

std::vector<LogLine> ReadLog(const WorkFolder& folder) {
  std::vector<LogLine> log;
  for (const std::string& line : Lines(folder.Read("music.log"))) {
    const size_t blank = line.find(' ');
    log.push_back({std::stod(line.substr(0, blank)), line.substr(blank + 1)});
  }
  return log;
}

std::vector<float> ReadSound(const WorkFolder& folder, int* rate_hz) {
  SF_INFO info{};
  SNDFILE* file = sf_open((folder / "music.wav").c_str(), SFM_READ, &info);
  // A failed open leaves rate_hz alone, so a caller that starts it at 0 fails its rate check
  // before dividing by it.
  if (!file) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  *rate_hz = info.samplerate;
  return samples;
}

struct MusicRun : ::testing::Test {
  void SetUp() override {
    result = folder.Run({"--headless", "--clock", "14:00:00.00", "--max-seconds", "5", "--keys",
                         "M", "--music-log", "music.log", "--wav", "music.wav"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    log = ReadLog(folder);
    // A fatal failure here skips the test body, which reads log[0] and log[1] without a check of
    // its own.
    ASSERT_GT(log.size(), 10u);
  }
  WorkFolder folder;
  RunResult result;
  std::vector<LogLine> log;
};

TEST_F(MusicRun, LogStartsWithTheTempoAndTheStartingState) {
  EXPECT_EQ(log[0].text, "T =120");
  EXPECT_EQ(log[1].text, "MF L16 mn");
  EXPECT_EQ(log[0].time_s, 0.0);
  for (size_t i = 2; i < log.size(); ++i) EXPECT_EQ(log[i].text.rfind("n=", 0), 0u) << log[i].text;
}

TEST_F(MusicRun, TheTwoNotesOfAPointAreASixteenthApart) {
  // Double rhythm, both voices: x then y, each 1/16 at tempo 120.
  for (size_t i = 2; i + 1 < log.size(); i += 2) {
    // A quarter at tempo 120 lasts 0.5 s, so a sixteenth lasts 0.125 s.
    EXPECT_NEAR(log[i + 1].time_s - log[i].time_s, 0.125, 1.5e-6) << "notes " << i;
  }
}

TEST_F(MusicRun, SoundFileLastsTheRunAndSoundsTheLoggedPitches) {
  int rate_hz = 0;
  const std::vector<float> sound = ReadSound(folder, &rate_hz);
  ASSERT_EQ(rate_hz, 44100);
  const double length_s = double(sound.size()) / rate_hz;
  EXPECT_GE(length_s, 5.0);
  EXPECT_LE(length_s, 5.0 + 0.3);  // the point in flight at the end still sounds
  EXPECT_GE(length_s, log.back().time_s + 0.125 * 7 / 8);
  for (size_t i = 2; i < log.size(); ++i) {
    const int note = std::stoi(log[i].text.substr(2));
    // Starts 10 ms into the note; 4000 samples at 44100 Hz last about 91 ms, so the window ends
    // near 101 ms, before the note falls silent at 0.125 * 7/8 s, about 109 ms.
    const size_t from = static_cast<size_t>((log[i].time_s + 0.01) * rate_hz), count = 4000;
    const double f = NoteFrequency(note);
    const double at_note = Power(sound, from, count, f, rate_hz);
    const double off_note = Power(sound, from, count, f * 1.19, rate_hz);  // a minor third up
    EXPECT_GT(at_note, 100 * off_note) << "note " << note << " at " << log[i].time_s;
  }
}

}  // namespace
}  // namespace qel::test
