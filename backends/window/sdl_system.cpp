#include "backends/window/sdl_system.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "backends/common/backends.h"
#include "backends/common/beat_grid.h"
#include "backends/common/process_start.h"
#include "backends/common/quit_signals.h"
#include "backends/common/run_title.h"
#include "backends/common/wall_clock.h"
#include "backends/window/capture.h"
#include "backends/window/desktop_identity.h"
#include "backends/window/lost_window.h"
#include "backends/window/wayland_quiet.h"

namespace qel::io {
namespace {

// SDL falls back to a window nobody sees when there is no display; that is no window. Asking for
// such a driver by name (SDL_VIDEODRIVER) is honoured.
bool HasRealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  std::string_view name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && name == asked;
}

// HOME as the folders the program names are written: without links.
std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(home, error);
  return error ? std::filesystem::path(home) : real;
}

void SleepNs(int64_t ns) {
  if (ns <= 0) return;
  timespec t{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  nanosleep(&t, nullptr);
}

}  // namespace

SdlSystem::SdlSystem(const Options& options, std::optional<SessionJournal> replay, LiveLinks live,
                     std::unique_ptr<SdlWindow> window)
    : Backend(options, std::move(replay), std::nullopt, std::move(live),
              VirtualReadClock::kShortestRead_ns),
      window_(std::move(window)),
      start_ns_(SteadyNowNs()),
      pacer_(options.speed, options.speed_max),
      script_due_ns_(script().next_due_ns()),
      home_(HomeFolder()) {
  SdlSound::Host host{[this](int64_t until_ns) { Idle(until_ns); },
                      [this] { return quit_requested(); }, [this] { return Now(); }};
  sound_ = std::make_unique<SdlSound>(std::move(host));
  sound_->Open();
  SDL_StartTextInput();
}

