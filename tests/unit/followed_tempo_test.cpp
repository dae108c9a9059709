// What the music takes from a followed clock and the lines said about it.
#include "backends/common/followed_tempo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::io {
namespace {

// Checks the numbers and texts derived from a followed clock's tempo. Each row feeds one
// FollowedTempo through MusicTempo, then through TempoMusicString and FollowingText, so the tempo
// played and the tempo announced are checked against the same input. The limiting is part of the
// input, not computed here.
struct FollowedRow {
  FollowedTempo tempo;
  int music_tempo;
  std::string music;
  std::string said;
};

TEST(FollowedTempo, MusicTempoAndWhatIsSaid) {
  // Fractions round to the nearest whole beat: 149.6 gives 150 and 149.4 gives 149. At 250.4 the
  // flag is clear and the plain text is expected, while the flagged rows name both the leader's
  // rounded tempo, such as 3 for 3.2, and the limit.
  const std::vector<FollowedRow> rows = {
      {{150, 150, false}, 150, "T =150", "following MIDI clock at 150 beats a minute"},
      {{149.6, 149.6, false}, 150, "T =150", "following MIDI clock at 150 beats a minute"},
      {{149.4, 149.4, false}, 149, "T =149", "following MIDI clock at 149 beats a minute"},
      {{250.4, 250, false}, 250, "T =250", "following MIDI clock at 250 beats a minute"},
      {{1000, 250, true},
       250,
       "T =250",
       "MIDI clock at 1000 beats a minute: following at 250, the fastest"},
      {{3.2, 40, true},
       40,
       "T =40",
       "MIDI clock at 3 beats a minute: following at 40, the slowest"},
      {{99999, 250, true},
       250,
       "T =250",
       "MIDI clock at 99999 beats a minute: following at 250, the fastest"},
  };
  for (const FollowedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "leader at " << row.tempo.leader_bpm);
    EXPECT_EQ(MusicTempo(row.tempo), row.music_tempo);
    EXPECT_EQ(TempoMusicString(MusicTempo(row.tempo)), row.music);
    EXPECT_EQ(FollowingText("MIDI clock", row.tempo), row.said);
  }
  EXPECT_EQ(StoppedText("MIDI clock", 150), "MIDI clock stopped: keeping 150 beats a minute");
}

}  // namespace
}  // namespace qel::io
