// Every generator's caption for a fixed draw of its parameters, exactly as stored in Caption, and
// the generator table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "generators/chaotic_icon.h"
#include "generators/chebyshchev.h"
#include "generators/duffing.h"
#include "generators/generators.h"
#include "generators/hopalong.h"
#include "generators/ikeda.h"
#include "generators/ivanov.h"
#include "generators/julia.h"
#include "generators/kam_torus.h"
#include "generators/mira.h"
#include "generators/seahorse.h"
#include "tests/unit/generators_test_fixture.h"

namespace qel {
namespace {

using test::FixedDraws;
using test::GeneratorRun;

// Draws the parameters from the uniform numbers given, then runs the drawing from there.
using Runner = std::function<void(Program&, float Range, const Uniform& draws)>;

// The draws are listed in the order the generator takes them, and the expected text is written
// without the trailing blanks of the stored caption.
struct CaptionCase {
  const char* name;
  Runner run;
  float range;
  std::vector<float> draws;
  std::string expected;
};

// The lambdas give every generator the same signature, although each has its own parameter type.
// Parameters come from the fixed draws, so the caption depends on nothing random.
std::vector<CaptionCase> Cases() {
  const Runner mira = [](Program& p, float r, const Uniform& u) {
    RunMira(p, r, DrawMiraParams(u));
  };
  const Runner kam = [](Program& p, float r, const Uniform& u) {
    RunKamTorus(p, r, DrawKamParams(u));
  };
  // The caption shows a as six times the draw less three: .75 gives 1.5 and .1 gives -2.4. The
  // other two values match the sine and cosine of a, so one draw fixes all three.
  const Runner hopalong = [](Program& p, float r, const Uniform& u) {
    RunHopalong(p, r, DrawHopalongParams(u));
  };
  const Runner seahorse = [](Program& p, float r, const Uniform& u) {
    RunSeahorse(p, r, DrawSeahorseParams(u));
  };
  // This generator differs from the rest: its setup needs the range, because the start points are
  // spread over it, and the run takes the program's own source of random numbers besides the fixed
  // setup. With range 2, a draw of .25 gives 4 * .25 - 2 = -1, the second coordinate in the first
  // Chebyshchev case.
  const Runner chebyshchev = [](Program& p, float r, const Uniform& u) {
    RunChebyshchev(p, ProgramUniform(p), DrawChebyshchevSetup(u, r));
  };
  const Runner ikeda = [](Program& p, float r, const Uniform& u) {
    RunIkeda(p, r, DrawIkedaParams(u));
  };
  // Both coordinates are twice the draw less one, so .75 and .125 give .5 and -.75.
  const Runner julia = [](Program& p, float r, const Uniform& u) {
    RunJulia(p, r, DrawJuliaParams(u));
  };
  const Runner ivanov = [](Program& p, float r, const Uniform& u) {
    RunIvanov(p, r, DrawIvanovParams(u));
  };
  const Runner icon = [](Program& p, float r, const Uniform& u) {
    RunChaoticIcon(p, r, DrawIconParams(u));
  };
  const Runner duffing = [](Program& p, float r, const Uniform& u) {
    RunDuffing(p, r, DrawDuffingParams(u));
  };
  // 28 start-point draws for a swarm of 14, whose caption runs past 255 characters.
  const std::vector<float> swarm = {0.75f,
                                    0.3f,
                                    0.5f,  // degree 8 (8.5 to even), h, N% 14 (13.5 to even)
                                    0.03709999844431877f,
                                    0.07419999688863754f,
                                    0.11129999905824661f,
                                    0.14839999377727509f,
                                    0.18549999594688416f,
                                    0.22259999811649323f,
                                    0.2597000002861023f,
                                    0.29679998755455017f,
                                    0.33390000462532043f,
                                    0.3709999918937683f,
                                    0.4081000089645386f,
                                    0.44519999623298645f,
                                    0.4823000133037567f,
                                    0.5194000005722046f,
                                    0.5565000176429749f,
                                    0.5935999751091003f,
                                    0.6306999921798706f,
                                    0.6678000092506409f,
                                    0.7049000263214111f,
                                    0.7419999837875366f,
                                    0.7791000008583069f,
                                    0.8162000179290771f,
                                    0.8532999753952026f,
                                    0.8903999924659729f,
                                    0.9275000095367432f,
                                    0.9646000266075134f,
                                    0.0017000000225380063f,
                                    0.03880000114440918f};
  // The texts are compared to the last blank, so the number format is part of the test. A number
  // has a place for its sign, blank when positive, hence "yc =-.75" but "yc = .2". There is no
  // zero before the point, at most seven digits are shown, and very small values take an exponent,
  // as in "-6.194995E-02". Endings such as 8.400001 and -.6999999 are single-precision results and
  // must not be tidied; arithmetic in double precision would change them.
  return {
      {"Mira", mira, 22, {0.25f, 0.5f}, "Mira fractal; a = .25; b = 1; c = 1.5; x0= 0; y0= 12"},
      {"KAM Torus", kam, 1, {0.37f, 0.81f}, "KAM Torus fractal; a = 38; F = 1.062"},
      {"Hopalong",
       hopalong,
       5,
       {0.75f},
       "Hopalong fractal; a = 1.5; b = .997495; c = .0707372; x0= 0; y0= 0"},
      {"Hopalong negative",
       hopalong,
       5,
       {0.1f},
       "Hopalong fractal; a =-2.4; b =-.6754631; c =-.7373938; x0= 0; y0= 0"},
      {"Seahorse", seahorse, 6, {0.3f, 0.5f}, "Seahorse fractal; Lambda = .5; ee = .1"},
      {"Chebyshchev",
       chebyshchev,
       2,
       {0.25f, 0.5f, 0.02f, 0.5f, 0.25f},
       " Chebyshchev fractal; degree = 4; h = .1; N% = 1; limit = 2; xx(j),yy(j) = 0,-1;"},
      {"Chebyshchev cut at 255", chebyshchev, 1.75f, swarm,
       " Chebyshchev fractal; degree = 8; h = .06; N% = 14; limit = 1.75; xx(j),yy(j) "
       "=-1.62015,-1.4903;-1.36045,-1.2306;-1.10075,-.9709;-.84105,-.7112001;-.58135,-.4515;"
       "-.32165,-.1918;-6.194995E-02, .0679; .1977501, .3275999; .45745, .5873001; .7171501, "
       ".8469999"},
      {"Ikeda",
       ikeda,
       3,
       {0.5f, 0.5f, 0.5f},
       "Ikeda attractor; c1 = .5; c2 = .95; c3 = 14; x0= .1; y0= .1"},
      {"Ikeda 7 digits",
       ikeda,
       3,
       {0.123f, 0.7f, 0.3f},
       "Ikeda attractor; c1 = .123; c2 = .97; c3 = 8.400001; x0= .1; y0= .1"},
      {"Julia", julia, 2, {0.75f, 0.125f}, "Julia fractal; xc = .5; yc =-.75"},
      {"Julia rounded", julia, 2, {0.3f, 0.6f}, "Julia fractal; xc =-.4; yc = .2"},
      {"Ivanov",
       ivanov,
       20,
       {0.5f, 0.25f, 0.125f, 0.5f},
       "Ivanov fractal; us0 = 8; vs0 = 3; rkh = .125; rq = 9"},
      {"Ivanov rounded",
       ivanov,
       20,
       {0.3f, 0.7f, 0.9f, 0.1f},
       "Ivanov fractal; us0 = 6.4; vs0 = 4.8; rkh = .9; rq = 5.4"},
      {"Icon",
       icon,
       1,
       {0.37f, 0.5f, 0.25f},
       "Chaotic Icon; n = 3; gamma = 1.15; omega =-.25; x0= .01; y0= .003"},
      {"Duffing",
       duffing,
       10,
       {0.5f, 0.25f, 0.75f, 0.125f, 0.5f, 0.625f},
       "Duffing attractor; a = .5; b = .25; c = .25; x0= 1.75; y0=-2.625; z0= 0"},
      {"Duffing rounded",
       duffing,
       10,
       {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.9f},
       "Duffing attractor; a = .1; b = .2; c = .8; x0=-1.4; y0=-.6999999; z0= .7000002"},
  };
}

// Runs each generator far enough to store its caption, then reads the caption from the program's
// state, so the whole way from draw to stored field is covered, not just the formatting.
TEST(GeneratorCaptions, StoredCaptionForAFixedDraw) {
  for (const CaptionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    GeneratorRun run("Space", c.range);  // the drawing stops after its first pass
    c.run(run.p(), run.Range(), FixedDraws(c.draws));
    // Cutting and then filling with blanks gives exactly 255 characters, the same shape as the
    // field; a shorter text passes the cut unchanged.
    std::string padded = c.expected.substr(0, 255);
    padded.resize(255, ' ');
    EXPECT_EQ(run.p().state.Caption.view(), padded);
  }
}

// Builds the caption directly from the same draws, without a drawing or a field, to show that the
// formatter itself does not shorten the text: the cut belongs to storing it.
TEST(GeneratorCaptions, SwarmCaptionRunsPastTheField) {
  // The pairs follow the head directly and the whole text is longer than the field holds.
  const std::vector<CaptionCase> cases = Cases();
  // The case is looked up by its name, so renaming it in the table means renaming it here.
  const auto found = std::find_if(cases.begin(), cases.end(), [](const CaptionCase& c) {
    // The view compares the characters; comparing the two pointers would depend on where the
    // literals are stored.
    return std::string_view(c.name) == "Chebyshchev cut at 255";
  });
  // Stops the test before the iterator is dereferenced if no case has that name.
  ASSERT_NE(found, cases.end());
  const CaptionCase& swarm = *found;
  const std::string caption =
      ChebyshchevCaption(DrawChebyshchevSetup(FixedDraws(swarm.draws), swarm.range)).str();
  // The full text has 323 characters, so storing it drops the last 68.
  EXPECT_EQ(caption.size(), 323u);
  EXPECT_EQ(caption.substr(0, 255), swarm.expected);
  // The last pair, 17 characters with its semicolon, comes from the last two draws: 3.5 * .0017 -
  // 1.75 = -1.74405 and 3.5 * .0388 - 1.75 = -1.6142. Finding it proves that all 14 points were
  // written, beyond the part the field keeps.
  EXPECT_EQ(caption.substr(caption.size() - 17), "-1.74405,-1.6142;");
}

}  // namespace
}  // namespace qel
