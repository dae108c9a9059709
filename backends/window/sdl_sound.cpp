#include "backends/window/sdl_sound.h"

#include <algorithm>
#include <cstdio>

#include "backends/common/quiet_alsa.h"

namespace qel::io {

SdlSound::SdlSound(Host host) : host_(std::move(host)) {}

SdlSound::~SdlSound() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void SdlSound::Open() {
  // SDL_AUDIODRIVER in the environment chooses the driver (dummy for silence). Without a sound
  // card ALSA has a line to say for each step it tried; the one below says it all.
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kSampleRate_hz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: small, so the queue decides the pace
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if need be
    device_buffer_samples_ = have.samples;
  }
  if (!device_) {
    std::fprintf(stderr, "qel30g8: sound is unavailable (%s); running silent\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

int64_t SdlSound::HeardDelayNs() const {
  return (PendingSamples() + device_buffer_samples_) * 1'000'000'000 / kSampleRate_hz;
}

void SdlSound::Play(std::span<const int16_t> samples, double duration_s) {
  if (capture_.is_open()) {
    // These samples are heard once what is pending now has played.
    const int64_t heard_at = SamplesSinceCaptureStart() + PendingSamples();
    if (heard_at - capture_.samples_written() > kCaptureSlack_samples) capture_.PadTo(heard_at);
    capture_.Write(samples);
  }
  if (!device_) {
    // Silent: the same time passes as if the sound played.
    int64_t now = host_.now_ns();
    silent_end_ns_ = std::max(silent_end_ns_, now) + int64_t(duration_s * 1e9);
    while (!host_.quitting() && host_.now_ns() < silent_end_ns_) host_.idle(silent_end_ns_);
    return;
  }
  if (muted_) {
    silence_.assign(samples.size(), 0);
    samples = silence_;
  }
  if (!samples.empty())
    SDL_QueueAudio(device_, samples.data(), Uint32(samples.size() * sizeof(int16_t)));
  const Uint32 left_bytes = Uint32(kLeftQueued_s * kSampleRate_hz) * sizeof(int16_t);
  while (SDL_GetQueuedAudioSize(device_) > left_bytes) {
    if (host_.quitting()) {
      SDL_ClearQueuedAudio(device_);  // the run is ending: no need to hear the note out
      break;
    }
    host_.idle(host_.now_ns() + 2'000'000);
  }
}

int64_t SdlSound::PendingSamples() const {
  if (device_) return int64_t(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t));
  const int64_t left_ns = silent_end_ns_ - host_.now_ns();
  return left_ns > 0 ? int64_t(double(left_ns) * kSampleRate_hz * 1e-9) : 0;
}

int64_t SdlSound::SamplesSinceCaptureStart() const {
  return int64_t(double(host_.now_ns() - capture_start_ns_) * kSampleRate_hz * 1e-9);
}

bool SdlSound::StartCapture(const std::string& path) {
  if (!capture_.Open(path, kSampleRate_hz)) return false;
  capturing_ = true;
  capture_start_ns_ = host_.now_ns();
  return true;
}

std::string SdlSound::StopCapture(std::string_view stem, std::string_view ending) {
  // Silence up to now is part of what was heard; a sound still playing is kept whole.
  capture_.PadTo(SamplesSinceCaptureStart());
  capturing_ = false;
  return capture_.CloseUnderFreeName(stem, ending);
}

double SdlSound::NowSeconds() const { return double(host_.now_ns()) * 1e-9; }

void SdlSound::Drain(double max_wait_s) {
  if (!device_) return;
  int64_t until = host_.now_ns() + int64_t(max_wait_s * 1e9);
  while (SDL_GetQueuedAudioSize(device_) > 0 && host_.now_ns() < until) host_.idle(until);
  // The device's own buffer still holds a little.
  SDL_Delay(30);
}

}  // namespace qel::io
