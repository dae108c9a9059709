#include "backends/web/web_system.h"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "backends/common/backends.h"
#include "backends/common/run_title.h"
#include "backends/common/wall_clock.h"
#include "backends/web/changed_tiles.h"
#include "backends/web/page_bridge.h"
#include "backends/web/page_keys.h"
#include "backends/web/page_midi_in.h"
#include "backends/web/rgba.h"
#include "machine/title_picture.h"
#include "midi/heard_midi.h"
#include "session/tuning_files.h"

namespace qel::io {
namespace {

constexpr double kFrame_ms = 1000.0 / 60;
constexpr double kEmptyPoll_ms = 5;
constexpr double kMinSleep_ms = 1;  // a browser's timers are no finer
// Being late by more than this lets the clock go instead of hurrying.
constexpr double kSlack_ms = 5;
// What may remain queued when a sound's call returns, so notes join without gaps. Twice the
// window's: a page's timers and frames keep it from its work for longer now and then.
constexpr double kLeftQueued_s = 0.020;
constexpr size_t kMaxQueuedKeys = 32;
constexpr int64_t kUnpacedBatch = 1024;
constexpr double kMessage_ms = 4000;  // how long the title shows an announcement

// The page's machine, for the text hook; and the text the run ended on.
WebSystem* g_system = nullptr;
std::string g_final_text;

// A key press in the page, with the texts it refers to.
struct PagePress {
  char key[64], code[64];
  PageKeyEvent event;
};

// The next key press in the page; false when none waits.
bool NextPagePress(PagePress& press) {
  const int bits = qel_page_next_key(press.key, sizeof press.key, press.code, sizeof press.code);
  if (bits == 0) return false;
  press.event = {press.key,
                 press.code,
                 (bits & kPageCtrl) != 0,
                 (bits & kPageShift) != 0,
                 (bits & kPageAlt) != 0,
                 (bits & kPageAltGraph) != 0};
  return true;
}

}  // namespace

WebSystem::WebSystem(const Options& options, std::optional<SessionJournal> replay, LiveLinks live)
    : Backend(options, std::move(replay), std::nullopt, std::move(live)),
      clock_(options),
      batch_(options.speed_max
                 ? kUnpacedBatch
                 : std::clamp<int64_t>(1'000'000 / clock_.period_ns(), 1, kUnpacedBatch)),
      base_ms_(qel_page_now_ms()) {
  // Web MIDI out: the program asked for (midi-program), then the notes of the MIDI file of what
  // was heard, handed to the page before their sound, which it sends them with.
  qel_page_midi_program(options.midi_program - 1);
  music().SetNoteListener([](int64_t, int64_t sound_samples, int64_t, double freq_hz) {
    if (const std::optional<int> key = NearestMidiNote(freq_hz))
      qel_page_note(*key, double(sound_samples) / kSampleRate_hz);
  });
  UpdateNextEvent();
  g_system = this;
}

WebSystem::~WebSystem() {
  g_system = nullptr;
  const Snapshot last = screen().LastGraphics();
  g_final_text = last.TextDump();
  Present(last.pixels.data(), last.width, last.height);
  qel_page_offer_files();
  qel_page_ended(0, JournalText(Journal()).c_str());
}

std::string WebSystem::ShownText() { return screen().Capture().TextDump(); }

int64_t WebSystem::WallNs() const { return int64_t((qel_page_now_ms() - base_ms_) * 1e6); }

void WebSystem::UpdateNextEvent() {
  // MIDI that came while the page had its turn brings the next read to it at once.
  next_event_ns_ = quit_requested() || !keys_.empty() || live_pending()
                       ? std::numeric_limits<int64_t>::min()
                       : std::min(script().next_due_ns(), deadline_ns());
}

void WebSystem::OnQuitRequest() { UpdateNextEvent(); }

KeyText WebSystem::SlowRead() {
  // Every batch of reads, and at least once a frame where reads fall due one after another (a
  // replay's screenshots at every read), or the page would freeze until they are done.
  if (countdown_ <= 0 || qel_page_now_ms() - yielded_ms_ >= kFrame_ms) {
    countdown_ = batch_;
    Pace();
  }
  Service();
  return TakeKey();
}

KeyText WebSystem::TakeKey() {
  KeyText key;
  if (!quit_requested() && !keys_.empty()) {
    key = keys_.front();
    keys_.pop_front();
  } else if (!quit_requested()) {
    key = LiveKey();  // which also looks at the followed clock, each slow read
  }
  UpdateNextEvent();
  return key;
}

void WebSystem::Pace() {
  const double now_ms = qel_page_now_ms();
  const double due_ms = base_ms_ + double(clock_.now_ns()) * 1e-6;
  if (options().speed_max) {
    // Unpaced, but the browser still gets its turn every frame, or the tab would freeze.
  } else if (due_ms - now_ms >= kMinSleep_ms) {
    Yield(due_ms - now_ms);
  } else if (now_ms - due_ms > kSlack_ms) {
    base_ms_ = now_ms - double(clock_.now_ns()) * 1e-6;
  }
  if (now_ms - yielded_ms_ >= kFrame_ms) Yield(0);
}

void WebSystem::Service() {
  if (!quit_requested() && clock_.now_ns() >= deadline_ns()) RequestQuit();
  PollPageKeys(true);
  if (clock_.now_ns() >= script().next_due_ns()) {
    KeyText key = script().Advance(clock_.now_ns(), screen());
    if (!key.empty() && keys_.size() < kMaxQueuedKeys) keys_.push_back(key);
  }
  // A page behind its pace still has to paint and hear its keys.
  if (PresentIfDue()) Yield(0);
  UpdateNextEvent();
}

void WebSystem::PollPageKeys(bool during_read) {
  PagePress press;
  while (NextPagePress(press)) {
    const PageCapture capture = PageCaptureOf(press.event);
    if (capture != PageCapture::kNone) {
      TakeCapture(capture, during_read);
      continue;
    }
    const std::optional<KeyText> key = TranslatePageKey(press.event);
    if (!key) continue;
    // While MIDI learn waits for one, an action's key is the binding's, not the program's.
    if (midi_in() && midi_in()->OfferKey(*key)) {
      PollMidi();  // which says what learn has to say
      continue;
    }
    if (keys_.size() < kMaxQueuedKeys) keys_.push_back(*key);  // a full buffer drops
  }
}

void WebSystem::TakeCapture(PageCapture capture, bool during_read) {
  switch (capture) {
    case PageCapture::kScreenshot: {
      // A replay takes it at the same point; the file becomes a download.
      JournalScreenshot(during_read);
      SaveNumberedScreenshot();
      break;
    }
    case PageCapture::kJournal:
      SaveNumberedJournal();
      break;
    case PageCapture::kMute:
      muted_ = !muted_;
      qel_page_mute(muted_);
      Announce({muted_ ? "muted (Ctrl+F9 brings the sound back)" : "sound on", ""});
      break;
    case PageCapture::kWindowOnly:
      Announce({"sound captures and videos are made in the window", ""});
      break;
    case PageCapture::kShare:
      qel_page_share(JournalText(Journal()).c_str());
      break;
    case PageCapture::kMidiLearn:
      ToggleLearning();
      break;
    case PageCapture::kNone:
      break;
  }
}

void WebSystem::ToggleLearning() {
  MidiInput* in = midi_in();
  if (!in) {
    Announce({"a replay takes its keys from its journal: no MIDI learn", ""});
    return;
  }
  if (in->learning()) {
    in->CancelLearning();
  } else if (in->port()->is_open()) {
    in->ArmLearning();
  } else {
    Announce({"MIDI learn needs MIDI in (Ctrl+F12)", ""});
    return;
  }
  PollMidi();
}

bool WebSystem::PresentIfDue() {
  if (!qel_page_frame_due()) return false;
  Present(screen().shown_pixels(), screen().width(), screen().height());
  qel_page_offer_files();
  UpdateTitle();
  return true;
}

void WebSystem::UpdateTitle() {
  if (!message_.empty() && qel_page_now_ms() >= message_until_ms_) message_.clear();
  const Activity& now = activity();
  const std::string midi_in_port =
      midi_in() && midi_in()->port()->is_open() ? midi_in()->port()->port_name() : "";
  std::string title = RunTitleText({.generator = now.generator,
                                    .message = message_,
                                    .paused = now.paused,
                                    .recording = now.recording,
                                    .muted = muted_,
                                    .replaying = replaying(),
                                    .tuning = tuning_name(),
                                    .midi_in = midi_in_port,
                                    .midi_learning = midi_in() && midi_in()->learning()});
  if (title == title_) return;
  title_ = std::move(title);
  qel_page_title(title_.c_str());
}

void WebSystem::Present(const uint8_t* pixels, int width, int height) {
  const size_t count = size_t(width) * size_t(height);
  // Comparing costs far less than converting and drawing, and a still screen changes nothing.
  const std::vector<ChangedRect> changed =
      presented_.size() != count ? std::vector<ChangedRect>{{0, 0, width, height}}
                                 : ChangedTiles(presented_.data(), pixels, width, height);
  if (!changed.empty()) {
    presented_.assign(pixels, pixels + count);
    ToRgba(pixels, count, rgba_);
  }
  static_assert(sizeof(ChangedRect) == 4 * sizeof(int32_t));
  qel_page_present(rgba_.data(), width, height, double(reads()),
                   reinterpret_cast<const int32_t*>(changed.data()), int(changed.size()));
}

void WebSystem::Yield(double ms) {
  qel_page_sleep(ms);
  yielded_ms_ = qel_page_now_ms();
}

template <typename Done>
void WebSystem::WaitUntil(Done done) {
  while (!done()) {
    Yield(1);
    PresentIfDue();
    PollPageKeys(false);
    UpdateNextEvent();
  }
}

KeyText WebSystem::WaitKey() {
  BeginWait();                     // the whole wait is one read
  clock_.Advance(ReplayWaitNs());  // a replay waits as long as the session did
  for (;;) {
    clock_.Read();
    KeyText key = SlowRead();
    if (!key.empty() || quit_requested() || replaying()) return Delivered(key, true);
    Yield(kEmptyPoll_ms);
    PresentIfDue();
    PollPageKeys(true);
    UpdateNextEvent();
    // Time passes as on the page, but never beyond what falls due next, so a script's keys come
    // at their own moment.
    clock_.AdvanceTo(std::min(WallNs(), next_event_ns_));
  }
}

void WebSystem::PlaySound(std::span<const int16_t> samples, double duration_s) {
  const bool audible = qel_page_audio_running();
  if (audible && !samples.empty()) qel_page_queue_sound(samples.data(), int(samples.size()));
  clock_.Advance(NsFromSeconds(duration_s));
  const int64_t end_ns = clock_.now_ns() - NsFromSeconds(kLeftQueued_s);
  WaitUntil([&] {
    if (quit_requested()) return true;
    if (audible && qel_page_audio_running()) return qel_page_sound_left_s() <= kLeftQueued_s;
    return WallNs() >= end_ns;  // silent: as long as the sound would have lasted
  });
}

double WebSystem::NowSeconds() const { return clock_.now_s(); }

bool WebSystem::RunTitleProgram(const std::string&, std::string*) {
  // The page has no title program: it shows the title picture itself, for as long and until
  // the same as the title program does. Keys typed meanwhile end the title and nothing else.
  auto picture = std::make_unique<TitlePicture>();
  const double start_ms = qel_page_now_ms();
  for (double elapsed_ms = 0; elapsed_ms < TitlePicture::kShow_ms;
       elapsed_ms = qel_page_now_ms() - start_ms) {
    PagePress press;
    if (NextPagePress(press) || qel_page_take_click()) break;
    picture->Grow(elapsed_ms < TitlePicture::kGrow_ms ? TitlePicture::kPointsPerFrame : 0);
    Present(picture->pixels(), TitlePicture::kWidth, TitlePicture::kHeight);
    Yield(kFrame_ms);
  }
  // The wait is not the drawing's time: pacing starts afresh.
  base_ms_ = qel_page_now_ms() - double(clock_.now_ns()) * 1e-6;
  return true;
}

void WebSystem::Announce(const Announcement& announcement) {
  // A replay's files are only listed in the page, for the user to save (qel_page.js).
  constexpr std::string_view kSaved = "saved ";
  message_ = replaying() && announcement.brief.starts_with(kSaved)
                 ? "made " + announcement.brief.substr(kSaved.size())
                 : announcement.brief;
  message_until_ms_ = qel_page_now_ms() + kMessage_ms;
  UpdateTitle();
}

void WebSystem::ChooseTuningIn(const std::string& folder) {
  std::string scale, map;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(folder, error)) {
    const std::string ending = entry.path().extension().string();
    if (ending == ".scl") scale = entry.path().string();
    if (ending == ".kbm") map = entry.path().string();
  }
  if (scale.empty()) {
    Announce(
        {"no tuning: choose a Scala scale (.scl), and a keyboard map (.kbm) with it if "
         "you like",
         "no tuning: no .scl among the files chosen", ""});
    return;
  }
  std::string why;
  std::optional<Tuning> tuning = LoadTuning(scale, map, &why);
  if (!tuning) {
    // Named as the user chose it, without the page's folder.
    if (why.starts_with(folder + "/")) why.erase(0, folder.size() + 1);
    Announce({"cannot tune to " + why, "cannot tune to " + why, ""});
    return;
  }
  ChooseTuning(std::move(tuning));
}

std::unique_ptr<System> MakeWebSystem(const RunInputs& run) {
  // A replay's keys and tempos come from its journal, never from a port.
  LiveLinks live;
  if (!run.replay) live.in = MakePageMidiInput(run.options);
  return std::make_unique<WebSystem>(run.options, run.replay, std::move(live));
}

}  // namespace qel::io

// What the screen shows now as text, one line per row (for tests).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qel_web_text_dump() {
  static std::string text;
  using qel::io::g_system;
  text = g_system ? g_system->ShownText() : qel::io::g_final_text;
  return text.c_str();
}

// The page's Tuning button has written the files chosen into /tuning.
extern "C" EMSCRIPTEN_KEEPALIVE void qel_web_tuning_chosen() {
  if (qel::io::g_system) qel::io::g_system->ChooseTuningIn("/tuning");
}
