// The host's side of the plugin: at every rate and block size each MIDI event goes out at the
// first host frame at or after its sample, the sound plays the program's samples where the two
// clocks meet, and a ring short of a block gives silence, an underrun, and no lost time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/plugin/host_output.h"
#include "machine/sound/music_player.h"

namespace qel::io {
namespace {

struct Written {
  int64_t frame;  // from the first block's first frame
  TimedMidi event;
};

class RecordingSink final : public MidiSink {
 public:
  void Write(uint32_t frame, const TimedMidi& event) override {
    written.push_back({block_start + frame, event});
  }
  int64_t block_start = 0;
  std::vector<Written> written;
};

// The program's sample i: distinct values, so a sample taken from the wrong place shows.
int16_t Ramp(int64_t i) { return int16_t((i * 37) % 20000 - 10000); }

struct Case {
  uint32_t rate_hz;
  uint32_t block_frames;
};

TEST(HostOutput, EventsAtTheirFramesAndSamplesWhereTheClocksMeetAtEveryRateAndBlock) {
  const Case cases[] = {{22050, 1},   {22050, 4096}, {44100, 1},   {44100, 256}, {48000, 7},
                        {48000, 256}, {48000, 4096}, {96000, 333}, {192000, 1},  {192000, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rate_hz) + " Hz, blocks of " +
                 std::to_string(c.block_frames));
    auto bridge = std::make_unique<PluginBridge>();
    HostOutput output;
    output.SetRate(c.rate_hz);
    const std::vector<int64_t> event_samples = {0, 1, 99, 100, 4410, 4411, 12345};
    for (int64_t sample : event_samples) ASSERT_TRUE(bridge->midi.Push({sample, 3, {0x90, 60, 1}}));
    RecordingSink sink;
    std::vector<float> out(c.block_frames);
    int64_t pushed = 0, frames = 0;
    // A second of the host's time, the program keeping the ring full.
    while (frames < c.rate_hz) {
      while (bridge->sound.size() < bridge->sound.capacity()) bridge->sound.Push(Ramp(pushed++));
      sink.block_start = frames;
      output.Render(*bridge, out.data(), c.block_frames, false, sink);
      for (uint32_t f = 0; f < c.block_frames; ++f) {
        const int64_t at = (frames + f) * kSampleRate_hz;
        if (at % c.rate_hz != 0) continue;
        ASSERT_FLOAT_EQ(out[f], float(Ramp(at / c.rate_hz)) / 32768.0f) << "frame " << frames + f;
      }
      frames += c.block_frames;
    }
    EXPECT_EQ(bridge->underruns.load(), 0u);
    ASSERT_EQ(sink.written.size(), event_samples.size());
    for (size_t i = 0; i < event_samples.size(); ++i) {
      const int64_t want = (event_samples[i] * c.rate_hz + kSampleRate_hz - 1) / kSampleRate_hz;
      EXPECT_EQ(sink.written[i].frame, want) << "event at sample " << event_samples[i];
    }
  }
}

TEST(HostOutput, AProgramBehindGivesSilenceAndAnUnderrunAndLosesNoTime) {
  auto bridge = std::make_unique<PluginBridge>();
  HostOutput output;
  output.SetRate(48000);
  RecordingSink sink;
  std::vector<float> out(256, 1.0f);
  ASSERT_TRUE(bridge->midi.Push({0, 3, {0x90, 60, 1}}));
  for (int i = 0; i < 100; ++i) bridge->sound.Push(1000);  // not enough for a block
  output.Render(*bridge, out.data(), 256, false, sink);
  for (float value : out) ASSERT_EQ(value, 0.0f);
  EXPECT_EQ(bridge->underruns.load(), 1u);
  EXPECT_TRUE(sink.written.empty()) << "the note waits for its sound";
  EXPECT_EQ(bridge->taken_samples.load(), 0);

  for (int i = 0; i < 1000; ++i) bridge->sound.Push(1000);
  output.Render(*bridge, out.data(), 256, false, sink);
  EXPECT_EQ(out[0], 1000.0f / 32768.0f) << "the sound goes on from where it was";
  ASSERT_EQ(sink.written.size(), 1u);
  EXPECT_EQ(sink.written[0].frame, 0);
  EXPECT_EQ(bridge->underruns.load(), 1u);

  // Muted: silence, the notes still go out. Ended: silence counts no underrun.
  ASSERT_TRUE(bridge->midi.Push({300, 3, {0x80, 60, 0}}));
  output.Render(*bridge, out.data(), 256, true, sink);
  for (float value : out) ASSERT_EQ(value, 0.0f);
  EXPECT_EQ(sink.written.size(), 2u);
  bridge->ended = true;
  for (int i = 0; i < 10; ++i) output.Render(*bridge, out.data(), 256, false, sink);
  EXPECT_EQ(bridge->underruns.load(), 1u);
}

}  // namespace
}  // namespace qel::io
