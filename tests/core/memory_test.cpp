/*
 * Exercises the tracked allocator through its public calls and by reading the header stored
 * immediately before each returned pointer. Each test allocates, reallocates and frees blocks,
 * then checks several things: the header fields (source name, line, size, running number, older
 * and newer links), the global Newest pointer, the block count and total size, and the integrity
 * check. LogCapture collects what the allocator logs, so trace and dump lines can be compared byte
 * for byte with lines rebuilt by BlockLine from the same header. FakeCoreCalls swaps in failing
 * heap calls within a scope. One test drives the allocator from two threads at once.
 */
#include "core/memory.h"
#include "core/memory_internal.h"
#include "core/log.h"
#include "fake_core_calls.h"
#include "log_capture.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <inttypes.h>
#include <limits.h>
#include <random>
#include <stdio.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

using std::string;

// Steps back sizeof(TrackedBlockHeader) bytes to reach the header, so it is only meaningful for
// pointers the tracked allocator returned.
static TrackedBlockHeader *Header(void *p) { return (TrackedBlockHeader *)((char *)p - sizeof(TrackedBlockHeader)); }

static string BlockLine(void *p)
{
    TrackedBlockHeader *h = Header(p);
    char b[300];
    snprintf(b, sizeof b, "\tsize:%d(%.3fkb)  file:%s  line:%d  ID:%d  addr:%08" PRIxPTR "  data:<", h->Size,
             h->Size / 1024.0, h->SourceName, (uint16_t)h->SourceLine, h->AllocNumber, (uintptr_t)p);
    return b;
}

TEST(TrackedMemory, HeaderRecordsWhereAndWhen)
{
    void *a = AllocTrackedMemory(10, "abcdefghijklmnopqrst", 70000);  // 20 characters
    void *b = AllocTrackedMemory(10, "abcdefghij", 12);
    void *c = AllocTrackedMemory(10, nullptr, -1);
    EXPECT_STREQ(Header(a)->SourceName, "fghijklmnopqrst");
    EXPECT_STREQ(Header(b)->SourceName, "abcdefghij");
    EXPECT_STREQ(Header(c)->SourceName, "");
    EXPECT_EQ((uint16_t)Header(a)->SourceLine, (uint16_t)70000);
    EXPECT_EQ(Header(a)->Size, 10);
    // Running numbers are consecutive modulo 2^16, so b's number is a's plus one after the same
    // truncation.
    EXPECT_EQ((uint16_t)(Header(a)->AllocNumber + 1), Header(b)->AllocNumber);
    // Blocks form a doubly linked list in creation order, with TrackedMemory.Newest at the most
    // recent header.
    EXPECT_EQ(Header(b)->Older, Header(a));
    EXPECT_EQ(Header(a)->Newer, Header(b));
    EXPECT_EQ(TrackedMemory.Newest, Header(c));
    uint16_t before = Header(b)->AllocNumber;
    // Growing to 5000 bytes may move the block, so b is reassigned and its header is read from the
    // new pointer.
    b = ReallocTrackedMemory(b, 5000, "re", 1);
    EXPECT_NE(Header(b)->AllocNumber, before);  // a reallocation takes a new number
    EXPECT_EQ(CheckTrackedMemory(), 0);
    FreeTrackedMemory(c);
    EXPECT_EQ(TrackedMemory.Newest, Header(b));  // the older neighbour becomes the newest
    FreeTrackedMemory(b);
    FreeTrackedMemory(a);
}

// The manager writes only headers: a block's own bytes stay as its owner wrote
// them while neighbours are made, grown and freed around it (their headers and
// mirrors are rewritten each time).
TEST(TrackedMemory, NeighboursLeaveTheBlockAlone)
{
    unsigned char *block = (unsigned char *)AllocTrackedMemory(48, "mine", 1);
    memset(block, 0xA5, 48);
    void *newer = AllocTrackedMemory(16, "newer", 2);
    memset(newer, 0x5A, 16);
    void *newest = AllocTrackedMemory(16, "newest", 3);
    newer = ReallocTrackedMemory(newer, 4000, "newer", 4);
    FreeTrackedMemory(newest);
    FreeTrackedMemory(newer);
    // Every byte of the 0xA5 pattern must survive the neighbour's reallocation and both frees.
    for (int i = 0; i < 48; i++) EXPECT_EQ(block[i], 0xA5) << i;
    EXPECT_EQ(CheckTrackedMemory(), 0);
    FreeTrackedMemory(block);
}

TEST(TrackedMemory, NumbersWrapAt65536)
{
    // Takes one number, then uses up 65535 more. The next allocation is exactly 65536 steps later,
    // and the 16-bit counter is back at the first value.
    void *p = AllocTrackedMemory(1, "x", 1);
    uint16_t first = Header(p)->AllocNumber;
    FreeTrackedMemory(p);
    for (int i = 1; i < 65536; i++) FreeTrackedMemory(AllocTrackedMemory(1, "x", 1));
    p = AllocTrackedMemory(1, "x", 1);
    EXPECT_EQ(Header(p)->AllocNumber, first);
    FreeTrackedMemory(p);
}

