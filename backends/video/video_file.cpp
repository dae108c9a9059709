#include "backends/video/video_file.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "backends/video/video_picture.h"
#include "files/output_file.h"
#include "machine/sound/music_player.h"
#include "session/video_formats.h"

namespace qel::io {
namespace {

constexpr int kAudioBitRate = 96000;
// Frames and sounds waiting for the encoding thread: enough to ride out a slow frame, few enough
// that a run never holds much of its video in memory.
constexpr size_t kMostWaiting = 16;

// The cores this process may use, up to a few: more threads only cost memory and start-up for
// a picture this small.
int EncoderThreads() {
  constexpr int kMostThreads = 4;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::clamp(CPU_COUNT(&cores), 1, kMostThreads);
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

AVDictionary* OptionDictionary(const char* pairs) {
  AVDictionary* options = nullptr;
  if (pairs && *pairs) av_dict_parse_string(&options, pairs, "=", ":", 0);
  return options;
}

// One encoder and its stream.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  int64_t next_pts = 0;
  Encoder() = default;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() {
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

}  // namespace

struct VideoFile::Impl {
  const VideoFormat* format = nullptr;
  std::string path;
  OutputFile file;  // made and put in place like every other output; the muxer writes into it
  int scale = 2;
  AVFormatContext* muxer = nullptr;
  Encoder video, audio;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVPacket* packet = nullptr;
  std::optional<VideoPicture> picture;
  bool holding = false;  // the last frame showed what the one before did and was not encoded
  std::atomic<bool> failed = false;

  // The frames and sounds are encoded on a thread of their own, in the order they come, while the
  // run goes on: the same calls in the same order as if each were encoded at once, so the same
  // file. Once it has started, only that thread touches the encoders until it has been joined.
  struct Work {
    Snapshot shot;                 // a frame, or
    std::vector<int16_t> samples;  // a stretch of sound
    bool is_frame = false;
  };
  std::thread encoding;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Work> waiting;  // under mutex, as are the two below
  bool no_more = false;      // all has been handed over
  bool abandoned = false;    // what still waits is dropped

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    StopEncoding(true);
    if (muxer) {
      if (muxer->pb) avio_closep(&muxer->pb);
      avformat_free_context(muxer);
    }
    swr_free(&resampler);
    if (fifo) av_audio_fifo_free(fifo);
    av_packet_free(&packet);
  }

  void StartEncoding() {
    encoding = std::thread([this] { EncodeAsHandedOver(); });
  }

  void HandOver(Work work) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return waiting.size() < kMostWaiting; });
    waiting.push_back(std::move(work));
    changed.notify_all();
  }

  void EncodeAsHandedOver() {
    for (;;) {
      Work work;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !waiting.empty() || no_more; });
        if (waiting.empty() || abandoned) return;
        work = std::move(waiting.front());
        waiting.pop_front();
        changed.notify_all();
      }
      if (failed) continue;  // what comes after a failure is only taken off the queue
      if (work.is_frame) {
        EncodeFrame(work.shot);
      } else {
        EncodeSound(work.samples);
      }
    }
  }

  // Waits until everything handed over is encoded (or, abandoned, until the current one is).
  void StopEncoding(bool abandon) {
    if (!encoding.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      no_more = true;
      abandoned = abandon;
    }
    changed.notify_all();
    encoding.join();
  }

  bool EncodeFrame(const Snapshot& shot);
  bool EndHeldPicture();
  bool EncodeSound(std::span<const int16_t> samples) {
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples.data())};
    return Convert(in, int(samples.size())) && DrainAudio(false);
  }

  // A failure of the file itself has been said already, with the system's reason.
  bool Fail(const std::string& what) {
    if (!failed && !file.failed())
      std::fprintf(stderr, "qel30g8: cannot write the video %s: %s\n", path.c_str(), what.c_str());
    failed = true;
    return false;
  }

  bool OpenVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name(format->video_codec);
    if (!codec) return Fail(std::string("no ") + format->video_codec + " encoder");
    AVCodecContext* c = video.context = avcodec_alloc_context3(codec);
    c->width = Screen::kWidth * scale;
    c->height = Screen::kMaxHeight * scale;
    c->pix_fmt = format->exact_colours ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
    c->time_base = {1, kFramesPerSecond};
    c->framerate = {kFramesPerSecond, 1};
    c->gop_size = 2 * kFramesPerSecond;
    c->thread_count = EncoderThreads();
    if (!format->exact_colours) {
      c->color_range = AVCOL_RANGE_MPEG;
      c->colorspace = AVCOL_SPC_BT709;
      c->color_primaries = AVCOL_PRI_BT709;
      c->color_trc = AVCOL_TRC_BT709;
    }
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = OptionDictionary(format->video_options);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0) return Fail(std::string(format->video_codec) + ": " + ErrorText(opened));
    video.stream = avformat_new_stream(muxer, nullptr);
    if (!video.stream) return Fail("no stream");
    video.stream->time_base = c->time_base;
    avcodec_parameters_from_context(video.stream->codecpar, c);
    video.frame = av_frame_alloc();
    video.frame->format = c->pix_fmt;
    video.frame->width = c->width;
    video.frame->height = c->height;
    if (av_frame_get_buffer(video.frame, 0) < 0) return Fail("out of memory");
    picture.emplace(format->exact_colours ? VideoPicture::Form::kRgb : VideoPicture::Form::kYuv420,
                    scale);
    return true;
  }

  bool OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder_by_name(format->audio_codec);
    if (!codec) return Fail(std::string("no ") + format->audio_codec + " encoder");
    AVCodecContext* c = audio.context = avcodec_alloc_context3(codec);
    // The sound's own rate where the encoder takes it (Opus does not: 48000).
    int rate = kSampleRate_hz;
    if (codec->supported_samplerates) {
      rate = codec->supported_samplerates[0];
      for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == kSampleRate_hz) rate = *r;
    }
    c->sample_rate = rate;
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&c->ch_layout, &mono);
    c->bit_rate = kAudioBitRate;
    c->time_base = {1, rate};
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(c, codec, nullptr);
    if (opened < 0) return Fail(std::string(format->audio_codec) + ": " + ErrorText(opened));
    audio.stream = avformat_new_stream(muxer, nullptr);
    if (!audio.stream) return Fail("no stream");
    audio.stream->time_base = c->time_base;
    avcodec_parameters_from_context(audio.stream->codecpar, c);
    if (swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, rate, &mono,
                            AV_SAMPLE_FMT_S16, kSampleRate_hz, 0, nullptr) < 0 ||
        swr_init(resampler) < 0)
      return Fail("no sound conversion");
    fifo = av_audio_fifo_alloc(c->sample_fmt, 1, 4096);
    audio.frame = av_frame_alloc();
    return fifo && audio.frame ? true : Fail("out of memory");
  }

  int FrameSamples() const {
    return audio.context->frame_size > 0 ? audio.context->frame_size : 1024;
  }

  // Hands a frame (nullptr: the end) to the encoder and writes what comes out.
  bool Encode(Encoder& e, AVFrame* frame) {
    int sent = avcodec_send_frame(e.context, frame);
    if (sent < 0) return Fail("encoding: " + ErrorText(sent));
    for (;;) {
      const int received = avcodec_receive_packet(e.context, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (received < 0) return Fail("encoding: " + ErrorText(received));
      av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
      packet->stream_index = e.stream->index;
      const int written = av_interleaved_write_frame(muxer, packet);
      if (written < 0) return Fail(ErrorText(written));
    }
  }

  // Encodes whole audio frames from the queue; at the end, the rest too.
  bool DrainAudio(bool at_end) {
    const int frame_samples = FrameSamples();
    const bool small_last = audio.context->codec->capabilities &
                            (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (av_audio_fifo_size(fifo) >= frame_samples || (at_end && av_audio_fifo_size(fifo) > 0)) {
      const int available = std::min(av_audio_fifo_size(fifo), frame_samples);
      AVFrame* f = audio.frame;
      av_frame_unref(f);
      f->nb_samples = small_last ? available : frame_samples;
      f->format = audio.context->sample_fmt;
      f->sample_rate = audio.context->sample_rate;
      av_channel_layout_copy(&f->ch_layout, &audio.context->ch_layout);
      if (av_frame_get_buffer(f, 0) < 0) return Fail("out of memory");
      av_samples_set_silence(f->data, 0, f->nb_samples, 1, audio.context->sample_fmt);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(f->data), available);
      f->pts = audio.next_pts;
      audio.next_pts += f->nb_samples;
      if (!Encode(audio, f)) return false;
    }
    return true;
  }

  bool Convert(const uint8_t** in, int count) {
    const int room = swr_get_out_samples(resampler, count);
    if (room <= 0) return true;
    std::vector<uint8_t> buffer(size_t(room) *
                                size_t(av_get_bytes_per_sample(audio.context->sample_fmt)));
    uint8_t* out = buffer.data();
    const int converted = swr_convert(resampler, &out, room, in, count);
    if (converted < 0) return Fail("sound conversion");
    if (converted > 0 &&
        av_audio_fifo_write(fifo, reinterpret_cast<void**>(&out), converted) < converted)
      return Fail("out of memory");
    return true;
  }
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::is_open() const { return impl_ && !impl_->failed; }

bool VideoFile::Open(const std::string& path, int scale) {
  impl_ = std::make_unique<Impl>();
  Impl& v = *impl_;
  v.path = path;
  v.scale = std::clamp(scale, kMinScale, kMaxScale);
  v.format = FindVideoFormat(path);
  av_log_set_level(AV_LOG_ERROR);  // the libraries' chatter stays out of the run's messages
  if (!v.format) return v.Fail("the name must end in .mp4, .webm or .mkv");
  // The muxer opens the temporary file by its name, as it reads it back to put the index first.
  if (!v.file.Open(path, "video")) return v.Fail("");
  const std::string& temp_path = v.file.temp_path();
  if (avformat_alloc_output_context2(&v.muxer, nullptr, v.format->muxer, temp_path.c_str()) < 0)
    return v.Fail("no muxer");
  v.packet = av_packet_alloc();
  if (!v.packet || !v.OpenVideo() || !v.OpenAudio()) return false;
  const int opened = avio_open(&v.muxer->pb, temp_path.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) return v.Fail(ErrorText(opened));
  AVDictionary* options = OptionDictionary(v.format->mux_options);
  const int header = avformat_write_header(v.muxer, &options);
  av_dict_free(&options);
  if (header < 0) return v.Fail(ErrorText(header));
  v.StartEncoding();
  return true;
}

bool VideoFile::AddFrame(const Snapshot& shot) {
  if (!is_open()) return false;
  impl_->HandOver({shot, {}, true});
  return true;
}

bool VideoFile::Impl::EncodeFrame(const Snapshot& shot) {
  Impl& v = *this;
  AVFrame* f = v.video.frame;
  // Keeps the picture when the encoder holds none of it, copies it when it does.
  if (av_frame_make_writable(f) < 0) return v.Fail("out of memory");
  const int64_t pts = v.video.next_pts++;
  // The frame still holds the last picture, so only what changed is painted again.
  VideoPicture::Planes planes;
  for (size_t i = 0; i < planes.data.size(); ++i) {
    planes.data[i] = f->data[i];
    planes.bytes_per_line[i] = f->linesize[i];
  }
  const bool repainted = v.picture->Paint(shot, planes);
  // Most frames show what the one before showed (a drawing adds its points a few times a second):
  // such a frame is not encoded again, the one before lasts on. An encoder that keys only now and
  // then still gets a key frame every gop_size frames' time, so players seek as quickly as ever.
  const int gop_size = v.video.context->gop_size;
  const bool key_due = gop_size > 1 && pts % gop_size == 0;
  v.holding = !repainted && pts > 0 && !key_due;
  if (v.holding) return true;
  f->pts = pts;
  f->pict_type = key_due ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  return v.Encode(v.video, f);
}

// A last picture held on is encoded once more at the last frame's time, so the pictures last as
// long as the sound.
bool VideoFile::Impl::EndHeldPicture() {
  if (!holding) return true;
  holding = false;
  video.frame->pts = video.next_pts - 1;
  video.frame->pict_type = AV_PICTURE_TYPE_NONE;
  return Encode(video, video.frame);
}

bool VideoFile::AddSound(std::span<const int16_t> samples) {
  if (!is_open()) return false;
  impl_->HandOver({{}, std::vector<int16_t>(samples.begin(), samples.end()), false});
  return true;
}

bool VideoFile::Close() {
  if (impl_) impl_->StopEncoding(false);
  if (!is_open()) {
    impl_.reset();
    return false;
  }
  Impl& v = *impl_;
  bool ok = v.EndHeldPicture() && v.Convert(nullptr, 0) && v.DrainAudio(true) &&
            v.Encode(v.audio, nullptr) && v.Encode(v.video, nullptr);
  if (ok) {
    const int trailer = av_write_trailer(v.muxer);
    if (trailer < 0) ok = v.Fail(ErrorText(trailer));
  }
  if (ok) {
    const int closed = avio_closep(&v.muxer->pb);
    if (closed < 0) ok = v.Fail(ErrorText(closed));
  }
  ok = ok && v.file.Commit();  // a failure here is said by the file
  impl_.reset();
  return ok;
}

}  // namespace qel::io
