/*
 * Checks the library's random generator against a reference that produces one word at a time.
 * Reference seeds its 624-word state with the 69069 congruential step and regenerates the whole
 * state once it is used up. Tests compare its outputs, one by one, with Random.Output, the
 * library's table of 624 tempered words, both after SeedRandom and after RegenerateRandom on a
 * copied state. The scalar and MMX regeneration paths must each match the reference and must match
 * each other bit for bit.
 */
#include "core/random.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {
// The 1998 reference generator, one word at a time, written from the published
// algorithm independently of the library's batch form.
struct Reference {
    uint32_t mt[624];
    // Any value of 624 or more makes the next call to Next regenerate the state before reading
    // from it.
    int mti = 625;
    void Seed(uint32_t seed)
    {
        for (int i = 0; i < 624; i++) {
            // Each word takes the high 16 bits of two successive congruential values: the first
            // fills its top half and the second its bottom half.
            mt[i] = seed & 0xffff0000;
            seed = 69069 * seed + 1;
            mt[i] |= (seed & 0xffff0000) >> 16;
            seed = 69069 * seed + 1;
        }
        mti = 624;
    }
    uint32_t Next()
    {
        static const uint32_t mag01[2] = {0x0, 0x9908b0df};
        uint32_t y;
        if (mti >= 624) {
            int kk;
            for (kk = 0; kk < 624 - 397; kk++) {
                y = (mt[kk] & 0x80000000) | (mt[kk + 1] & 0x7fffffff);
                mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            for (; kk < 623; kk++) {
                y = (mt[kk] & 0x80000000) | (mt[kk + 1] & 0x7fffffff);
                mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            y = (mt[623] & 0x80000000) | (mt[0] & 0x7fffffff);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 0x1];
            mti = 0;
        }
        y = mt[mti++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680;
        y ^= (y << 15) & 0xefc60000;
        y ^= y >> 18;
        return y;
    }
};
}  // namespace

TEST(Random, SeedingGivesTheReferenceSequence)
{
    for (uint32_t seed : {0u, 1u, 4357u, 0xFFFFFFFFu}) {
        Reference ref;
        ref.Seed(seed);
        SeedRandom(seed);
        EXPECT_EQ(Random.Seeded, 1);
        EXPECT_EQ(Random.Index, 0);
        for (int i = 0; i < 624; i++) ASSERT_EQ(Random.Output[i], ref.Next()) << "seed " << seed << " word " << i;
    }
}

TEST(Random, BothPathsFollowTheReferenceOverSeveralTables)
{
    for (uint32_t seed : {0u, 1u, 4357u, 0xFFFFFFFFu}) {
        for (int mmx : {0, 1}) {
            if (mmx && !HasMmxInstructions()) continue;
            Reference ref;
            ref.Seed(seed);
            // Copying the freshly seeded state lets RegenerateRandom start from the same point as
            // the reference's first regeneration.
            memcpy(Random.State, ref.mt, sizeof ref.mt);  // the state as seeding leaves it
            Random.UseMmx = mmx;
            for (int table = 0; table < 3; table++) {
                // A non-zero Index lets the check below prove that regeneration resets it.
                Random.Index = 7;
                RegenerateRandom();
                EXPECT_EQ(Random.Index, 0);
                for (int i = 0; i < 624; i++)
                    ASSERT_EQ(Random.Output[i], ref.Next()) << "seed " << seed << " mmx " << mmx << " table " << table;
            }
        }
    }
}

TEST(Random, MmxPathEqualsScalarPath)
{
    if (!HasMmxInstructions()) GTEST_SKIP() << "no MMX";
    SeedRandom(0x12345678);
    // Both copies start from one seeded state, so any difference after regeneration comes from the
    // path alone.
    RandomState scalar = Random, mmx = Random;
    Random = scalar;
    Random.UseMmx = 0;
    RegenerateRandom();
    scalar = Random;
    Random = mmx;
    Random.UseMmx = 1;
    RegenerateRandom();
    EXPECT_EQ(memcmp(scalar.State, Random.State, sizeof scalar.State), 0);
    EXPECT_EQ(memcmp(scalar.Output, Random.Output, sizeof scalar.Output), 0);
}