TEST(TrackedMemory, CountsAndTotals)
{
    // Baselines rather than zeros, so the checks hold whatever is already tracked when the test
    // starts.
    int count = TrackedBlockCount(), total = TrackedTotalSize();
    void *p = ReallocTrackedMemory(nullptr, 100, "n", 1);  // an allocation, counted once
    EXPECT_EQ(TrackedBlockCount(), count + 1);
    EXPECT_EQ(TrackedTotalSize(), total + 100);
    // Shrinking from 100 to 40 bytes keeps the count and moves the total from baseline + 100 to
    // baseline + 40.
    p = ReallocTrackedMemory(p, 40, "n", 2);
    EXPECT_EQ(TrackedBlockCount(), count + 1);
    EXPECT_EQ(TrackedTotalSize(), total + 40);
    unsigned char *z = (unsigned char *)AllocTrackedMemoryZeroed(33, "z", 1);
    for (int i = 0; i < 33; i++) EXPECT_EQ(z[i], 0);
    FreeTrackedMemory(z);
    // Freeing null returns 0, and freeing a live block returns non-zero; only that difference is
    // checked.
    EXPECT_EQ(FreeTrackedMemory(nullptr), 0);
    EXPECT_NE(FreeTrackedMemory(p), 0);
    EXPECT_EQ(TrackedBlockCount(), count);
    EXPECT_EQ(TrackedTotalSize(), total);
}

TEST(TrackedMemory, SizesThatCannotBeTrackedAreRefused)
{
    LogCapture log;
    int count = TrackedBlockCount();
    // Each refused size returns null without joining the list, so the count below rises only by
    // the one valid block.
    for (int size : {-1, -64, INT_MAX - 63, INT_MAX}) EXPECT_EQ(AllocTrackedMemory(size, "bad", 1), nullptr) << size;
    void *p = AllocTrackedMemory(8, "ok", 1);
    // A refused reallocation returns null, and the count check that follows shows the original
    // block is still tracked.
    EXPECT_EQ(ReallocTrackedMemory(p, -1, "bad", 1), nullptr);
    EXPECT_EQ(TrackedBlockCount(), count + 1);
    FreeTrackedMemory(p);
    EXPECT_EQ(TrackedBlockCount(), count);
    EXPECT_NE(log.File().find("Alloc memory dump"), string::npos);  // the failure path dumps
}

