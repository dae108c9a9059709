#include "backends/plugin/plugin_instance.h"

#include <cstdio>

#include "backends/plugin/plugin_program.h"
#include "backends/plugin/plugin_system.h"
#include "session/tuning_files.h"
#include "session/version.h"

namespace qel::io {
namespace {

// How long the host's main thread waits for the program to hand over its journal.
constexpr int kJournalWait_ms = 2000;

}  // namespace

PluginInstance::Session::Session(const Options& options, std::optional<SessionJournal> replay,
                                 uint32_t rate_hz, PluginView& view) {
  bridge.view = &view;
  output.SetRate(rate_hz);
  program = std::thread([this, options, replay = std::move(replay)]() mutable {
    {
      PluginSystem system(options, std::move(replay), bridge);
      RunPluginProgram(system);
      system.Finish();
      bridge.journal.AnswerFinally(JournalText(system.Journal()));
    }
    bridge.ended.store(true, std::memory_order_release);
  });
}

void PluginInstance::Session::Stop() {
  bridge.stopping.store(true, std::memory_order_release);
  if (program.joinable()) program.join();
}

PluginInstance::PluginInstance(Options options) : options_(std::move(options)) {
  options_.engine = std::string(PluginProgramEngine());
  // A plugin cannot refuse to load for its options: a tuning it cannot read is said and left out.
  if (!options_.tuning_file.empty()) {
    std::string error;
    options_.tuning = LoadTuning(options_.tuning_file, options_.keyboard_map, &error);
    if (!options_.tuning) std::fprintf(stderr, "qel30g8: --tuning: %s\n", error.c_str());
  }
  owned_ = std::make_unique<Session>(options_, std::nullopt, rate_hz_, view_);
  current_.store(owned_.get());
}

PluginInstance::~PluginInstance() = default;

void PluginInstance::SetRate(uint32_t rate_hz) {
  rate_hz_ = rate_hz;
  current_.load()->output.SetRate(rate_hz);
}

void PluginInstance::Process(float* out, uint32_t frames, MidiSink& sink) {
  if (Session* next = next_.exchange(nullptr, std::memory_order_acq_rel))
    current_.store(next, std::memory_order_release);
  Session& session = *current_.load(std::memory_order_acquire);
  session.output.Render(session.bridge, out, frames, muted_.load(std::memory_order_relaxed), sink);
}

void PluginInstance::SetHostTime(double bpm, bool rolling) {
  PluginBridge& bridge = current_.load(std::memory_order_acquire)->bridge;
  bridge.host_bpm.store(bpm, std::memory_order_relaxed);
  bridge.host_rolling.store(rolling, std::memory_order_relaxed);
  if (rolling) bridge.host_rolled.store(true, std::memory_order_relaxed);
}

std::optional<std::string> PluginInstance::State() {
  return owned_->bridge.journal.Ask(kJournalWait_ms);
}

bool PluginInstance::Restore(std::string_view state, std::string* error) {
  std::optional<SessionJournal> journal;
  if (state.empty()) {
    *error = "the state is empty";
  } else {
    journal = ParseJournal(state, error);
    if (journal && (journal->version != kProgramVersion || journal->engine != options_.engine)) {
      *error = "it was kept by version " + journal->version + " with the random engine " +
               journal->engine + ", so its replay would not be exact";
      journal.reset();
    }
  }
  // A kept session sounds in the tuning it kept, and one without any untuned.
  Options options = options_;
  if (journal) {
    options.tuning.reset();
    if (journal->tuning && !(options.tuning = KeptTuning(*journal->tuning, error))) {
      journal.reset();
      options = options_;
    }
  }
  const bool taken = journal.has_value();
  owned_->Stop();  // before the next program begins: they share the UI's view
  TakeOver(std::make_unique<Session>(options, std::move(journal), rate_hz_, view_));
  return taken;
}

void PluginInstance::TakeOver(std::unique_ptr<Session> next) {
  // The program before ends now; what it handed over stays for a block the audio thread may still
  // be rendering from it, until the host stops processing.
  owned_->Stop();
  retired_.push_back(std::move(owned_));
  owned_ = std::move(next);
  if (active_.load(std::memory_order_acquire)) {
    next_.store(owned_.get(), std::memory_order_release);
  } else {
    current_.store(owned_.get(), std::memory_order_release);
  }
}

void PluginInstance::SetActive(bool active) {
  active_.store(active, std::memory_order_release);
  if (active) return;
  // Not processing: a state waiting to take over does so now, and the sessions before go.
  if (Session* next = next_.exchange(nullptr)) current_.store(next);
  retired_.clear();
}

}  // namespace qel::io