SdlSystem::~SdlSystem() {
  sound_.reset();
  window_.reset();
  // Ending the video on a display that is gone would ask it, and ask the second connection SDL
  // keeps to it, whose loss Xlib would answer by ending the program: only the sound is ended.
  if (DisplayLost()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_Quit();
}

void SdlSystem::PlaySound(std::span<const int16_t> samples, double duration_s) {
  // Following, the sound is heard on the leader's grid as its live note goes out (SendLive): a
  // silence before it where it would come early, its first samples left out where late.
  if (const Leader* leader = followed_leader(); leader && !samples.empty()) {
    const auto length_ns = int64_t(samples.size()) * 1'000'000'000 / kSampleRate_hz;
    const int64_t shift_ns =
        GridShiftNs(*leader, SteadyNowNs() + sound_->HeardDelayNs(), length_ns);
    const auto shift_samples = shift_ns * kSampleRate_hz / 1'000'000'000;
    if (shift_samples > 0) {
      grid_silence_.assign(size_t(shift_samples), 0);
      sound_->Play(grid_silence_, double(shift_samples) / kSampleRate_hz);
    }
    if (shift_samples < 0) {
      const auto trim = size_t(std::min<int64_t>(-shift_samples, int64_t(samples.size()) / 2));
      samples = samples.subspan(trim);
      duration_s -= double(trim) / kSampleRate_hz;
    }
  }
  sound_->Play(samples, duration_s);
}

double SdlSystem::NowSeconds() const { return sound_->NowSeconds(); }

int64_t SdlSystem::HeardAtNs(int64_t) const { return SteadyNowNs() + sound_->HeardDelayNs(); }

int64_t SdlSystem::Now() const { return SteadyNowNs() - start_ns_; }

KeyText SdlSystem::SlowRead() {
  reading_ = true;
  if (countdown_ <= 0) {
    const int64_t batch = pacer_.batch();
    countdown_ = batch;
    int64_t now = Now();
    int64_t until = pacer_.Account(batch, now);
    if (until > now) {
      SleepUntil(until);
    } else {
      Service(now);
    }
  }
  reading_ = false;
  return Delivered(TakeKey(), false);
}

KeyText SdlSystem::TakeKey() {
  // The first read at or after a script key's time takes it, one key a read.
  KeyText key;
  if (ScriptDue()) {
    key = script().Advance(ScriptNow(), screen());
    script_due_ns_ = script().next_due_ns();
  }
  if (key.empty() && !keys_.empty()) {
    key = keys_.front();
    keys_.pop_front();
  }
  if (key.empty()) key = LiveKey();
  attention_ = quit_requested() || !keys_.empty();
  return key;
}

void SdlSystem::OnQuitRequest() { attention_ = true; }

void SdlSystem::Service(int64_t now_ns) {
  // A display that went away is a hang-up; a window destroyed from outside, as if its close
  // button was used. Either way the run ends through its end sequence, without the window.
  if (DisplayLost()) NoteDisplayHangUp();
  QuitWhenDue(now_ns);
  if (WindowLost() && !quit_requested()) RequestQuit();
  if (now_ns - last_present_ns_ >= kFrame_ns) {
    PumpEvents();
    UpdateTitle(now_ns);
    window_->Present(screen());
    last_present_ns_ = now_ns;
  }
  PollMidi();
  attention_ = quit_requested() || !keys_.empty();
}

void SdlSystem::Deliver(const KeyTranslator::Result& result) {
  if (result.toggle_full_screen) {
    window_->ToggleFullScreen();
    cover_until_ns_ = Now() + kMessage_ns;  // full screen says at once what goes on
  }
  // A replay takes every key from its journal: typed ones are dropped, and the user is told.
  if (replaying() && !result.keys.empty()) Tell("keys are ignored while replaying");
  for (KeyText key : result.keys) {
    // MIDI learn takes the key it ties: the program never sees it, nor does the journal.
    if (midi_in() && midi_in()->OfferKey(key)) continue;
    if (keys_.size() < kMaxQueuedKeys) keys_.push_back(key);  // a full buffer drops, as on a PC
  }
  TellMidiNews();
}

bool SdlSystem::TakeCaptureKey(const SDL_KeyboardEvent& key) {
  const CaptureKey capture = CaptureKeyOf(key.keysym.sym, key.keysym.mod);
  if (capture == CaptureKey::kNone) return false;
  if (key.repeat) return true;  // holding the key down takes one capture
  if (capture == CaptureKey::kTuning) NextTuning();
  if (capture == CaptureKey::kScreenshot) {
    JournalScreenshot(reading_);
    SaveNumberedScreenshot();
  }
  if (capture == CaptureKey::kSound) ToggleSoundCapture();
  if (capture == CaptureKey::kMute) sound_->SetMuted(!sound_->muted());
  if (capture == CaptureKey::kJournal) SaveNumberedJournal();
  if (capture == CaptureKey::kRender) RenderSession();
  if (capture == CaptureKey::kLiveMidi) ToggleLiveMidi();
  if (capture == CaptureKey::kOpenFolder) OpenFilesFolder();
  if (capture == CaptureKey::kMidiIn) ToggleMidiIn();
  if (capture == CaptureKey::kMidiLearn) ToggleMidiLearn();
  return true;
}

void SdlSystem::NextTuning() {
  if (replaying()) {
    ChooseTuning(std::nullopt);  // which says why not
    return;
  }
  // The working folder, where the files go; its files named as they are there.
  std::string why;
  TuningChoice choice;
  std::optional<Tuning> tuning = tuning_stepper_.Next(".", &why, &choice);
  if (!why.empty()) {
    Announce({"cannot tune to " + why, "cannot tune to " + why});
    return;
  }
  ChooseTuning(std::move(tuning));
}

void SdlSystem::OpenFilesFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) {
    Announce({"cannot open the folder: it is gone",
              "cannot open the working folder: " + error.message()});
    return;
  }
  std::string why;
  if (opener_.Open(folder.string(), &why)) {
    Announce({"opening " + FolderShown(folder, home_),
              "opening " + folder.string() + " in the file manager"});
    return;
  }
  Announce(
      {"cannot open the folder: " + why, "cannot open the folder " + folder.string() + ": " + why});
}

void SdlSystem::NoticeFailedOpeners() {
  for (const FolderOpener::Failure& failed : opener_.TakeFailures())
    Announce({"cannot open the folder: " + failed.why,
              "cannot open the folder " + failed.folder + ": " + failed.why});
}

