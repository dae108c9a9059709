#include "music/note_player.h"

#include <cmath>
#include <string>

#include "machine/vga_palette.h"
#include "music/midi_writer.h"
#include "program/program.h"

namespace qel {

namespace {

constexpr int kLastBand = 15;

// The note command with the variable's value written out, as the player accepts it; part: which
// voice it is, and whether it is its group's first, for live out.
void SendNote(Program& p, int16_t note, io::NotePart part) {
  p.sys.music().SetNotePart(part);
  p.sys.music().Play("n=" + std::to_string(note));
}

// One step of the two voices, its first note the metre's downbeat; the x voice is recorded three
// octaves up, the y voice two.
void VoiceStep(Program& p, int16_t note_x, int16_t note_y) {
  const ProgramState& s = p.state;
  if (s.XOn == 1) {
    if (s.MusicOn == 1) SendNote(p, note_x, {0, true});
    if (s.MidiOn == 1) MidiNote(p, static_cast<int16_t>(note_x + 36));
  }
  if (s.YOn == 1) {
    if (s.MusicOn == 1) SendNote(p, note_y, {1, s.XOn != 1});
    if (s.MidiOn == 1) MidiNote(p, static_cast<int16_t>(note_y + 24));
  }
}

void PlayDouble(Program& p, int bx, int by, int16_t scale) {
  const ProgramState& s = p.state;
  const int16_t note_x = static_cast<int16_t>(p.notes.DoubleX[scale][by][bx] + s.Offset);
  const int16_t note_y = static_cast<int16_t>(p.notes.DoubleY[scale][by][bx] + s.Offset);
  const float r = p.Rnd();
  if (s.ImproviseOn == 0 || r > 0.1f) {
    VoiceStep(p, note_x, note_y);
  } else if (r > 0.05f) {
    p.sys.music().Play("L32");
    for (int i = 0; i < 2; ++i) VoiceStep(p, note_x, note_y);
    p.sys.music().Play("l16");
  } else {
    p.sys.music().Play("l48");
    for (int i = 0; i < 3; ++i) VoiceStep(p, note_x, note_y);
    p.sys.music().Play("l16");
  }
}

void PlayTriple(Program& p, int bx, int by, int16_t scale) {
  const ProgramState& s = p.state;
  const int16_t m1 = static_cast<int16_t>(p.notes.Triple1[scale][by][bx] + s.Offset);
  const int16_t m2 = static_cast<int16_t>(p.notes.Triple2[scale][by][bx] + s.Offset);
  const int16_t m3 = static_cast<int16_t>(p.notes.Triple3[scale][by][bx] + s.Offset);
  const float r = p.Rnd();
  auto group = [&] {
    SendNote(p, m1, {0, true});
    SendNote(p, m2, {0, false});
    SendNote(p, m3, {0, false});
  };
  if (s.MusicOn != 1) return;
  if (s.ImproviseOn == 0 || r > 0.1f) {
    group();
  } else {
    p.sys.music().Play("L48");
    group();
    group();
    p.sys.music().Play("l24");
  }
}

}  // namespace

std::optional<int16_t> BandIndex(float coord, float band_low, float band_width) {
  double q;
  if (band_width == 0) {
    // A window of no width: its one point is band 0's centre, everything else lies beyond an edge.
    q = coord > band_low ? HUGE_VAL : coord < band_low ? -HUGE_VAL : 0.0;
    if (std::isnan(coord) || std::isnan(band_low)) q = NAN;
  } else {
    q = (static_cast<double>(coord) - band_low) / band_width;
  }
  if (std::isnan(q)) return std::nullopt;
  // Copies outside the window (symmetry, jitter, a later Range) take the nearest outer band.
  if (q <= 0) return int16_t{0};
  if (q >= kLastBand) return int16_t{kLastBand};
  return static_cast<int16_t>(std::nearbyint(q));  // halves to even
}

void TempoInit(Program& p) {
  p.state.Tempo = 120;
  p.sys.music().Play("T =" + std::to_string(p.state.Tempo));
  p.sys.music().Play("MF L16 mn");
}

void SetBands(Program& p, float range) {
  p.state.BandLow = -range;
  p.state.BandWidth = (range - (-range)) / 15.0f;
}

void PlayPoint(Program& p, float x, float y, int16_t scale) {
  ProgramState& s = p.state;
  s.CfCount = s.CF != 0 ? static_cast<int16_t>((s.CfCount + 1) % s.CF) : 0;
  const io::KeyText key = p.ReadKey();

  const std::optional<int16_t> bx = BandIndex(x, s.BandLow, s.BandWidth);
  const std::optional<int16_t> by = BandIndex(y, s.BandLow, s.BandWidth);
  // A point that is not a number is neither marked, shown nor sounded.
  if (s.CfCount == 0 && bx && by) {
    if (s.TraceOn == 1) p.screen().Circle(x, y, s.Range / 50, io::kWhite);
    if (p.up.show_coordinates) p.up.show_coordinates(p, x, y);
    if (scale >= 1 && scale <= kScaleCount) {
      if (s.Rhythm == 2) {
        PlayDouble(p, *bx, *by, scale);
      } else {
        PlayTriple(p, *bx, *by, scale);
      }
    }
  }

  if (!key.empty() && p.up.handle_key) p.up.handle_key(p, key);
}

}  // namespace qel
