#include "backends/common/midi_input.h"

#include <algorithm>
#include <span>

#include "backends/common/followed_tempo.h"
#include "files/output_file.h"
#include "session/program_actions.h"

namespace qel::io {
namespace {

// Keys MIDI in holds for the reads to take; a flood beyond it is dropped, as a PC's keyboard
// buffer drops what it has no room for.
constexpr size_t kMaxQueuedKeys = 64;

const KeyText kPauseKey = ActionKeyFor(ProgramAction::kPause, 0);
const KeyText kPauseEndKey = ActionKeyFor(ProgramAction::kNothing, 0);

bool Learnable(const MidiMessage& message) {
  return message.kind == MidiKind::kNoteOn || message.kind == MidiKind::kControlChange ||
         message.kind == MidiKind::kProgramChange;
}

MidiTrigger TriggerOf(MidiKind kind) {
  if (kind == MidiKind::kNoteOn) return MidiTrigger::kNote;
  return kind == MidiKind::kControlChange ? MidiTrigger::kControl : MidiTrigger::kProgram;
}

}  // namespace

MidiInput::MidiInput(std::shared_ptr<LiveIn> in, std::vector<MidiBinding> bindings,
                     bool follow_clock, std::unique_ptr<Leader> leader, const std::string& map_path)
    : in_(std::move(in)),
      bindings_(std::move(bindings)),
      map_(bindings_),
      other_leader_(std::move(leader)) {
  if (follow_clock) clock_.emplace();
  leader_ = clock_ ? &*clock_ : other_leader_.get();
  if (map_path.empty()) return;
  // Named as every file kept is: by its name in the title, with its folder, and whole.
  KeepMapWith(
      [map_path](const std::string& text) { return WriteWholeFile(map_path, "MIDI map", text); },
      AnnounceFiles("saved", {map_path}));
}

void MidiInput::KeepMapWith(std::function<bool(const std::string& text)> keep, Announcement saved) {
  keep_map_ = std::move(keep);
  map_saved_ = std::move(saved);
}

void MidiInput::Poll(int64_t now_ns, bool paused, int program_tempo) {
  if (in_) {
    // The port has closed itself: nothing more comes, so nothing more can be learnt.
    const std::string lost = in_->TakeLostMessage();
    if (!lost.empty()) {
      learning_ = false;
      said_.push_back({lost, lost + "; MIDI in is off", ""});
    }
  }
  if (in_ && in_->pending()) {
    arrived_.clear();
    in_->Take(&arrived_);
    for (const ArrivedMidi& arrived : arrived_)
      parser_.Feed(std::span(arrived.bytes.data(), arrived.size),
                   [&](const MidiMessage& message) { Take(message, arrived.at_ns); });
  }
  if (leader_) FollowLeader(now_ns, paused, program_tempo);
}

void MidiInput::Take(const MidiMessage& message, int64_t at_ns) {
  switch (message.kind) {
    case MidiKind::kClock:
      if (clock_) clock_->Pulse(at_ns);
      return;
    case MidiKind::kStart:
      if (clock_) clock_->Start();
      return;
    case MidiKind::kContinue:
      if (clock_) clock_->Continue();
      return;
    case MidiKind::kStop:
      if (clock_) clock_->Stop();
      return;
    case MidiKind::kSongPosition:
      if (clock_) clock_->SongPosition(message.value14());
      return;
    default:
      break;
  }
  if (learning_) {
    if (Learnable(message)) {
      learnt_control_ = message;
      TieLearnt();
    }
    return;
  }
  int times = 1;
  const KeyText key = map_.KeyFor(message, &times);
  for (int i = 0; i < times; ++i) Push(key);
}

void MidiInput::FollowLeader(int64_t now_ns, bool paused, int program_tempo) {
  const FollowNews news = leader_->TakeNews(now_ns);
  const std::optional<FollowedTempo> tempo = leader_->Tempo();
  if (news == FollowNews::kFollowing && tempo) Say(FollowingText(leader_->name(), *tempo));
  if (news == FollowNews::kStopped) Say(StoppedText(leader_->name(), program_tempo));
  // The leader's tempo holds while it is followed: a tempo key the reads have not taken yet is
  // not sent again, and one the program stepped away from is set back.
  const bool tempo_queued =
      std::any_of(keys_.begin(), keys_.end(), [](KeyText key) { return key.is_setting(); });
  if (tempo && !tempo_queued && MusicTempo(*tempo) != program_tempo)
    Push(ActionKeyFor(ProgramAction::kSetTempo, int16_t(MusicTempo(*tempo))));

  const bool rolling = leader_->Rolling();
  if (rolling == leader_rolling_) return;
  leader_rolling_ = rolling;
  if (!rolling) {
    if (!paused) {
      Push(kPauseKey);
      pause_queued_ = true;
    }
  } else if (pause_queued_) {
    // Started again before the reads took the pause: it never happens.
    const auto pause = std::find(keys_.rbegin(), keys_.rend(), kPauseKey);
    if (pause != keys_.rend()) keys_.erase(std::next(pause).base());
    pause_queued_ = false;
  } else if (paused) {
    Push(kPauseEndKey);
  }
}

void MidiInput::Push(KeyText key) {
  if (!key.empty() && keys_.size() < kMaxQueuedKeys) keys_.push_back(key);
}

KeyText MidiInput::TakeKey() {
  if (keys_.empty()) return {};
  const KeyText key = keys_.front();
  keys_.pop_front();
  if (key == kPauseKey) pause_queued_ = false;
  return key;
}

void MidiInput::ArmLearning() {
  learning_ = true;
  learnt_action_.reset();
  learnt_control_.reset();
  Say("MIDI learn: press a key and move a control");
}

void MidiInput::CancelLearning() {
  if (!learning_) return;
  learning_ = false;
  Say("MIDI learn off");
}

bool MidiInput::OfferKey(KeyText key) {
  if (!learning_) return false;
  const std::optional<KeyAction> action = FindKeyAction(key);
  if (!action || action->row->action == ProgramAction::kNothing) return false;
  if (learnt_action_ && learnt_action_->row == action->row &&
      learnt_action_->value == action->value)
    return true;
  learnt_action_ = *action;
  TieLearnt();
  return true;
}

void MidiInput::TieLearnt() {
  if (!learnt_action_ || !learnt_control_) {
    Say(learnt_action_ ? "MIDI learn: now move a control" : "MIDI learn: now press a key");
    return;
  }
  const MidiMessage& control = *learnt_control_;
  const ProgramAction action = learnt_action_->row->action;
  const bool has_value = kActionNames[size_t(action)].value != ActionValue::kNone;
  const MidiBinding learnt{TriggerOf(control.kind), int8_t(control.channel), control.data1, action,
                           int16_t(has_value ? learnt_action_->value : 0)};
  // The control does only what it was taught: its bindings before, on any channel, go.
  std::erase_if(bindings_, [&](const MidiBinding& binding) {
    return binding.trigger == learnt.trigger && binding.number == learnt.number &&
           (binding.channel == learnt.channel || binding.channel == kAnyChannel);
  });
  bindings_.push_back(learnt);
  map_ = MidiMap(bindings_);
  map_.KeyFor(control);  // where the control taught stands: its next move acts
  learning_ = false;
  learnt_action_.reset();
  learnt_control_.reset();
  const std::string learnt_text = "MIDI learn: " + MidiBindingLine(learnt) + ", ";
  // A map that cannot be saved has said why on standard error; the binding holds for this run.
  if (!keep_map_ || !keep_map_(MidiMapText(bindings_))) {
    Say(learnt_text + "not saved");
    return;
  }
  said_.push_back(
      {learnt_text + map_saved_.brief, learnt_text + map_saved_.full, map_saved_.folder});
}

std::string MidiMapText(const std::vector<MidiBinding>& bindings) {
  std::string text =
      "# The Zelvarine's MIDI map: one binding a line, KIND CHANNEL NUMBER ACTION [VALUE]\n"
      "#   KIND note, cc or program; CHANNEL 1..16 or any; NUMBER 0..127; ACTION and VALUE as\n"
      "#   the program's actions name them (qel30g8 --help lists the keys that stand for them).\n";
  for (const MidiBinding& binding : bindings) text += MidiBindingLine(binding) + "\n";
  return text;
}

}  // namespace qel::io
