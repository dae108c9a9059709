// --midi: a Standard MIDI File of exactly what was heard, checked against the music log of the
// same run.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>

#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/sound_analysis.h"

namespace qel::test {
namespace {

constexpr double kSample_s = 1.0 / 44100;
// Where the sound file puts a sound is within a sample of the logged time; the MIDI file places
// it there to its resolution: half a tick at the tempo, and the log's six decimals.
double Slack_s(int tempo) { return kSample_s + 0.5 * 60.0 / (tempo * 30720) + 5e-7; }

std::optional<int> Nearest(double freq_hz) {
  const double key = std::round(69 + 12 * std::log2(freq_hz / 440));
  if (key < 0 || key > 127) return std::nullopt;
  return int(key);
}

// The number after the first letter that is one of letters, in a music string ("MF L16 mn": 16).
std::optional<int> Value(const std::string& text, const std::string& letters) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (letters.find(text[i]) == std::string::npos) continue;
    size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '=')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
      return std::stoi(text.substr(j));
  }
  return std::nullopt;
}

struct Heard {
  double on_s, length_s;
  int key, tempo;
};

// What the log says was played: the notes (rests and sounds outside MIDI left out), the tempo
// changes, and how many sounds MIDI cannot hold.
struct Expected {
  std::vector<Heard> notes;
  std::vector<std::pair<double, int>> tempos;
  int outside = 0;
};

Expected FromLog(const std::string& log) {
  Expected e;
  int tempo = 120, length = 4;
  for (const std::string& line : Lines(log)) {
    const size_t blank = line.find(' ');
    const double t = std::stod(line.substr(0, blank));
    const std::string text = line.substr(blank + 1);
    if (text.find("refused") != std::string::npos) continue;
    if (text.rfind("tone ", 0) == 0) {
      const size_t second = text.find(' ', 5);
      const double freq = std::stod(text.substr(5, second - 5));
      const double ticks = std::stod(text.substr(second + 1));
      if (std::optional<int> key = Nearest(freq))
        e.notes.push_back({t, ticks / 18.2, *key, tempo});
      else
        ++e.outside;
      continue;
    }
    if (std::optional<int> n = Value(text, "Nn")) {
      if (*n > 0) e.notes.push_back(
            {t, 240.0 / (tempo * length) * 7 / 8, *Nearest(NoteFrequency(*n)), tempo});
      continue;
    }
    if (std::optional<int> l = Value(text, "Ll")) length = *l;
    if (std::optional<int> t_value = Value(text, "Tt"); t_value && *t_value != tempo) {
      tempo = *t_value;
      e.tempos.push_back({t, tempo});
    }
  }
  return e;
}

TEST(HeardMusic, MidiHoldsTheLoggedNotesAtTheirSamples) {
  WorkFolder folder;
  // The recording's size-limit sweep (tones, some above MIDI's range), then music with tempo
  // changes up and down.
  const RunResult r = folder.Run({"--headless", "--clock", "09:30:00.00", "--keys",
                                  "W wait:2000 M Home wait:1500 End End End wait:1500 Q",
                                  "--midi", "heard.mid", "--music-log", "music.log"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::optional<MidiContent> midi = ReadMidi(folder.Read("heard.mid"));
  ASSERT_TRUE(midi) << "heard.mid is not a well-formed MIDI file";
  const Expected expected = FromLog(folder.Read("music.log"));
  ASSERT_GT(expected.notes.size(), 40u);
  ASSERT_EQ(expected.tempos.size(), 4u);
  EXPECT_EQ(expected.outside, 5);
  EXPECT_NE(r.err.find("qel30g8: 5 sounds outside MIDI's notes left out of heard.mid"),
            std::string::npos)
      << r.err;

  EXPECT_EQ(midi->programs, std::vector<int>{80}) << "General MIDI square lead";
  ASSERT_EQ(midi->notes.size(), expected.notes.size());
  for (size_t i = 0; i < expected.notes.size(); ++i) {
    const Heard& want = expected.notes[i];
    const MidiNote& got = midi->notes[i];
    SCOPED_TRACE("note " + std::to_string(i) + " logged at " + std::to_string(want.on_s));
    EXPECT_EQ(got.key, want.key);
    EXPECT_NEAR(got.on_s, want.on_s, Slack_s(want.tempo));
    EXPECT_NEAR(got.off_s - got.on_s, want.length_s, 2 * Slack_s(want.tempo));
  }
  // The first tempo is the player's start; the changes follow where they happened.
  ASSERT_EQ(midi->tempos.size(), expected.tempos.size() + 1);
  EXPECT_EQ(midi->tempos[0].us_per_quarter, 500000u);
  for (size_t i = 0; i < expected.tempos.size(); ++i) {
    EXPECT_NEAR(midi->tempos[i + 1].time_s, expected.tempos[i].first, Slack_s(40)) << i;
    EXPECT_EQ(midi->tempos[i + 1].us_per_quarter,
              uint32_t(std::lround(60e6 / expected.tempos[i].second)))
        << i;
  }
}

}  // namespace
}  // namespace qel::test
