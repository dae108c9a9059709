// The running program: its state, tables and random source, and the machine it runs on. Passed to
// every procedure, so a test builds a fresh program in a line.
#pragma once

#include "frame/plotter.h"
#include "frame/program_state.h"
#include "frame/random_source.h"
#include "music/midi_writer.h"
#include "music/note_tables.h"
#include "platform/system.h"

namespace qel {

// Sees every point a generator hands to the point pipeline, and every copy the pipeline emits;
// for tests and benchmarks.
class PointObserver {
 public:
  virtual ~PointObserver() = default;
  virtual void OnPoint(float x, float y, int16_t s) = 0;
  virtual void OnCopy(float /*u*/, float /*v*/, int16_t /*s*/) {}
};

struct Program {
  explicit Program(platform::System& system) : sys(system) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::System& sys;
  ProgramState state;
  NoteTables notes;
  SymbolImages symbols;
  RandomSource random;
  MidiWriterState midi;
  PointObserver* observer = nullptr;

  platform::Screen& screen() { return sys.screen(); }
  platform::KeyText ReadKey() { return sys.ReadKey(); }
  float Rnd() { return random.Next(); }
  void Reseed() { random.SeedFromTimeOfDay(sys.TimeOfDaySeconds()); }
};

}  // namespace qel
