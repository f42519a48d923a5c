// The two checks every kernel family's tests make through one scaffold: each
// kernel is reached, drawn by the case made for its own key, and one checksum
// over many seeded draws equals its pinned value, so that any later change of
// any kernel's result shows.
#pragma once
#include "memimg/kernel_key.h"
#include <gtest/gtest.h>
#include <set>
#include <stdint.h>

// The start of a checksum over draws (FNV-1a, as HashBytes continues it).
constexpr uint32_t ChecksumStart = 2166136261u;

inline testing::AssertionResult MatchesPinned(uint32_t pinned, uint32_t checksum)
{
    if (checksum == pinned) return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << "checksum 0x" << checksum << ", pinned 0x" << pinned;
}

// For every key that wanted(key) takes, in key order: up to `rounds` cases,
// draw(keyIndex, round) each, until `enough` of them drew. draw returns the
// kernel that drew (-1: none), which must be the key's own. At the end all
// `kernels` of the family must have been reached. Stops at the first failure.
template <class Key, class Wanted, class DrawCase>
void ExpectEveryKernelReached(int kernels, int rounds, int enough, Wanted wanted, DrawCase draw)
{
    std::set<int> reached;
    for (int key = 0; key < KernelKeySpace<Key>(); key++) {
        if (!wanted(DecodeKernelKey<Key>(key))) continue;
        for (int round = 0, drawn = 0; round < rounds && drawn < enough; round++) {
            const int kernel = draw(key, round);
            if (testing::Test::HasFailure()) return;
            if (kernel < 0) continue;
            EXPECT_EQ(key, kernel) << "chose " << KernelKeyName<Key>(kernel) << " for " << KernelKeyName<Key>(key);
            if (testing::Test::HasFailure()) return;
            reached.insert(kernel);
            drawn++;
        }
    }
    EXPECT_EQ((size_t)kernels, reached.size()) << "kernels reached";
}
