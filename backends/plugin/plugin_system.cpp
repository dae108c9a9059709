#include "backends/plugin/plugin_system.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "backends/common/midi_input.h"
#include "backends/plugin/host_transport.h"
#include "machine/screen.h"
#include "midi/heard_midi.h"

namespace qel::io {
namespace {

// How often, in the program's time, reads look for what the host sent and the sound is padded:
// a parameter takes effect within this of the program's time after it comes.
constexpr int64_t kHostPoll_ns = 5'000'000;
// How long the program sleeps when it is far enough ahead of the host.
constexpr long kRoomWait_ns = 1'000'000;
// How often the UI is given the screen, in the program's time (which keeps the host's pace).
constexpr int64_t kFrame_ns = 20'000'000;

// The host's transport followed, through MIDI in's keys; no port, no bindings.
LiveLinks FollowingTheHost(const PluginBridge& bridge) {
  LiveLinks links;
  links.in = std::make_shared<MidiInput>(nullptr, std::vector<MidiBinding>{}, false,
                                         std::make_unique<HostTransport>(bridge), "");
  return links;
}

}  // namespace

PluginSystem::PluginSystem(const Options& options, std::optional<SessionJournal> replay,
                           PluginBridge& bridge)
    : Backend(options, std::move(replay), std::nullopt, FollowingTheHost(bridge),
              VirtualReadClock::kUnpacedReadStep_ns, false),
      bridge_(bridge),
      // The session's pace, a replay's from its journal, so a reopened state keeps its times.
      clock_(Journal().pace_ns),
      next_event_ns_(std::min(script().next_due_ns(), kHostPoll_ns)),
      live_(!replaying()) {
  // Tuned, as in the MIDI file: every channel of the rotation gets its program and bend range.
  const std::vector<uint8_t> channels =
      options.tuning ? BendChannels::All() : std::vector<uint8_t>{0};
  for (const uint8_t channel : channels) {
    HandMidi({0, 2, {uint8_t(0xC0 | channel), HeardMidi::kSquareLead, 0}});
    if (options.tuning)
      for (const MidiBytes& setup : ChannelSetup(TuningForm::kPitchBend, channel))
        HandBytes(0, setup);
  }
  music().SetSoundListener(
      [this](int64_t onset_sample, std::span<const int16_t>) { onset_sample_ = onset_sample; });
  music().SetNoteListener([this](int64_t onset, int64_t sound, int64_t, double freq_hz) {
    if (this->options().tuning) {
      HandTunedNote(onset, sound, freq_hz);
      return;
    }
    const std::optional<int> key = NearestMidiNote(freq_hz);
    if (!key) return;
    const uint8_t note = uint8_t(*key);
    HandMidi({onset, 3, {0x90, note, HeardMidi::kVelocity}});
    HandMidi({onset + sound, 3, {0x80, note, 0}});
  });
}

// A tuned note goes as the MIDI file has it in bends (the host's events carry three bytes at most,
// so never as a tuning change, which is a SysEx): the next channel of the rotation, its bend, the
// nearest key.
void PluginSystem::HandTunedNote(int64_t onset, int64_t sound, double freq_hz) {
  const std::optional<TunedPitch> pitch = TunePitch(freq_hz);
  if (!pitch) return;
  const uint8_t channel = bend_channels_.Next();
  HandBytes(onset, PitchMessage(TuningForm::kPitchBend, channel, *pitch));
  HandMidi({onset, 3, {uint8_t(0x90 | channel), pitch->key, HeardMidi::kVelocity}});
  HandMidi({onset + sound, 3, {uint8_t(0x80 | channel), pitch->key, 0}});
}

void PluginSystem::HandBytes(int64_t sample, const MidiBytes& message) {
  if (message.empty() || message.size() > 3) return;
  TimedMidi event{sample, uint8_t(message.size()), {}};
  std::copy(message.begin(), message.end(), event.bytes);
  HandMidi(event);
}

bool PluginSystem::RunTitleProgram(const std::string&, std::string* error) {
  *error = "a plugin shows no title program";
  return false;
}

int64_t PluginSystem::SampleAt(int64_t ns) {
  return std::llround(double(ns) * 1e-9 * kSampleRate_hz);  // as the player places its sounds
}

double PluginSystem::NowSeconds() const { return double(ElapsedNs()) * 1e-9; }

bool PluginSystem::WaitForRoom(size_t ring_free) {
  for (;;) {
    if (bridge_.stopping.load(std::memory_order_acquire)) return false;
    ServeJournal();
    const int64_t ahead = handed_samples_ - bridge_.taken_samples.load(std::memory_order_acquire);
    if (ring_free > 0 && ahead < bridge_.ahead_samples.load(std::memory_order_relaxed)) return true;
    const timespec pause{0, kRoomWait_ns};
    nanosleep(&pause, nullptr);
  }
}

void PluginSystem::FillTo(int64_t sample) {
  if (!live_) return;
  sample -= skipped_samples_;
  while (handed_samples_ < sample) {
    const size_t free = bridge_.sound.capacity() - bridge_.sound.size();
    if (!WaitForRoom(free)) return;
    const int64_t count = std::min<int64_t>(sample - handed_samples_, int64_t(free));
    for (int64_t i = 0; i < count; ++i) bridge_.sound.Push(0);
    handed_samples_ += count;
  }
}

void PluginSystem::Hand(std::span<const int16_t> samples) {
  if (!live_) return;
  while (!samples.empty()) {
    const size_t free = bridge_.sound.capacity() - bridge_.sound.size();
    if (!WaitForRoom(free)) return;
    const size_t count = std::min(samples.size(), free);
    for (size_t i = 0; i < count; ++i) bridge_.sound.Push(samples[i]);
    handed_samples_ += int64_t(count);
    samples = samples.subspan(count);
  }
}

void PluginSystem::HandMidi(TimedMidi event) {
  if (!live_) return;
  event.sample -= skipped_samples_;
  while (!bridge_.midi.Push(event)) {
    if (!WaitForRoom(0)) return;
  }
}

void PluginSystem::PlaySound(std::span<const int16_t> samples, double duration_s) {
  clock_.Advance(NsFromSeconds(duration_s));
  FillTo(onset_sample_);
  Hand(samples);
}

void PluginSystem::GoLive() {
  EndReplay();
  live_ = true;
  skipped_samples_ = SampleAt(clock_.now_ns());
  HandMidi({skipped_samples_, 2, {0xC0, HeardMidi::kSquareLead, 0}});
}

void PluginSystem::ServeJournal() {
  if (bridge_.journal.asked()) bridge_.journal.Answer(JournalText(Journal()));
}

void PluginSystem::ShowScreen(int64_t now_ns) {
  if (!bridge_.view || !live_ || now_ns - shown_ns_ < kFrame_ns) return;
  shown_ns_ = now_ns;
  FrameExchange::Frame& frame = bridge_.view->screen.back();
  const Screen& shown = screen();
  frame.height = shown.height();
  std::copy_n(shown.shown_pixels(), size_t(shown.width()) * shown.height(), frame.pixels.data());
  bridge_.view->screen.Publish();
}

KeyText PluginSystem::OnEvent() {
  ServeJournal();
  const int64_t now_ns = clock_.now_ns();
  if (!quit_requested() && bridge_.stopping.load(std::memory_order_acquire)) RequestQuit();
  if (quit_requested()) return {};
  KeyText key = script().Advance(now_ns, screen());
  if (key.empty()) key = LiveKey();
  if (key.empty() && live_) bridge_.keys.Pop(&key);
  if (key.empty() && live_ && bridge_.view) bridge_.view->keys.Pop(&key);
  ShowScreen(now_ns);
  next_event_ns_ = std::min(script().next_due_ns(), now_ns + kHostPoll_ns);
  return key;
}

KeyText PluginSystem::WaitKey() {
  BeginWait();                     // the whole wait is one read
  clock_.Advance(ReplayWaitNs());  // a replay waits as long as the session did
  for (;;) {
    if (ReplayOverHere(true)) GoLive();
    clock_.Read();
    FillTo(SampleAt(clock_.now_ns()));
    KeyText key =
        clock_.now_ns() >= next_event_ns_ || !bridge_.keys.empty() || typed_keys() || live_pending()
            ? OnEvent()
            : KeyText{};
    if (!key.empty() || quit_requested() || replaying()) return Delivered(key, true);
    // Nobody has pressed a key yet: the time passes with the host's, in silence.
    clock_.AdvanceTo(std::min(next_event_ns_, clock_.now_ns() + kHostPoll_ns));
  }
}

}  // namespace qel::io
