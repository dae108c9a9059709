// The tests' MIDI sender (tests/tools/midi_sender.cpp), held against the recorder on a JACK server
// of the test's own: what MIDI in's tests play must arrive as written, at the moments written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/jack_session.h"

namespace qel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A short period, so that the cycles' own jitter stays well under the tolerances.
constexpr int kPeriod_frames = 64;
constexpr double kTolerance_us = 200;

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The time from each event to the next, from first to last.
std::vector<double> Intervals_us(const std::vector<RecordedEvent>& events, size_t first,
                                 size_t last) {
  std::vector<double> intervals;
  for (size_t i = first; i < last; ++i)
    intervals.push_back(double(events[i + 1].at_us - events[i].at_us));
  return intervals;
}

class MidiSenderTest : public JackServerTest {
 protected:
  MidiSenderTest() : JackServerTest(kPeriod_frames) {}
  void SetUp() override {
    JackServerTest::SetUp();
    if (!Started()) return;
    std::string why;
    ASSERT_TRUE(recorder_.Start("qel-recorder"));
    ASSERT_TRUE(sender_.Start("qel-sender")) << sender_.Errors();
    ASSERT_TRUE(sender_.Connect(recorder_.port(), &why)) << why;
  }

  // The events the recorder has got, once it has n of them.
  std::vector<RecordedEvent> Received(size_t n) {
    PollUntil([&] { return recorder_.Events().size() >= n; }, 10);
    return recorder_.Events();
  }

  MidiRecorder recorder_;
  MidiSender sender_;
};

TEST_F(MidiSenderTest, EveryMessageArrivesByteForByteInOrderAtItsMoment) {
  std::string long_sysex = "raw f0";
  Bytes long_sysex_bytes = {0xF0};
  for (int i = 0; i < 300; ++i) {
    long_sysex += " 2a";
    long_sysex_bytes.push_back(0x2A);
  }
  long_sysex += " f7";
  long_sysex_bytes.push_back(0xF7);
  const struct {
    std::string command;
    Bytes bytes;
  } kCases[] = {
      {"note 1 60 100", {0x90, 60, 100}},
      {"note 16 127 0", {0x9F, 127, 0}},
      {"off 2 60", {0x81, 60, 0}},
      {"off 3 61 64", {0x82, 61, 64}},
      {"cc 1 1 64", {0xB0, 1, 64}},
      {"cc 12 64 127", {0xBB, 64, 127}},
      {"program 1 0", {0xC0, 0}},
      {"program 10 127", {0xC9, 127}},
      {"raw 3c 50", {0x3C, 0x50}},  // a running status's data bytes
      {"raw f0 7e 7f 09 01 f7", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
      {"raw f0 01 02", {0xF0, 0x01, 0x02}},  // a SysEx never ended
      {long_sysex, long_sysex_bytes},
      {"raw F4", {0xF4}},  // no such status
      {"raw fd", {0xFD}},
      {"start", {0xFA}},
      {"continue", {0xFB}},
      {"stop", {0xFC}},
      {"spp 0", {0xF2, 0, 0}},
      {"spp 200", {0xF2, 0x48, 0x01}},
      {"spp 16383", {0xF2, 0x7F, 0x7F}},
  };
  constexpr double kSpacing_ms = 2.5;  // not a whole number of cycles
  std::string script;
  for (const auto& c : kCases) script += c.command + "\nwait " + std::to_string(kSpacing_ms) + "\n";
  sender_.Send(script);
  ASSERT_TRUE(sender_.Sync()) << sender_.Errors();
  const std::vector<RecordedEvent> received = Received(std::size(kCases));
  const std::vector<SentEvent> sent = sender_.Sent();
  ASSERT_EQ(received.size(), std::size(kCases));
  ASSERT_EQ(sent.size(), std::size(kCases));
  std::vector<double> sent_to_received_us;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].command.substr(0, 40));
    EXPECT_EQ(received[i].bytes, kCases[i].bytes);
    EXPECT_EQ(sent[i].bytes, kCases[i].bytes);
    sent_to_received_us.push_back(double(received[i].at_us - sent[i].at_us));
  }
  EXPECT_NEAR(Median(Intervals_us(received, 0, received.size() - 1)), kSpacing_ms * 1000,
              kTolerance_us)
      << "the waits between";
  EXPECT_NEAR(Median(sent_to_received_us), 0, kTolerance_us)
      << "the moment the sender says is when the event arrived";
}

