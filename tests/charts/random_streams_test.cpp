// The chart's random streams against outside references: the reference
// MT19937 of the standard library, the generators' published recurrences
// computed here in a few lines, and the tables' published rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "charts/sensor/mcg16807.h"
#include "charts/sensor/normal_tables.h"
#include "charts/sensor/random_streams.h"
#include "charts/sensor/shr3cong.h"
#include "charts/sensor/twister.h"
#include "host/mex/matlab_error.h"
#include "tests/support/command_call.h"

namespace {

using testing_support::stop_text;

using sensor::RandomStreams;

// The six persistent variables over local arrays, all empty.
struct Variables {
  // Elements 0 to 623 of twister hold the state words and element 624 the position, the number of
  // them already used. A false flag marks its variable as not yet set, whatever zero it holds, and
  // a draw that needs it fills it in.
  uint32_t method = 0, mcg = 0, shr3[2] = {}, twister[625] = {}, normal_method = 0, normal_state[2] = {};
  bool method_set = false, mcg_set = false, shr3_set = false, twister_set = false, normal_method_set = false,
       normal_state_set = false;

  // The result points into this object, so a draw leaves its changes here and the next call hands
  // them on. The Variables must outlive the result.
  RandomStreams streams() {
    return {&method, &method_set, &mcg, &mcg_set, shr3, &shr3_set, twister, &twister_set,
            &normal_method, &normal_method_set, normal_state, &normal_state_set};
  }
  // Sets no generator state, so the first draw still seeds the chosen generator.
  void select(uint32_t m) {
    method = m;
    method_set = true;
  }
  // Gives randn a method and state of its own, apart from the generator that rand uses. Method 4
  // takes word1 as its mcg16807 state; the shr3cong pair takes both words.
  void select_normal(uint32_t m, uint32_t word1, uint32_t word2) {
    normal_method = m;
    normal_state[0] = word1;
    normal_state[1] = word2;
    normal_method_set = normal_state_set = true;
  }
};

// A step without a block: enough for the draws, whose checks need only the numbers.
struct TestStep {
  int32_t event = -1;
  chart::Step step{nullptr, sf_numbers{0, 0, 0}, 0, &event};
};

// Published recurrences, computed independently of the chart's code.
uint32_t park_miller(uint32_t s) { return static_cast<uint32_t>(uint64_t{s} * 16807u % 2147483647u); }

// Products and sums wrap modulo 2^32. From c = 0, z = 1 the first call makes c 1234567 and z 8193,
// which the shift by 17 leaves alone and the shift by 5 turns into 270369, so it returns 1504936.
struct Shr3Pair {
  uint32_t c, z;
  uint32_t next() {
    c = c * 69069u + 1234567u;
    z ^= z << 13;
    z ^= z >> 17;
    z ^= z << 5;
    return c + z;
  }
};

// (w1 >> 5, w2 >> 6) as a 53-bit fraction.
double fraction53(uint32_t w1, uint32_t w2) {
  // The upper 27 bits of w1 and the upper 26 of w2 make a 53-bit integer, which a double holds
  // exactly. With w1 = 0x80000000 and w2 = 0 it is 2^52, giving 0.5; the largest result is 1 -
  // 2^-53.
  return std::ldexp(static_cast<double>((uint64_t{w1 >> 5} << 26) | (w2 >> 6)), -53);
}

// Googletest builds a new fixture for each test, so v starts empty and no test sees another's
// draws.
class RandomStreamsTest : public ::testing::Test {
 protected:
  TestStep t;
  const chart::Step& s = t.step;
  Variables v;
};

TEST_F(RandomStreamsTest, TwisterWordsAreTheReferenceMt19937Words) {
  const uint32_t seeds[] = {5489u, 0u, 1u, 19650218u, 4294967295u};
  for (uint32_t seed : seeds) {
    SCOPED_TRACE(seed);
    sensor::twister_seed(s, v.twister, seed);
    // Position 624 means that all words are used, so the first draw regenerates the state.
    EXPECT_EQ(v.twister[624], 624u);
    std::mt19937 reference(seed);
    // 3000 words cross five regenerations, before words 1, 625, 1249, 1873 and 2497. The assertion
    // stops at the first difference, since later words would tell nothing new.
    for (int k = 0; k < 3000; ++k) ASSERT_EQ(sensor::twister_word(s, v.twister), reference()) << "word " << k;
  }
}

TEST_F(RandomStreamsTest, TenThousandthWordOfSeed5489) {
  sensor::twister_seed(s, v.twister, 5489u);
  uint32_t w = 0;
  for (int k = 0; k < 10000; ++k) w = sensor::twister_word(s, v.twister);
  // The C++ standard requires this value of std::mt19937, so the check does not lean on the
  // library's own generator.
  EXPECT_EQ(w, 4123659995u);
}

TEST_F(RandomStreamsTest, PositionBeyondTheStateRegeneratesFirst) {
  sensor::twister_seed(s, v.twister, 5489u);
  v.twister[624] = 1000u;
  std::mt19937 reference(5489u);
  EXPECT_EQ(sensor::twister_word(s, v.twister), reference());
  EXPECT_EQ(v.twister[624], 1u);
}

TEST_F(RandomStreamsTest, PositionThatWrapsToZeroStopsAsOutOfBounds) {
  sensor::twister_seed(s, v.twister, 5489u);
  // One more than this is 0 in uint32_t, which does not look like a position past the end, so no
  // regeneration comes first.
  v.twister[624] = 4294967295u;
  EXPECT_EQ(stop_text([&] { sensor::twister_word(s, v.twister); }), "Simulation stopped due to out of bounds error.");
}

TEST_F(RandomStreamsTest, FirstRandIsGenrandOfTheFirstTwoReferenceWords) {
  double r = sensor::rand(s, v.streams());
  std::mt19937 reference(5489u);
  // Declarators are initialised from left to right, so w1 is surely the earlier word.
  uint32_t w1 = reference(), w2 = reference();
  EXPECT_EQ(r, fraction53(w1, w2));
  EXPECT_GT(r, 0.0);
  EXPECT_LT(r, 1.0);
  // A whole number after scaling by 2^53 shows that the draw has no bits finer than 53 places.
  EXPECT_EQ(std::ldexp(r, 53), std::floor(std::ldexp(r, 53)));
  EXPECT_TRUE(v.method_set);
  EXPECT_EQ(v.method, 7u);
  EXPECT_TRUE(v.twister_set);
  EXPECT_FALSE(v.normal_method_set);
}

TEST_F(RandomStreamsTest, UniformDrawsFollowTheReferenceWordsInPairs) {
  std::mt19937 reference(5489u);
  for (int k = 0; k < 2000; ++k) {
    uint32_t w1 = reference(), w2 = reference();
    ASSERT_EQ(sensor::rand(s, v.streams()), fraction53(w1, w2)) << "draw " << k;
  }
}

TEST_F(RandomStreamsTest, FirstRandnIsTheZigguratOfTheFirstReferenceWords) {
  double n = sensor::randn(s, v.streams());
  EXPECT_TRUE(v.normal_method_set);
  EXPECT_TRUE(v.normal_state_set);
  // Normal method 0 makes randn draw from the generator selected for rand, here the twister by
  // default. Its own two words are still filled in, though this draw does not use them.
  EXPECT_EQ(v.normal_method, 0u);
  EXPECT_EQ(v.normal_state[0], 362436069u);
  EXPECT_EQ(v.normal_state[1], 521288629u);

  std::mt19937 reference(5489u);
  uint32_t w1 = reference(), w2 = reference();
  const sensor::ZigguratTables& z = sensor::ziggurat_tables();
  // The top 8 bits of w2 choose one of 256 layers, so i runs from 1 to 256 and z.E[i] stays within
  // the 257 edges.
  uint32_t i = (w2 >> 24) + 1;
  // 29 bits of w1 above the low 24 bits of w2 make a 53-bit integer, scaled to [0, 2) and shifted
  // to [-1, 1). With w1 = 0x80000000 and w2 = 0 it is 2^52, so u is 0.
  double u = std::ldexp(static_cast<double>((uint64_t{w1 >> 3} << 24) | (w2 & 0xFFFFFFu)), -52) - 1.0;
  double x = u * z.E[i];  // E(i+1), 0-based
  // The comparison below holds just for a draw accepted at once; outside the rectangle randn would
  // need further steps.
  ASSERT_GE(z.E[i - 1], std::fabs(x)) << "the first draw falls inside its layer's rectangle";
  EXPECT_EQ(n, x);
}

TEST_F(RandomStreamsTest, RandnAfterRandContinuesFromTheThirdWord) {
  Variables fresh;
  double first = sensor::randn(s, fresh.streams());
  sensor::rand(s, v.streams());
  double after_rand = sensor::randn(s, v.streams());
  EXPECT_NE(first, after_rand);

  Variables skipped;
  // The flag can stay false because the twister functions are called on the array directly,
  // without the selection that reads flags.
  sensor::twister_seed(s, skipped.twister, 5489u);
  sensor::twister_word(s, skipped.twister);
  sensor::twister_word(s, skipped.twister);
  EXPECT_EQ(after_rand, sensor::mtziggurat(s, skipped.twister));
}

TEST_F(RandomStreamsTest, Mcg16807SelectorSeedsAndAdvancesBySchrage) {
  v.select(4);
  double r = sensor::rand(s, v.streams());
  // One step from the seed: the first draw advances the state before it scales it.
  uint32_t expected = park_miller(1144108930u);
  EXPECT_TRUE(v.mcg_set);
  EXPECT_EQ(v.mcg, expected);
  EXPECT_EQ(r, expected * 4.656612875245797e-10);
  // Dividing by the modulus may round differently from multiplying by the printed factor, so this
  // check allows four units in the last place where the one above is exact.
  EXPECT_DOUBLE_EQ(r, expected / 2147483647.0);
  EXPECT_FALSE(v.twister_set);
  for (int k = 0; k < 100; ++k) {
    expected = park_miller(expected);
    EXPECT_EQ(sensor::rand(s, v.streams()), expected * 4.656612875245797e-10);
  }
}

TEST_F(RandomStreamsTest, SchrageIsTheModularProductOverTheWholeRange) {
  // The states around 127773, the quotient of 2147483647 by 16807, are where the product first
  // passes the modulus: 127773 gives 2147480811 unreduced, while 127774 gives 2147497618, reduced
  // to 13971.
  const uint32_t states[] = {1u, 2u, 127772u, 127773u, 127774u, 16807u, 1144108930u, 2147483645u, 2147483646u};
  for (uint32_t state : states) EXPECT_EQ(sensor::mcg16807_next(state), park_miller(state)) << state;
}

TEST_F(RandomStreamsTest, Shr3congSelectorSeedsAndAdvancesThePair) {
  v.select(5);
  double r = sensor::rand(s, v.streams());
  Shr3Pair expected{362436069u, 521288629u};
  uint32_t w = expected.next();
  EXPECT_TRUE(v.shr3_set);
  EXPECT_EQ(v.shr3[0], expected.c);
  EXPECT_EQ(v.shr3[1], expected.z);
  EXPECT_EQ(r, w * 2.328306436538696e-10);
  EXPECT_DOUBLE_EQ(r, std::ldexp(static_cast<double>(w), -32));
  EXPECT_FALSE(v.twister_set);
}

TEST_F(RandomStreamsTest, Shr3congNormalFirstDrawIsTheStripValue) {
  v.select_normal(7, 362436069u, 521288629u);
  double n = sensor::randn(s, v.streams());
  Shr3Pair pair{362436069u, 521288629u};
  uint32_t w = pair.next();
  // The low 6 bits choose the strip, so j runs from 1 to 64. For w = 0xC0000000 j is 1, and the
  // same word read as signed gives -0.5 times the edge at index 1.
  uint32_t j = (w & 63u) + 1;
  double r = std::ldexp(static_cast<double>(static_cast<int32_t>(w)), -31) * sensor::kStripEdges[j];
  ASSERT_GE(sensor::kStripEdges[j - 1], std::fabs(r)) << "the first draw falls inside its strip";
  EXPECT_EQ(n, r);
  EXPECT_EQ(v.normal_state[0], pair.c);
  EXPECT_EQ(v.normal_state[1], pair.z);
}

TEST_F(RandomStreamsTest, OtherSelectorValuesBehaveAsTheTwister) {
  Variables reference;
  double r = sensor::rand(s, reference.streams());
  double n = sensor::randn(s, reference.streams());
  for (uint32_t m : {0u, 1u, 6u, 7u, 4294967295u}) {
    Variables selected;
    selected.select(m);
    EXPECT_EQ(sensor::rand(s, selected.streams()), r) << m;
    EXPECT_EQ(sensor::randn(s, selected.streams()), n) << m;
  }
}

TEST_F(RandomStreamsTest, AllZeroTwisterStopsWithTheInvalidStateIdentifier) {
  v.twister_set = true;  // 625 zero words, restored with the flag set
  EXPECT_NE(stop_text([&] { sensor::rand(s, v.streams()); }).find("Coder:MATLAB:rand_invalidTwisterState"),
            std::string::npos);
  // Separate variables keep randn's check independent of what the stopped rand did to v.
  Variables zeros;
  zeros.twister_set = true;
  EXPECT_NE(stop_text([&] { sensor::randn(s, zeros.streams()); }).find("Coder:MATLAB:rand_invalidTwisterState"),
            std::string::npos);
}

TEST_F(RandomStreamsTest, ZeroDrawOfAValidStateDrawsAgain) {
  sensor::twister_seed(s, v.twister, 5489u);
  // Regenerating now keeps the words zeroed below; at position 624 the draw would regenerate and
  // overwrite them.
  sensor::twister_regenerate(s, v.twister);
  v.twister[624] = 10;
  v.twister[10] = v.twister[11] = 0;  // words 11 and 12 temper to 0
  uint32_t copy[625];
  std::copy(std::begin(v.twister), std::end(v.twister), copy);
  copy[624] = 12;
  // Two zero words make a fraction of 0, which is drawn again from words 13 and 14, just where the
  // copy starts. The calls work on separate arrays, so their order does not matter.
  EXPECT_EQ(sensor::genrandu(s, v.twister), sensor::genrandu(s, copy));
  EXPECT_EQ(v.twister[624], 14u);
}

TEST_F(RandomStreamsTest, StateValidity) {
  struct Case {
    uint32_t position;
    int nonzero_word;  // 1-based, 0 for none
    bool valid;
  };
  // A valid state needs a position from 1 to 624 and at least one nonzero word; the invalid cases
  // break one of the two at a time.
  const Case cases[] = {{1, 0, false}, {624, 0, false}, {0, 5, false}, {625, 5, false},
                        {1, 1, true},  {624, 624, true}, {300, 17, true}};
  for (const Case& c : cases) {
    uint32_t state[625] = {};
    state[624] = c.position;
    if (c.nonzero_word) state[c.nonzero_word - 1] = 1;
    EXPECT_EQ(sensor::is_valid_state(s, state), c.valid) << c.position << " " << c.nonzero_word;
  }
}

// States that lead the generator to 0 stop the polar draw instead of looping forever.
TEST_F(RandomStreamsTest, Mcg16807StatesThatStickAtZeroStopThePolarDraw) {
  // These are 0, 1 and 2 times the modulus, so the next state is 0 and stays there. Both uniforms
  // would then be 0, x and y both -1 and their squares sum to 2, which the polar loop rejects each
  // time.
  for (uint32_t state : {0u, 2147483647u, 4294967294u}) {
    Variables selected;
    selected.select(4);
    selected.mcg = state;
    selected.mcg_set = true;
    std::string text = stop_text([&] { sensor::randn(s, selected.streams()); });
    EXPECT_NE(text.find("mcg16807 random state " + std::to_string(state) + " is invalid"), std::string::npos) << text;
    EXPECT_EQ(selected.mcg, state);

    Variables own;
    own.select_normal(4, state, 1u);
    text = stop_text([&] { sensor::randn(s, own.streams()); });
    EXPECT_NE(text.find("mcg16807 random state"), std::string::npos) << text;
  }
}

TEST_F(RandomStreamsTest, PolarNormalFollowsTheModularSequence) {
  for (uint32_t start : {1u, 1144108930u, 2147483646u}) {
    Variables selected;
    selected.select(4);
    selected.mcg = start;
    selected.mcg_set = true;
    double n = sensor::randn(s, selected.streams());

    uint32_t state = start;
    double x, sum;
    // Each try takes two states, so the final state also checks the number of tries. With u1 =
    // 0.75 and u2 = 0.5, x is 0.5, y is 0 and sum is 0.25, which is accepted and gives about
    // 1.665.
    do {
      state = park_miller(state);
      double u1 = state * 4.656612875245797e-10;
      state = park_miller(state);
      double u2 = state * 4.656612875245797e-10;
      x = 2 * u1 - 1;
      double y = 2 * u2 - 1;
      sum = y * y + x * x;
    } while (sum > 1);
    EXPECT_EQ(n, x * std::sqrt(-2 * std::log(sum) / sum)) << start;
    EXPECT_EQ(selected.mcg, state) << start;
  }
}

TEST_F(RandomStreamsTest, StateBeyondTheModulusThatMovesStillDraws) {
  v.select(4);
  // Not a multiple of the modulus (the remainder is 852516353), so the sequence does not stick at
  // 0 and one step brings it into the normal range.
  v.mcg = 3000000000u;
  v.mcg_set = true;
  EXPECT_TRUE(std::isfinite(sensor::randn(s, v.streams())));
  EXPECT_GE(v.mcg, 1u);
  EXPECT_LE(v.mcg, 2147483646u);
}

// Mean, variance and tail weight of many draws by each normal method.
TEST_F(RandomStreamsTest, EveryNormalMethodDrawsTheStandardNormal) {
  struct Case {
    const char* name;
    uint32_t method, normal_method;
  };
  const Case cases[] = {{"ziggurat", 7, 0}, {"polar", 4, 0}, {"shr3cong", 5, 0},
                        {"own polar", 7, 4}, {"own shr3cong", 7, 5}};
  const int n = 400000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variables selected;
    selected.select(c.method);
    // Normal method 0 leaves randn on the generator selected above; 4 and 5 give it its own state.
    if (c.normal_method) selected.select_normal(c.normal_method, 362436069u, 521288629u);
    double sum = 0, squares = 0;
    int beyond2 = 0, beyond3 = 0;
    for (int k = 0; k < n; ++k) {
      double x = sensor::randn(s, selected.streams());
      sum += x;
      squares += x * x;
      beyond2 += std::fabs(x) > 2;
      beyond3 += std::fabs(x) > 3;
    }
    // The four tolerances are about six standard errors or more at 400000 draws; for the mean the
    // error is 1/sqrt(400000), about 0.0016. The seeds are fixed, so the outcome repeats from run
    // to run.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(squares / n, 1.0, 0.015);
    EXPECT_NEAR(beyond2 / double(n), 0.0455, 0.002);
    EXPECT_NEAR(beyond3 / double(n), 0.0027, 0.0005);
  }
}