void SdlSystem::RenderSession() {
  if (render_.running()) {
    Announce({"rendering " + render_.video_name(),
              "a video is being made already: " + render_.video_name()});
    return;
  }
  const std::string stem = FreeNumberedStemOrSay("qel-session", {".mp4"}, "video");
  if (stem.empty()) {
    NoteOutputFailed();
    return;
  }
  std::string error;
  if (!render_.Start(Journal(), stem + ".mp4", &error)) {
    std::fprintf(stderr, "qel30g8: cannot render %s.mp4: %s\n", stem.c_str(), error.c_str());
    NoteOutputFailed();
    return;
  }
  Announce(AnnounceFiles("rendering the session to", {stem + ".mp4"}));
  message_until_ns_ = Now();  // the title shows the render's progress at once
}

void SdlSystem::ToggleSoundCapture() {
  if (sound_->capturing()) {
    // The sound goes under the first number still free (another program may have taken the one
    // free at the start); the MIDI file follows it.
    const std::string wav_name = sound_->StopCapture("qel-sound", ".wav");
    const std::string stem =
        wav_name.empty() ? capture_stem_ : wav_name.substr(0, wav_name.size() - 4);
    const std::string midi_name = stem + ".mid";
    const bool midi_saved = music().SaveMidiCapture(midi_name);
    if (wav_name.empty() || !midi_saved) NoteOutputFailed();  // each has said why
    std::vector<std::string> saved;
    if (!wav_name.empty()) saved.push_back(wav_name);
    if (midi_saved) saved.push_back(midi_name);
    if (!saved.empty()) Announce(AnnounceFiles("saved", saved));
    capture_stem_.clear();
    return;
  }
  const std::string stem = FreeNumberedStemOrSay("qel-sound", {".wav", ".mid"}, "sound capture");
  if (stem.empty()) {
    NoteOutputFailed();
    return;
  }
  if (!sound_->StartCapture(stem + ".wav")) {
    NoteOutputFailed();  // the sound file has said why
    return;
  }
  music().StartMidiCapture();
  capture_stem_ = stem;
  Announce(AnnounceFiles("capturing sound to", {stem + ".wav"}));
}

void SdlSystem::ToggleLiveMidi() {
  LiveOut* live = live_out();
  if (!live) return;
  if (live->is_open()) {
    const std::string name = live->port_name();
    live->Close();
    Announce({"MIDI out off", "MIDI out to " + name + " off"});
    return;
  }
  std::string error;
  if (!live->Open(&error)) {
    Announce({"no MIDI out", "no MIDI out: " + error});
    return;
  }
  Announce({"MIDI out to " + live->port_name(), "MIDI out to " + live->port_name()});
}

void SdlSystem::NoticeLostMidiPort() {
  LiveOut* live = live_out();
  if (!live) return;
  // Standard error has had it, from where the port was found gone.
  const std::string lost = live->TakeLostMessage();
  if (lost.empty()) return;
  message_ = lost;
  message_until_ns_ = Now() + kMessage_ns;
}

void SdlSystem::Announce(const Announcement& announcement) {
  Backend::Announce(announcement);
  // Standard error named the whole paths; a user started from the desktop's menu sees only this.
  Tell(BriefInFolder(announcement, home_));
}

void SdlSystem::Tell(std::string brief) {
  message_ = std::move(brief);
  message_until_ns_ = Now() + kMessage_ns;
  UpdateTitle(Now());
}

void SdlSystem::UpdateTitle(int64_t now_ns) {
  if (render_.running()) {
    const SessionRender::Change change = render_.Poll();
    if (change == SessionRender::Change::kDone)
      Announce(AnnounceFiles("saved", {render_.video_name()}));
    if (change == SessionRender::Change::kFailed) {
      Announce({"video failed",
                "the video " + render_.video_name() + " could not be made: " + render_.failure()});
      NoteOutputFailed();
    }
  }
  NoticeLostMidiPort();
  NoticeFailedOpeners();
  if (!message_.empty() && now_ns >= message_until_ns_) message_.clear();
  if (message_.empty() && render_.running())
    message_ = "rendering " + render_.video_name() + " " + std::to_string(render_.percent()) + "%";
  const Activity& now = activity();
  LiveOut* live = live_out();
  const std::string midi_out = live && live->is_open() ? live->port_name() : "";
  const LiveIn* in = midi_in() ? midi_in()->port() : nullptr;
  const std::string midi_in_port = in && in->is_open() ? in->port_name() : "";
  const TitleParts parts{.generator = now.generator,
                         .message = message_,
                         .paused = now.paused,
                         .recording = now.recording,
                         .capturing_sound = sound_->capturing(),
                         .muted = sound_->muted(),
                         .replaying = replaying(),
                         .tuning = tuning_name(),
                         .midi_out = midi_out,
                         .midi_in = midi_in_port,
                         .midi_learning = midi_in() && midi_in()->learning()};
  std::string status = StatusText(parts);
  if (status != status_) {
    status_ = std::move(status);
    cover_until_ns_ = now_ns + kMessage_ns;  // news may show over the picture for a while
  }
  window_->SetFeedback(status_, now_ns < cover_until_ns_);
  std::string title = RunTitleText(parts);
  if (title == title_) return;
  title_ = std::move(title);
  window_->SetTitle(title_);
}

