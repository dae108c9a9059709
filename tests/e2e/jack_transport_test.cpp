// Following the JACK transport: a timebase master of the tests' own on a JACK server of the test's
// own (the dummy driver), its transport started, moved, stopped and given other tempos, and the
// server stopped under the leader; a server that is not there is refused.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/common/wall_clock.h"
#include "backends/live_midi/live_midi.h"
#include "tests/support/child_process.h"
#include "tests/support/jack_session.h"

namespace qel::test {
namespace {

using io::FollowNews;
using io::Leader;
using io::SteadyNowNs;

constexpr int kPeriod_frames = 256;
constexpr int kBeat = Leader::kPulsesABeat, kSixteenth = kBeat / 4;
constexpr double kGridTolerance_ms = 1;
constexpr double kDeadline_s = 20;
constexpr char kMaster[] = "qel-transport-master";

// The transport as a client of the test's own reads it: the frame and when it held, on the steady
// clock (JACK's own may be another: CLOCK_MONOTONIC_RAW for Debian's jackd).
struct TransportFrame {
  int64_t frame;
  int64_t at_ns;
  double rate_hz;
};

class TransportReader {
 public:
  TransportReader() = default;
  ~TransportReader() {
    if (client_) jack_client_close(client_);
  }
  TransportReader(const TransportReader&) = delete;
  TransportReader& operator=(const TransportReader&) = delete;
  bool Join() {
    client_ = jack_client_open("qel-transport-reader", JackNoStartServer, nullptr);
    return client_ != nullptr;
  }
  TransportFrame Read() const {
    jack_position_t pos{};
    jack_transport_query(client_, &pos);
    const int64_t jack_to_steady_ns = SteadyNowNs() - int64_t(jack_get_time()) * 1000;
    return {int64_t{pos.frame}, int64_t(pos.usecs) * 1000 + jack_to_steady_ns,
            double(pos.frame_rate)};
  }

 private:
  jack_client_t* client_ = nullptr;
};

// When the master's song, frame * bpm / 60 / rate beats in, next reaches a multiple of grid_pulses
// at or after time_ns.
int64_t MastersGridNs(const TransportFrame& at, double bpm, int64_t time_ns, int grid_pulses) {
  const double pulses_a_frame = bpm * kBeat / (60.0 * at.rate_hz);
  const double frame = double(at.frame) + double(time_ns - at.at_ns) * at.rate_hz / 1e9;
  const double grid_pulse = std::ceil(frame * pulses_a_frame / grid_pulses) * grid_pulses;
  return at.at_ns +
         std::llround((grid_pulse / pulses_a_frame - double(at.frame)) / at.rate_hz * 1e9);
}

class JackTransportTest : public JackServerTest {
 protected:
  JackTransportTest() : JackServerTest(kPeriod_frames) {}
  void SetUp() override {
    JackServerTest::SetUp();
    if (!Started()) return;
    std::string error;
    leader_ = io::MakeJackTransportLeader(&error);
    ASSERT_TRUE(leader_) << error;
    ASSERT_TRUE(reader_.Join());
  }

  // Asks the leader for its news until done() or the deadline; what it said is kept for Said().
  bool NewsUntil(const std::function<bool(const Leader&)>& done) {
    return PollUntil(
        [&] {
          Listen();
          return done(*leader_);
        },
        kDeadline_s);
  }
  void Listen() {
    const FollowNews news = leader_->TakeNews(SteadyNowNs());
    if (news != FollowNews::kNone) said_.push_back(news);
  }
  // What the leader said since the last call.
  std::vector<FollowNews> Said() { return std::exchange(said_, {}); }

