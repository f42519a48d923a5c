// MemoryStream: fread's element shape with a partial last element counted as
// one, the end flag set by the read after the end, and seeks clamped.
#include "core/memory.h"
#include "file/memory_stream.h"
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

namespace {

const unsigned char Ten[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

struct ReadStep {
    unsigned size, count;
    int result;
    int copied;     // bytes written into the buffer
    int position;   // after the read
    int eof;
};

// Runs the steps on a fresh 10-byte stream; the copied bytes must be the
// stream's bytes at the position before the read.
void RunReads(const char *name, std::initializer_list<ReadStep> steps)
{
    SCOPED_TRACE(name);
    int before = TrackedBlockCount();
    MemoryStream *m = OpenMemoryStream(Ten, sizeof Ten);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(TrackedBlockCount(), before + 1);
    int step = 0;
    for (const ReadStep &s : steps) {
        SCOPED_TRACE(step++);
        unsigned char buffer[32];
        memset(buffer, 0xEE, sizeof buffer);
        int from = TellMemoryStream(m);
        EXPECT_EQ(ReadMemoryStream(buffer, s.size, s.count, m), s.result);
        EXPECT_EQ(memcmp(buffer, Ten + from, s.copied), 0);
        EXPECT_EQ(buffer[s.copied], 0xEE);
        EXPECT_EQ(TellMemoryStream(m), s.position);
        EXPECT_EQ(IsMemoryStreamEof(m), s.eof);
    }
    EXPECT_EQ(IsMemoryStreamIdle(m), 1);
    EXPECT_EQ(CloseMemoryStream(m), 0);
    EXPECT_EQ(TrackedBlockCount(), before);
}

TEST(MemoryStream, ReadsWholeElementsAndAPartialLastOne)
{
    RunReads("three 4-byte elements, then the rest, then the end",
             {{4, 3, 2, 8, 8, 0}, {4, 1, 1, 2, 10, 0}, {4, 1, 0, 0, 10, 1}, {1, 1, 0, 0, 10, 1}});
    RunReads("the read that reaches the end leaves the flag clear",
             {{1, 10, 10, 10, 10, 0}, {1, 1, 0, 0, 10, 1}});
    RunReads("an element larger than the stream counts as one",
             {{16, 2, 1, 10, 10, 0}, {16, 2, 0, 0, 10, 1}});
    RunReads("byte totals of 0 copy nothing and return the count asked",
             {{0, 5, 5, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 3, 3, 9, 9, 0}});
    // 0x10000 × 0x10000 wraps to 0 in 32 bits: the stream must not take that
    // as "fits" and report 65536 elements read with nothing copied.
    RunReads("size × count that wraps", {{0x10000, 0x10000, 1, 10, 10, 0}});
    RunReads("a count that wraps with 2-byte elements", {{2, 0x80000001u, 5, 10, 10, 0}});
}

TEST(MemoryStream, SeeksClampAndClearTheEndFlag)
{
    MemoryStream *m = OpenMemoryStream(Ten, sizeof Ten);
    ASSERT_NE(m, nullptr);
    struct Case { int start, offset, origin, result, position; } cases[] = {
        {0, 5, 2, 0, 10},          // past the end: the size
        {5, -20, 1, 0, 0},         // before the start: 0
        {5, 3, 0, 0, 3},
        {5, 3, 1, 0, 8},
        {5, -4, 2, 0, 6},
        {5, INT_MAX, 1, 0, 10},    // no overflow on the way
        {5, INT_MIN, 1, 0, 0},
        {5, INT_MAX, 2, 0, 10},
        {5, 3, 3, -1, 5},          // unknown origin: unchanged
        {5, 3, -1, -1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from origin " << c.origin);
        ASSERT_EQ(SeekMemoryStream(m, c.start, 0), 0);
        char b[16];
        ReadMemoryStream(b, 16, 1, m);  // to the end
        ReadMemoryStream(b, 1, 1, m);   // and the end flag
        ASSERT_EQ(IsMemoryStreamEof(m), 1);
        ASSERT_EQ(SeekMemoryStream(m, c.start, 0), 0);
        EXPECT_EQ(IsMemoryStreamEof(m), 0);
        ReadMemoryStream(b, 16, 1, m);
        ReadMemoryStream(b, 1, 1, m);
        m->Position = c.start;
        EXPECT_EQ(SeekMemoryStream(m, c.offset, c.origin), c.result);
        EXPECT_EQ(TellMemoryStream(m), c.position);
        EXPECT_EQ(IsMemoryStreamEof(m), c.result == 0 ? 0 : 1);
    }
    CloseMemoryStream(m);
}

TEST(MemoryStream, WritesWholeElementsOnly)
{
    unsigned char block[10];
    memset(block, 0, sizeof block);
    MemoryStream *m = OpenMemoryStream(block, sizeof block);
    ASSERT_NE(m, nullptr);
    const unsigned char src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(WriteMemoryStream(src, 4, 3, m), 2);
    EXPECT_EQ(TellMemoryStream(m), 8);
    EXPECT_EQ(WriteMemoryStream(src, 4, 1, m), 0);  // 2 bytes left: no partial element
    EXPECT_EQ(TellMemoryStream(m), 8);
    EXPECT_EQ(WriteMemoryStream(src + 8, 1, 5, m), 2);
    EXPECT_EQ(WriteMemoryStream(src, 0x10000, 0x10000, m), 0);  // at the end
    EXPECT_EQ(IsMemoryStreamEof(m), 1);
    const unsigned char want[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(memcmp(block, want, 10), 0);
    SeekMemoryStream(m, 9, 0);
    EXPECT_EQ(WriteMemoryStream(src, 0x10000, 0x10000, m), 0);  // wraps to 0 bytes: still nothing fits
    EXPECT_EQ(block[9], 10);
    CloseMemoryStream(m);
}

TEST(MemoryStream, AnEmptyStreamIsAtItsEnd)
{
    MemoryStream *m = OpenMemoryStream(nullptr, 0);
    ASSERT_NE(m, nullptr);
    char b[4];
    EXPECT_EQ(ReadMemoryStream(b, 1, 4, m), 0);
    EXPECT_EQ(IsMemoryStreamEof(m), 1);
    EXPECT_EQ(SeekMemoryStream(m, 5, 0), 0);
    EXPECT_EQ(TellMemoryStream(m), 0);
    CloseMemoryStream(m);
}

}  // namespace
