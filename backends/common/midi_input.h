// MIDI in as the program's keys: what comes on the port goes through the map (session/midi_map.h)
// to the key of its action; MIDI clock goes to the follower, and a followed leader's tempo comes
// as tempo:N keys, its Stop as P and its Start or Continue as the key that ends that pause. Keys
// wait here until a keyboard read takes one, so they take the keyboard's path: the same effect and
// feedback, and the journal, whose replay needs no device. MIDI learn ties a key pressed and a
// control moved into a binding and saves the map.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/common/clock_follower.h"
#include "backends/common/leader.h"
#include "backends/common/live_in.h"
#include "machine/announcement.h"
#include "machine/key_text.h"
#include "midi/midi_in_parser.h"
#include "session/midi_map.h"
#include "session/program_actions.h"

namespace qel::io {

class MidiInput {
 public:
  // in: the port (nullptr: none, for a leader alone). follow_clock: the music follows MIDI clock
  // coming in; leader: another leader to follow (the JACK transport), or nullptr. map_path: the
  // file learnt bindings are saved in (empty: none, unless KeepMapWith says where).
  MidiInput(std::shared_ptr<LiveIn> in, std::vector<MidiBinding> bindings, bool follow_clock,
            std::unique_ptr<Leader> leader, const std::string& map_path);

  // Takes what came and what the leader says at now_ns on the steady clock. paused: the program
  // waits for a key (P, B); program_tempo: the music's tempo now.
  void Poll(int64_t now_ns, bool paused, int program_tempo);
  // The next key for a keyboard read; empty for none.
  KeyText TakeKey();
  // A key or a message waits: a read must come to Poll.
  bool pending() const { return !keys_.empty() || (in_ && in_->pending()); }
  // What is worth saying since the last call (following, learning, the map saved, the port
  // gone), briefly for the window's title and in full for standard error.
  std::vector<Announcement> TakeSaid() { return std::exchange(said_, {}); }

  LiveIn* port() const { return in_.get(); }
  // What the music follows; nullptr when it follows nothing.
  const Leader* leader() const { return leader_; }

  // MIDI learn: the next action key offered and the next control moved are tied, in either order.
  void ArmLearning();
  void CancelLearning();
  bool learning() const { return learning_; }
  // While learning, a key with an action is taken as the binding's (true: the program must not
  // see it). The same key again (held down) is taken without a word.
  bool OfferKey(KeyText key);
  const std::vector<MidiBinding>& bindings() const { return bindings_; }
  // Learnt bindings are kept by keep (the map file's text, MidiMapText; false: not kept, said
  // already) instead of in the file, and saved is said after the binding ("saved in the
  // browser").
  void KeepMapWith(std::function<bool(const std::string& text)> keep, Announcement saved);

 private:
  void Take(const MidiMessage& message, int64_t at_ns);
  void TieLearnt();
  void FollowLeader(int64_t now_ns, bool paused, int program_tempo);
  void Push(KeyText key);
  void Say(const std::string& said) { said_.push_back({said, said, ""}); }

  std::shared_ptr<LiveIn> in_;
  std::vector<MidiBinding> bindings_;
  MidiMap map_;
  MidiInParser parser_;
  std::optional<ClockFollower> clock_;                     // --follow midi
  std::unique_ptr<Leader> other_leader_;                   // --follow jack
  Leader* leader_ = nullptr;                               // the one of them followed
  std::function<bool(const std::string& text)> keep_map_;  // empty: learnt bindings are not kept
  Announcement map_saved_;
  std::vector<ArrivedMidi> arrived_;  // kept for its capacity
  std::deque<KeyText> keys_;
  std::vector<Announcement> said_;

  bool leader_rolling_ = true;  // as last seen: the music runs until a leader says otherwise
  bool pause_queued_ = false;   // the P sent for the leader's Stop is not taken yet
  bool learning_ = false;
  std::optional<KeyAction> learnt_action_;
  std::optional<MidiMessage> learnt_control_;
};

// The map file's text for the bindings: a head that says how to write one, then a line each.
std::string MidiMapText(const std::vector<MidiBinding>& bindings);

}  // namespace qel::io
