// OSC out: the program's thread puts each note and point in a ring and goes on; a sender's thread
// of its own sends the points at once, many to a bundle, and each note when it is heard.
#include <time.h>

#include <lo/lo.h>

#include <atomic>
#include <deque>
#include <thread>

#include "backends/common/wall_clock.h"
#include "backends/osc/osc.h"

namespace qel::io {
namespace {

constexpr int kPointsABundle = 64;            // 2.3 KB: well within a datagram
constexpr int64_t kIdleSleep_ns = 1'000'000;  // how long the sender rests when nothing came

struct Outgoing {
  int64_t on_ns = 0;  // a note's moment
  float length_s = 0;
  int32_t a = 0, b = 0, c = 0;  // a note's key and voice; a point's x, y and colour
  bool note = false;
};

class UdpOscOut final : public OscOut {
 public:
  UdpOscOut(lo_address target, std::string address)
      : target_(target), address_(std::move(address)), thread_([this] { Send(); }) {}
  ~UdpOscOut() override { Close(); }
  UdpOscOut(const UdpOscOut&) = delete;
  UdpOscOut& operator=(const UdpOscOut&) = delete;

  std::string address() const override { return address_; }
  void Note(int64_t on_ns, int key, double length_s, int voice) override {
    ring_.Push({on_ns, float(length_s), key, voice, 0, true});
  }
  void Point(int x, int y, int colour) override { ring_.Push({0, 0, x, y, colour, false}); }

  std::string Close() override {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      lo_address_free(target_);
    }
    std::string text = "to " + address_ + ", " + std::to_string(notes_) + " notes and " +
                       std::to_string(points_) + " points";
    dropped_ += ring_.TakeDropped();
    if (dropped_ > 0)
      text += "; " + std::to_string(dropped_) + " dropped, coming faster than they could be sent";
    if (failed_ > 0) text += "; " + std::to_string(failed_) + " sends failed";
    return text;
  }

 private:
  void Send() {
    for (;;) {
      const bool stopping = stop_.load();
      Outgoing item;
      int taken = 0;
      while (ring_.Pop(&item)) {
        ++taken;
        if (item.note) {
          notes_waiting_.push_back(item);
        } else {
          AddPoint(item);
        }
      }
      SendPoints();
      // At the end the notes still to be heard go at once: their sound has been given already.
      while (!notes_waiting_.empty() &&
             (stopping || notes_waiting_.front().on_ns <= SteadyNowNs())) {
        const Outgoing& note = notes_waiting_.front();
        Count(lo_send(target_, "/qel/note", "ifi", note.a, note.length_s, note.b), &notes_, 1);
        notes_waiting_.pop_front();
      }
      if (stopping) return;
      if (taken == 0) {
        const timespec pause{0, kIdleSleep_ns};
        nanosleep(&pause, nullptr);
      }
    }
  }

  void AddPoint(const Outgoing& point) {
    if (!bundle_) bundle_ = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message message = lo_message_new();
    lo_message_add_int32(message, point.a);
    lo_message_add_int32(message, point.b);
    lo_message_add_int32(message, point.c);
    lo_bundle_add_message(bundle_, "/qel/point", message);
    if (++in_bundle_ == kPointsABundle) SendPoints();
  }

  void SendPoints() {
    if (!bundle_) return;
    Count(lo_send_bundle(target_, bundle_), &points_, in_bundle_);
    lo_bundle_free_recursive(bundle_);
    bundle_ = nullptr;
    in_bundle_ = 0;
  }

  void Count(int sent_bytes, uint64_t* sent, uint64_t count) {
    if (sent_bytes < 0)
      failed_ += count;
    else
      *sent += count;
  }

  lo_address target_;
  const std::string address_;
  // Far more than the program makes while the sender takes a breath.
  SpscRing<Outgoing, 65536> ring_;
  std::atomic<bool> stop_{false};
  // The sender's own, read after it has ended.
  std::deque<Outgoing> notes_waiting_;
  lo_bundle bundle_ = nullptr;
  int in_bundle_ = 0;
  uint64_t notes_ = 0, points_ = 0, failed_ = 0, dropped_ = 0;
  std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace

std::unique_ptr<OscOut> MakeOscOut(const OscEndpoint& where, std::string* error) {
  const std::string port = std::to_string(where.port);
  lo_address target = lo_address_new(where.host.c_str(), port.c_str());
  if (!target) {
    *error = "cannot send to " + where.host + ":" + port;
    return nullptr;
  }
  return std::make_unique<UdpOscOut>(target, where.host + ":" + port);
}

}  // namespace qel::io