// A step from 120 to 150 beats a minute on the beat (48 pulses at 120 last a second), and a Stop
// played in among the pulses: a clock runs beside the script.
TEST_F(MidiSenderTest, ClockPulsesKeepTheirTempoAcrossAStep) {
  sender_.Send("clock 120 48\nwait 1000\nclock 150 48\nwait 400.1\nstop");
  ASSERT_TRUE(sender_.Sync()) << sender_.Errors();
  const std::vector<RecordedEvent> received = Received(97);
  ASSERT_EQ(received.size(), 97u);
  const RecordedEvent& stop = received[48 + 24 + 1];
  EXPECT_EQ(stop.bytes, Bytes{0xFC}) << "Stop just after the 25th pulse at 150";
  std::vector<RecordedEvent> pulses;
  for (const RecordedEvent& e : received)
    if (e.bytes == Bytes{0xF8}) pulses.push_back(e);
  ASSERT_EQ(pulses.size(), 96u);
  // Each stretch on its grid, to the end: the moment the 120's grid begins, as each quarter of
  // either stretch has it (the median of its 12 pulses), is the same.
  const struct {
    const char* what;
    size_t first;
    double start_us, pulse_us;
  } kStretches[] = {{"at 120", 0, 0, 60e6 / (120 * 24)}, {"at 150", 48, 1e6, 60e6 / (150 * 24)}};
  auto grid_start_us = [&](const auto& stretch, size_t quarter) {
    std::vector<double> starts_us;
    for (size_t i = 12 * quarter; i < 12 * quarter + 12; ++i)
      starts_us.push_back(double(pulses[stretch.first + i].at_us) - stretch.start_us -
                          double(i) * stretch.pulse_us);
    return Median(starts_us);
  };
  const double start_us = grid_start_us(kStretches[0], 0);
  for (const auto& s : kStretches) {
    SCOPED_TRACE(s.what);
    EXPECT_NEAR(Median(Intervals_us(pulses, s.first, s.first + 47)), s.pulse_us, kTolerance_us);
    for (size_t quarter = 0; quarter < 4; ++quarter)
      EXPECT_NEAR(grid_start_us(s, quarter), start_us, kTolerance_us) << "quarter " << quarter;
  }
}

TEST_F(MidiSenderTest, AJitteredClockStraysByUpToItsJitter) {
  constexpr double kJitter_us = 2000, kPulse_us = 60e6 / (120 * 24);
  sender_.Send("clock 120 48 " + std::to_string(kJitter_us));
  ASSERT_TRUE(sender_.Sync()) << sender_.Errors();
  const std::vector<RecordedEvent> pulses = Received(48);
  ASSERT_EQ(pulses.size(), 48u);
  std::vector<double> off_us;
  for (size_t i = 0; i < pulses.size(); ++i)
    off_us.push_back(double(pulses[i].at_us - pulses[0].at_us) - double(i) * kPulse_us);
  const double middle_us = Median(off_us);
  const auto [least, most] = std::minmax_element(off_us.begin(), off_us.end());
  EXPECT_GT(*most - *least, kJitter_us) << "the pulses stray";
  for (size_t i = 0; i < off_us.size(); ++i)
    EXPECT_LT(std::abs(off_us[i] - middle_us), 2 * kJitter_us + kTolerance_us) << "pulse " << i;
}

TEST_F(MidiSenderTest, WhatItCannotDoItSaysAtOnce) {
  std::string why;
  EXPECT_FALSE(sender_.Connect("nobody-here:input", &why));
  EXPECT_EQ(why.rfind("error", 0), 0u) << why;
  ASSERT_TRUE(sender_.Sync()) << "it goes on after a refused connection";
  // A command it cannot read ends it, rather than play on without it.
  sender_.Send("note 17 60 100");
  EXPECT_FALSE(sender_.Sync(10));
  EXPECT_NE(sender_.Errors().find("note 17 60 100"), std::string::npos) << sender_.Errors();
}

}  // namespace
}  // namespace qel::test