TEST(TrackedMemory, HeapFailureDumpsAndKeepsTheOldBlock)
{
    LogCapture log;
    char *p = (char *)AllocTrackedMemory(4, "keep", 1);
    memcpy(p, "abcd", 4);
    {
        // Both heap calls fail only inside this scope; leaving it restores the real calls before p
        // is checked and freed.
        FakeCoreCalls heap;
        heap.Calls.HeapReallocate = [](void *, int) -> void * { return nullptr; };
        heap.Calls.HeapAllocate = [](int) -> void * { return nullptr; };
        // The failed grow returns null, but p stays a tracked block with its four bytes unchanged.
        EXPECT_EQ(ReallocTrackedMemory(p, 100, "x", 1), nullptr);
        EXPECT_EQ(AllocTrackedMemory(100, "x", 1), nullptr);
    }
    EXPECT_EQ(memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(CheckTrackedMemory(), 0);
    // The failure dump shows each block's data as text, then as hex bytes in brackets, with each
    // line ending in CRLF.
    EXPECT_NE(log.File().find(BlockLine(p) + "abcd> [61 62 63 64]\r\n"), string::npos) << log.File();
    FreeTrackedMemory(p);
}

TEST(TrackedMemory, ZeroSizeBlocksAreTracedUnderTheDefaults)
{
    LogCapture log;
    // Under the default settings, both allocation and free write one trace line. A zero-size block
    // has an empty data part, giving "> ]".
    void *p = AllocTrackedMemory(0, "zero.cpp", 7);
    string line = BlockLine(p) + "> ]\r\n";
    FreeTrackedMemory(p);
    EXPECT_EQ(log.File(), "mem alloc  " + line + "mem free  " + line);
}

TEST(TrackedMemory, DumpListsNewestFirstWithTheExactShape)
{
    LogCapture log;
    // The empty-list dump is checked only when nothing is tracked, because otherwise its totals
    // depend on blocks from elsewhere.
    if (TrackedBlockCount() == 0) {
        DumpTrackedMemory();
        EXPECT_EQ(log.File(), "\r\nAlloc memory dump\tTotal size:0(0.000kb)  Alloc num:0\r\n\r\n");
        log.Clear();
    }
    int count = TrackedBlockCount(), total = TrackedTotalSize();
    char *a = (char *)AllocTrackedMemory(20, "a.cpp", 1);
    // Only the first 16 of the 20 bytes are shown. Bytes 0x01 and 0x80 print as dots in the text
    // part but as hex in the bracketed part.
    memcpy(a, "Hello\x01\x80 world, and more", 20);
    char *b = (char *)AllocTrackedMemory(3, "b.cpp", 2);
    // The embedded zero byte also prints as a dot and does not end the dump of the block.
    memcpy(b, "\xff\x00z", 3);
    DumpTrackedMemory();
    string f = log.File();
    string newest = BlockLine(b) + "..z> [ff 00 7a]\r\n";
    string older = BlockLine(a) + "Hello.. world, a> [48 65 6c 6c 6f 01 80 20 77 6f 72 6c 64 2c 20 61]\r\n";
    char totals[96];
    // The totals add 20 + 3 = 23 bytes and two blocks to the baselines.
    snprintf(totals, sizeof totals, "\tTotal size:%d(%.3fkb)  Alloc num:%d\r\n", total + 23, (total + 23) / 1024.0,
             count + 2);
    size_t start = f.find("\r\nAlloc memory dump");
    ASSERT_EQ(start, 0u);
    size_t pb = f.find(newest), pa = f.find(older), pt = f.find(totals);
    EXPECT_NE(pb, string::npos) << f;
    EXPECT_NE(pa, string::npos);
    // b, the newer block, must be listed before a.
    EXPECT_LT(pb, pa);
    EXPECT_NE(pt, string::npos);
    EXPECT_EQ(f.substr(f.size() - 2), "\r\n");
    FreeTrackedMemory(a);
    FreeTrackedMemory(b);
}

TEST(TrackedMemory, AnOverwrittenHeaderIsReported)
{
    LogCapture log;
    void *p = AllocTrackedMemory(4, "victim", 5);
    // Byte offsets within the header. Flipping bit 0x40 at each one must make the check fail, and
    // flipping it back must make it pass again.
    for (int field : {0, 16, 18, 20, 24, 28}) {
        unsigned char *byte = (unsigned char *)Header(p) + field;
        *byte ^= 0x40;
        // The expected line is built while the byte is damaged, because the report prints the
        // header as it finds it.
        string damaged = BlockLine(p);
        EXPECT_EQ(CheckTrackedMemory(), -1) << field;
        *byte ^= 0x40;
        EXPECT_EQ(CheckTrackedMemory(), 0);
        if (field < 24) {  // a damaged link would make the line unreadable
            EXPECT_NE(log.File().find("以下のメモリ確保情報が破損しました" + damaged), string::npos) << field;
        }
        log.Clear();
    }
    FreeTrackedMemory(p);
}

TEST(TrackedMemory, SafeFromSeveralThreads)
{
    int count = TrackedBlockCount(), total = TrackedTotalSize();
    // Each worker runs 100000 random operations with its own seed and keeps its own list of live
    // blocks, so no block is touched by both threads. It returns what is still live and writes
    // their total size through liveSize.
    auto work = [](unsigned seed, int *liveSize) {
        std::mt19937 rng(seed);
        std::vector<std::pair<void *, int>> live;
        for (int i = 0; i < 100000; i++) {
            unsigned op = rng() % 3;
            if (op == 0 || live.empty()) {
                int size = 1 + rng() % 64;
                live.push_back({AllocTrackedMemory(size, "t", i), size});
            } else if (op == 1) {
                auto &e = live[rng() % live.size()];
                int size = 1 + rng() % 128;
                e.first = ReallocTrackedMemory(e.first, size, "t", i);
                e.second = size;
            } else {
                size_t k = rng() % live.size();
                FreeTrackedMemory(live[k].first);
                // Swap-remove: the last entry fills the freed slot, so the vector stays dense.
                live[k] = live.back();
                live.pop_back();
            }
        }
        int sum = 0;
        for (auto &e : live) sum += e.second;
        *liveSize = sum;
        return live;
    };
    int sizeA = 0, sizeB = 0;
    std::vector<std::pair<void *, int>> liveA, liveB;
    std::thread ta([&] { liveA = work(1, &sizeA); });
    std::thread tb([&] { liveB = work(2, &sizeB); });
    ta.join();
    tb.join();
    // Once both threads have joined, the list must pass the check, and count and total must equal
    // the baselines plus what each worker left live.
    EXPECT_EQ(CheckTrackedMemory(), 0);
    EXPECT_EQ(TrackedBlockCount(), count + (int)(liveA.size() + liveB.size()));
    EXPECT_EQ(TrackedTotalSize(), total + sizeA + sizeB);
    for (auto &e : liveA) FreeTrackedMemory(e.first);
    for (auto &e : liveB) FreeTrackedMemory(e.first);
    EXPECT_EQ(TrackedBlockCount(), count);
    EXPECT_EQ(TrackedTotalSize(), total);
}