  // The leader's next beat and sixteenth fall where the master's frame and tempo put them. The
  // leader and the test read the transport between the same two of the server's cycles (the same
  // frame before and after); a cycle in between, or a grid time so near the asked one that the
  // two round it to neighbouring beats, and they read again.
  void ExpectOnTheMastersGrid(double bpm) {
    for (const int grid : {kBeat, kSixteenth}) {
      SCOPED_TRACE(testing::Message() << "grid " << grid << " at " << bpm);
      std::optional<double> off_ms;
      const bool met = PollUntil(
          [&] {
            const TransportFrame before = reader_.Read();
            Listen();
            const int64_t asked_ns = SteadyNowNs();
            const std::optional<int64_t> grid_ns = leader_->NextGridNs(asked_ns, grid);
            const TransportFrame after = reader_.Read();
            if (!grid_ns || before.frame != after.frame) return false;
            EXPECT_GE(*grid_ns, asked_ns);
            off_ms = double(*grid_ns - MastersGridNs(after, bpm, asked_ns, grid)) / 1e6;
            return std::fabs(*off_ms) <= kGridTolerance_ms;
          },
          kDeadline_s);
      EXPECT_TRUE(met) << (off_ms ? "the leader's grid is " + std::to_string(*off_ms) +
                                        " ms from the master's"
                                  : std::string("no grid"));
    }
  }

