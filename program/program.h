// The running program: its state, tables and random source, and the machine it runs on. Passed to
// every procedure, so a test builds a fresh program in a line.
#pragma once

#include <array>
#include <cstdint>

#include "machine/key_text.h"
#include "machine/screen.h"
#include "machine/system.h"
#include "program/midi_writer_state.h"
#include "program/note_tables.h"
#include "program/program_state.h"
#include "program/random_source.h"
#include "program/shown_status.h"

namespace qel {

struct Program;

// The texture mode's 16 symbols, 3x3 pixels each, built once at start-up.
using SymbolImages = std::array<io::Image, 16>;

// The calls that run up the floors: a key read inside the note player is handled by the key
// handler, the point it sounds shows on the panel, and so does a recording that the size limit
// ended. The key handler's floor supplies them (CommandUpCalls), so music and ui never include
// each other.
struct UpCalls {
  void (*handle_key)(Program& p, io::KeyText key) = nullptr;
  void (*show_coordinates)(Program& p, float x, float y) = nullptr;
  void (*recording_stopped)(Program& p) = nullptr;
};

// Sees every point a generator hands to the point pipeline, and every copy the pipeline emits;
// for tests and benchmarks.
class PointObserver {
 public:
  virtual ~PointObserver() = default;
  virtual void OnPoint(float x, float y, int16_t s) = 0;
  virtual void OnCopy(float /*u*/, float /*v*/, int16_t /*s*/) {}
};

struct Program {  // NOLINT(cppcoreguidelines-special-member-functions): no copies, nothing to free
  Program(io::System& system, const UpCalls& calls) : sys(system), up(calls) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  io::System& sys;
  const UpCalls up;
  ProgramState state;
  NoteTables notes;
  SymbolImages symbols;
  RandomSource random;
  MidiWriterState midi;
  PointObserver* observer = nullptr;
  ShownStatus shown_status;  // the panel's, kept by it

  io::Screen& screen() { return sys.screen(); }
  io::KeyText ReadKey() { return sys.ReadKey(); }
  float Rnd() { return random.Next(); }
  void Reseed() { random.SeedFromTimeOfDay(sys.TimeOfDaySeconds()); }
};

}  // namespace qel