void SdlSystem::PumpEvents() {
  if (DisplayLost()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          window_->Invalidate();
        break;
      case SDL_KEYDOWN:
        if (TakeCaptureKey(event.key)) break;
        Deliver(
            translator_.KeyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0));
        break;
      case SDL_KEYUP:
        Deliver(translator_.KeyUp(event.key.keysym.sym, event.key.keysym.mod));
        break;
      case SDL_TEXTINPUT:
        Deliver(translator_.Text(event.text.text));
        break;
      default:
        break;
    }
  }
}

void SdlSystem::Idle(int64_t until_ns) {
  int64_t now = Now();
  Service(now);
  // Sleep no further than the wanted moment and the next frame.
  int64_t next_frame = last_present_ns_ + kFrame_ns;
  SleepNs(std::min({until_ns, next_frame, now + kEmptyPoll_ns}) - now);
}

void SdlSystem::SleepUntil(int64_t until_ns) {
  while (Now() < until_ns) Idle(until_ns);
}

KeyText SdlSystem::WaitKey() {
  BeginWait();  // the whole wait is one read
  reading_ = true;
  // A replay waits as long as the session did.
  for (const int64_t until = Now() + ReplayWaitNs(); !quit_requested() && Now() < until;)
    Idle(until);
  for (;;) {
    Service(Now());
    KeyText key = TakeKey();
    if (key.empty()) {
      // Events come in between frames too: look at them at every poll.
      PumpEvents();
      key = TakeKey();
    }
    if (!key.empty() || quit_requested() || replaying()) {
      reading_ = false;
      return Delivered(key, true);
    }
    // A key script that has run out ends the run at a wait, as headless: a demo ends by itself.
    if (!options().script.empty() && script().done()) {
      RequestQuit();
      reading_ = false;
      return Delivered({}, true);
    }
    SleepNs(kEmptyPoll_ns);
  }
}

bool SdlSystem::RunTitleProgram(const std::string& path, std::string* error) {
  bool started = RunProgramAndWait(
      path, {},
      [] {
        if (!DisplayLost()) SDL_PumpEvents();
      },
      error);
  // The wait is not the drawing's time: pacing starts afresh, and the session's time from here.
  pacer_ = ReadPacer(options().speed, options().speed_max);
  session_start_ns_ = Now();
  return started;
}

void SdlSystem::FinishCaptures() {
  if (sound_->capturing()) ToggleSoundCapture();
  sound_->Drain(0.5);
  // A video still being made is finished, not cut off, and counts among the run's outputs; the
  // window has nothing more to show meanwhile.
  if (render_.running()) {
    window_->Hide();
    if (!render_.Finish()) NoteOutputFailed();
  }
}

std::unique_ptr<System> MakeSdlSystem(const RunInputs& run, std::string* error) {
  // Ctrl+C, SIGTERM and SIGHUP are ours: the backend base makes them quit requests.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  NameWindowsAfterDesktopEntry();
  const bool video_started = [] {
    const WaylandQuiet quiet;  // a display that is not there is said below
    return SDL_Init(SDL_INIT_VIDEO) == 0;
  }();
  if (!video_started) {
    if (error) *error = std::string("cannot open a window (no display?): ") + SDL_GetError();
    return nullptr;
  }
  if (!HasRealDisplay()) {
    if (error) *error = "cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY not usable)";
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<SdlWindow> window = SdlWindow::Open("The Zelvarine", error);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlSystem>(run.options, run.replay, run.live, std::move(window));
}

}  // namespace qel::io