  TransportMaster master_;
  TransportReader reader_;
  std::unique_ptr<Leader> leader_;
  std::vector<FollowNews> said_;
};

const auto kRolling = [](const Leader& leader) { return leader.Rolling(); };
const auto kStanding = [](const Leader& leader) { return !leader.Rolling(); };
const auto kTempoKnown = [](const Leader& leader) { return leader.Tempo().has_value(); };
std::function<bool(const Leader&)> TempoNear(double bpm) {
  return [bpm](const Leader& leader) {
    return leader.Tempo() && std::fabs(leader.Tempo()->leader_bpm - bpm) <= 0.01;
  };
}

TEST_F(JackTransportTest, TheMastersTempoAndTransportAreFollowedAndSaidOnce) {
  EXPECT_EQ(leader_->name(), "JACK transport");
  std::string error;
  EXPECT_TRUE(io::MakeJackTransportLeader(&error)) << "a second one: " << error;
  // Frames only while there is no timebase master: no tempo, nothing said.
  Listen();
  EXPECT_FALSE(leader_->Tempo());
  EXPECT_FALSE(leader_->Rolling());
  EXPECT_FALSE(leader_->NextGridNs(SteadyNowNs(), kBeat));

  // A master gives its tempo as it takes over, the transport still standing.
  ASSERT_TRUE(master_.Start(kMaster, 120)) << master_.Complaints();
  ASSERT_TRUE(NewsUntil(kTempoKnown));
  EXPECT_EQ(Said(), std::vector{FollowNews::kFollowing});
  EXPECT_NEAR(leader_->Tempo()->bpm, 120, 0.01);
  EXPECT_FALSE(leader_->Tempo()->clamped);
  EXPECT_FALSE(leader_->Rolling());
  EXPECT_FALSE(leader_->NextGridNs(SteadyNowNs(), kBeat)) << "a grid while standing";

  ASSERT_TRUE(master_.Send("start"));
  ASSERT_TRUE(NewsUntil(kRolling));
  EXPECT_NEAR(leader_->Tempo()->bpm, 120, 0.01);
  EXPECT_TRUE(leader_->NextGridNs(SteadyNowNs(), kBeat));

  // Another tempo within the program's range is followed without a word.
  ASSERT_TRUE(master_.Send("tempo 150"));
  ASSERT_TRUE(NewsUntil(TempoNear(150)));
  EXPECT_NEAR(leader_->Tempo()->bpm, 150, 0.01);
  EXPECT_EQ(Said(), std::vector<FollowNews>{});

  // Out of the range the tempo is bounded and said so; back in, said again.
  ASSERT_TRUE(master_.Send("tempo 300"));
  ASSERT_TRUE(NewsUntil(TempoNear(300)));
  EXPECT_EQ(Said(), std::vector{FollowNews::kFollowing});
  EXPECT_TRUE(leader_->Tempo()->clamped);
  EXPECT_NEAR(leader_->Tempo()->bpm, 250, 0.01);
  ASSERT_TRUE(master_.Send("tempo 150"));
  ASSERT_TRUE(NewsUntil(TempoNear(150)));
  EXPECT_EQ(Said(), std::vector{FollowNews::kFollowing});
  EXPECT_FALSE(leader_->Tempo()->clamped);

  ASSERT_TRUE(master_.Send("stop"));
  ASSERT_TRUE(NewsUntil(kStanding));
  EXPECT_FALSE(leader_->NextGridNs(SteadyNowNs(), kBeat)) << "a grid once stopped";
  EXPECT_TRUE(leader_->Tempo()) << "the master's tempo stands with its transport";

  // The master gone, the transport rolls on (after a cycle of starting: the master's letting go
  // moves it) at no tempo: no grid, and said once.
  ASSERT_TRUE(master_.Send("start"));
  ASSERT_TRUE(NewsUntil(kRolling));
  master_.Quit();
  ASSERT_TRUE(NewsUntil([](const Leader& leader) { return leader.Rolling() && !leader.Tempo(); }));
  for (int i = 0; i < 3; ++i) Listen();
  EXPECT_EQ(Said(), std::vector{FollowNews::kStopped});
  EXPECT_FALSE(leader_->NextGridNs(SteadyNowNs(), kBeat));
}

TEST_F(JackTransportTest, TheBeatsFallWhereTheMastersFrameAndTempoPutThem) {
  ASSERT_TRUE(master_.Start(kMaster, 120)) << master_.Complaints();
  ASSERT_TRUE(master_.Send("start"));
  ASSERT_TRUE(NewsUntil(kRolling));
  ExpectOnTheMastersGrid(120);

  ASSERT_TRUE(master_.Send("tempo 150"));
  ASSERT_TRUE(NewsUntil(TempoNear(150)));
  ExpectOnTheMastersGrid(150);

  // Moved while rolling, to half a beat past the 250th: the beats follow the new frame.
  constexpr int64_t kBeat_frames = JackServer::kRate_hz * 60 / 150;
  constexpr int64_t kMovedTo = 250 * kBeat_frames + kBeat_frames / 2;
  ASSERT_TRUE(master_.Send("locate " + std::to_string(kMovedTo)));
  ASSERT_TRUE(NewsUntil(
      [&](const Leader& leader) { return leader.Rolling() && reader_.Read().frame >= kMovedTo; }));
  ExpectOnTheMastersGrid(150);
  EXPECT_EQ(master_.Complaints(), "");
}

TEST_F(JackTransportTest, AServerThatGoesAwayIsSaidOnceAndLeavesNoTempo) {
  ASSERT_TRUE(master_.Start(kMaster, 120)) << master_.Complaints();
  ASSERT_TRUE(master_.Send("start"));
  ASSERT_TRUE(NewsUntil([](const Leader& leader) { return leader.Rolling() && leader.Tempo(); }));
  EXPECT_EQ(Said(), std::vector{FollowNews::kFollowing});

  server_.Stop();
  ASSERT_TRUE(NewsUntil([this](const Leader&) { return !said_.empty(); }));
  for (int i = 0; i < 3; ++i) Listen();
  EXPECT_EQ(Said(), std::vector{FollowNews::kStopped});
  EXPECT_FALSE(leader_->Tempo());
  EXPECT_FALSE(leader_->Rolling());
  EXPECT_FALSE(leader_->NextGridNs(SteadyNowNs(), kBeat));
}

TEST(JackTransportJoining, NoServerToJoinIsRefusedWithWhy) {
  const char* const was = ::getenv("JACK_DEFAULT_SERVER");
  const std::optional<std::string> kept = was ? std::optional<std::string>(was) : std::nullopt;
  const std::string none = "qel-test-none-" + std::to_string(::getpid());
  ::setenv("JACK_DEFAULT_SERVER", none.c_str(), 1);
  std::string error;
  const std::unique_ptr<Leader> leader = io::MakeJackTransportLeader(&error);
  if (kept)
    ::setenv("JACK_DEFAULT_SERVER", kept->c_str(), 1);
  else
    ::unsetenv("JACK_DEFAULT_SERVER");
  EXPECT_FALSE(leader);
  EXPECT_EQ(error, "no JACK server runs");
}

}  // namespace
}  // namespace qel::test