TEST_F(RandomStreamsTest, UniformDrawsOfEveryGeneratorLieInTheUnitInterval) {
  for (uint32_t m : {4u, 5u, 7u}) {
    Variables selected;
    selected.select(m);
    double sum = 0;
    const int n = 100000;
    for (int k = 0; k < n; ++k) {
      double u = sensor::rand(s, selected.streams());
      ASSERT_GE(u, 0.0);
      ASSERT_LT(u, 1.0);
      sum += u;
    }
    EXPECT_NEAR(sum / n, 0.5, 0.005) << m;
  }
}

// The rows the tables are published with, exactly; the others follow the
// construction (each layer's edge above the last, F the density at E).
TEST(NormalTablesTest, ZigguratRowsAsPublished) {
  const sensor::ZigguratTables& z = sensor::ziggurat_tables();
  struct Row {
    const char* table;
    const double* values;
    int k;  // 1-based
    double published;
  } const rows[] = {
      {"E", z.E, 1, 0},
      {"E", z.E, 2, 0.215241895984875},
      {"E", z.E, 3, 0.286174591792068},
      {"E", z.E, 4, 0.335737519214422},
      {"F", z.F, 1, 1},
      {"F", z.F, 2, 0.977101701267673},
      {"F", z.F, 3, 0.959879091800108},
      {"F", z.F, 4, 0.9451989534423},
      {"E", z.E, 254, 3.32024473383983},
      {"E", z.E, 255, 3.44927829856143},
      {"E", z.E, 256, 3.65415288536101},
      {"E", z.E, 257, 3.91075795952492},
      {"F", z.F, 255, 0.00260907274610216},
      {"F", z.F, 256, 0.0012602859304986},
      {"F", z.F, 257, 0.000477467764609386},
  };
  // Exact equality, since other bits in a table would change the draws.
  for (const Row& r : rows) EXPECT_EQ(r.values[r.k - 1], r.published) << r.table << "(" << r.k << ")";
  for (int k = 1; k < 257; ++k) {
    EXPECT_LT(z.E[k - 1], z.E[k]) << k;
    EXPECT_NEAR(z.F[k], std::exp(-0.5 * z.E[k] * z.E[k]), 1e-14) << k;
  }
}

TEST(NormalTablesTest, StripEdgesRiseToTheLastEdge) {
  EXPECT_EQ(sensor::kStripEdges[0], 0.340945);
  for (int k = 1; k < 62; ++k) EXPECT_LT(sensor::kStripEdges[k - 1], sensor::kStripEdges[k]) << k;
  // Equal edges mean that for j from 62 to 64 the scaled value cannot exceed the edge at j - 1, so
  // such a draw falls inside its strip.
  for (int k = 61; k < 65; ++k) EXPECT_EQ(sensor::kStripEdges[k], 2.7769942) << k;
}

}  // namespace
