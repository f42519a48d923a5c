// The byte rings: wrapping, growth that keeps the order, and what a failed
// growth leaves.
#include "network/ring_buffer.h"
#include "core/memory.h"
#include "support/net_log.h"
#include <gtest/gtest.h>
#include <limits.h>
#include <string>

namespace {

std::string Read(RingBuffer *r, int n, int peek = 0)
{
    std::string s(n, '\0');
    EXPECT_EQ(ReadRingBuffer(r, &s[0], n, peek), 0);
    return s;
}

struct RingTest : testing::Test {
    RingBuffer ring;
    int blocks = TrackedBlockCount();
    void SetUp() override { InitRingBuffer(&ring); }
    void TearDown() override
    {
        FreeRingBuffer(&ring);
        EXPECT_EQ(TrackedBlockCount(), blocks);
    }
};

TEST_F(RingTest, GrowsToStoredPlusNeedPlus1000OrDoubleAndKeepsOrderAcrossTheWrap)
{
    ASSERT_EQ(WriteRingBuffer(&ring, "0123456789", 10), 0);
    EXPECT_EQ(ring.Capacity, 1010);
    EXPECT_EQ(Read(&ring, 6), "012345");
    // Fill up to the capacity exactly: the write position stays at the capacity...
    std::string filler(1010 - 10, 'x');
    ASSERT_EQ(WriteRingBuffer(&ring, filler.data(), (int)filler.size()), 0);
    EXPECT_EQ(ring.WritePos, 1010);
    EXPECT_EQ(GetRingBufferFreeSize(&ring), 6);
    // ...and the next operation takes it as 0: these bytes wrap to the start.
    ASSERT_EQ(WriteRingBuffer(&ring, "abcdef", 6), 0);
    EXPECT_EQ(ring.WritePos, 6);
    EXPECT_EQ(GetRingBufferFreeSize(&ring), 0);
    // Growing a wrapped ring keeps the byte order; the capacity at least doubles.
    ASSERT_EQ(WriteRingBuffer(&ring, "XYZ", 3), 0);
    EXPECT_EQ(ring.Capacity, 2 * 1010);
    EXPECT_EQ(ring.ReadPos, 0);
    EXPECT_EQ(GetRingBufferDataLength(&ring), 1013);
    EXPECT_EQ(Read(&ring, 4), "6789");
    EXPECT_EQ(Read(&ring, 1000), filler);
    EXPECT_EQ(Read(&ring, 9), "abcdefXYZ");
    EXPECT_EQ(GetRingBufferDataLength(&ring), 0);
    std::string big(5000, 'b');
    ASSERT_EQ(WriteRingBuffer(&ring, big.data(), 5000), 0);
    EXPECT_EQ(ring.Capacity, 6000) << "a need above twice the capacity gives stored + n + 1000";
}

TEST_F(RingTest, ReadingMoreThanStoredFailsAndPeekChangesNothing)
{
    ASSERT_EQ(WriteRingBuffer(&ring, "hello", 5), 0);
    char b[8];
    EXPECT_EQ(ReadRingBuffer(&ring, b, 6, 0), -1);
    EXPECT_EQ(ReadRingBuffer(&ring, b, -1, 0), -1);
    RingBuffer before = ring;
    EXPECT_EQ(Read(&ring, 5, 1), "hello");
    EXPECT_EQ(Read(&ring, 5, 1), "hello");
    EXPECT_EQ(ring.ReadPos, before.ReadPos);
    EXPECT_EQ(ring.Stored, 5);
    EXPECT_EQ(Read(&ring, 5), "hello");
}

TEST_F(RingTest, AFailedGrowthKeepsTheContentAndNamesTheCapacityAskedFor)
{
    NetLog log;
    ASSERT_EQ(WriteRingBuffer(&ring, "keep", 4), 0);
    EXPECT_EQ(Read(&ring, 1), "k");
    // Capacities are computed in 64 bits; one above 2^31 - 1 cannot be made.
    EXPECT_EQ(ReserveRingBuffer(&ring, INT_MAX - 500), -1);
    EXPECT_TRUE(log.Has("リングバッファの再確保に失敗しました(確保しようとしたサイズ 2147484150 byte)\n")) << log.Text();
    EXPECT_EQ(WriteRingBuffer(&ring, "x", INT_MAX - 2), -1);
    EXPECT_TRUE(log.Has("リングバッファへのデータの追加に失敗しました(追加する長さ 2147483645 byte)\n")) << log.Text();
    EXPECT_EQ(Read(&ring, 3), "eep");
}

}  // namespace
