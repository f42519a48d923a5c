// File handles made from addresses, with Morva's records above 4 GB. In the
// 64-bit build a record may lie anywhere in the address space, and a handle
// that kept only an address's low half would name another place. Here the heap
// seam hands Morva's blocks out of a region at the top of the address space,
// and every kind of handle made from an address is used: plain files (direct,
// cached, asynchronous), plain searches, and searches and members through the
// archive-aware set. (In the 32-bit build no address lies above 4 GB.)
#include "archive_fixture.h"
#include "fake_core_calls.h"
#include "file/plain_file.h"
#include <optional>
#include <stdint.h>

#ifdef _WIN64

namespace {

// Blocks cut one after another from a region reserved high; a block's size
// sits in the 16 bytes before it. Blocks of the process heap (made before the
// seam was installed) still go back to it.
struct HighRegion {
    uint8_t *Base = nullptr, *Next = nullptr, *End = nullptr;
    int Blocks = 0;

    bool Holds(void *p) const { return (uint8_t *)p >= Base && (uint8_t *)p < End; }
    void *Take(int size)
    {
        const size_t need = 16 + (((size_t)size + 15) & ~(size_t)15);
        if (size < 0 || (size_t)(End - Next) < need) return nullptr;
        *(int *)Next = size;
        void *block = Next + 16;
        Next += need;
        Blocks++;
        return block;
    }
} High;

void *HighAlloc(int size) { return High.Take(size); }

void *HighRealloc(void *block, int size)
{
    if (!High.Holds(block)) return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, (SIZE_T)size);
    void *moved = High.Take(size);
    const int old = *(int *)((uint8_t *)block - 16);
    if (moved) memcpy(moved, block, (size_t)(old < size ? old : size));
    return moved;
}

int HighFree(void *block) { return High.Holds(block) ? 1 : HeapFree(GetProcessHeap(), 0, block); }

struct HighAddressTest : ArchiveTest {
    std::optional<FakeCoreCalls> Heap;

    void SetUp() override
    {
        // Top-down allocation stays below 2 GB under Wine: the region is asked
        // for at addresses far above 4 GB instead.
        const size_t size = 64u << 20;
        for (uintptr_t at : {(uintptr_t)0x7F0000000000, (uintptr_t)0x10000000000, (uintptr_t)0x300000000})
            if (!High.Base) High.Base = (uint8_t *)VirtualAlloc((void *)at, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        ASSERT_NE(High.Base, nullptr);
        ASSERT_GE((uintptr_t)High.Base, (uintptr_t)1 << 32) << "the region lies below 4 GB";
        High.Next = High.Base;
        High.End = High.Base + size;
        ArchiveTest::SetUp();
        Heap.emplace();
        Heap->Calls.HeapAllocate = HighAlloc;
        Heap->Calls.HeapReallocate = HighRealloc;
        Heap->Calls.HeapRelease = HighFree;
    }
    void TearDown() override
    {
        ArchiveTest::TearDown();  // archives end while their blocks can still be told apart
        Heap.reset();
        VirtualFree(High.Base, 0, MEM_RELEASE);
    }
};

std::vector<std::string> FoundNames(const FileAccessTable &t, const char *pattern)
{
    std::vector<std::string> found;
    FileFindInfo info;
    int find = t.FindFirst(pattern, &info);
    if (find == -1) return found;
    do found.push_back(info.Name);
    while (t.FindNext(find, &info) == 0);
    EXPECT_EQ(t.FindClose(find), 0);
    return found;
}

}  // namespace

TEST_F(HighAddressTest, EveryKindOfAddressHandleNamesItsRecord)
{
    const std::vector<uint8_t> first = Pattern(100000, 7), second = Pattern(3000, 8), third = Pattern(5000, 11);
    WriteBytes("first.hia", first);
    WriteBytes("second.hia", second);
    WriteBytes("third.hia", third);
    std::vector<MvaEntry> members(2);
    members[0].Path = "IN\\ONE.BIN";
    members[0].Data = Pattern(40000, 9);
    members[0].Compress = true;
    members[1].Path = "IN\\TWO.BIN";
    members[1].Data = Pattern(500, 10);
    WriteBytes("PACK.MVA", WriteMva(members));

    // Plain files of each kind, all open at once and read in turns.
    const int blocks = High.Blocks;
    int files[3];
    const int modes[3][2] = {{0, 0}, {1, 0}, {1, 1}};  // use-cache, asynchronous
    for (int i = 0; i < 3; i++) {
        files[i] = OpenPlainFile(i == 0 ? "first.hia" : i == 1 ? "second.hia" : "third.hia", modes[i][0], 1, modes[i][1]);
        ASSERT_GT(files[i], 0) << i;
    }
    EXPECT_GE(High.Blocks - blocks, 3) << "the records were not made above 4 GB";
    for (int i = 0; i < 3; i++) {
        const std::vector<uint8_t> &want = i == 0 ? first : i == 1 ? second : third;
        ASSERT_EQ(SeekPlainFile(files[i], 1000, 0), 0) << i;
        std::vector<uint8_t> got(1000);
        EXPECT_EQ(ReadPlainFileWaited(got.data(), 1, 1000, files[i]), 1000) << i;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + 1000)) << i;
        EXPECT_EQ(TellPlainFile(files[i]), 2000) << i;
    }
    for (int f : files) EXPECT_EQ(ClosePlainFile(f), 0);

    // Searches and members through the archive-aware set: the virtual search
    // record, the archive search and the member are all made above 4 GB.
    using V = std::vector<std::string>;
    EXPECT_EQ(FoundNames(InstalledFileAccess, "*.hia"), (V{"first.hia", "second.hia", "third.hia"}));
    EXPECT_EQ(FoundNames(InstalledFileAccess, "PACK\\IN\\*.BIN"), (V{"ONE.BIN", "TWO.BIN"}));
    int member = OpenDataFile("PACK\\IN\\ONE.BIN", 0, 1, 0);
    ASSERT_NE(member, 0);
    EXPECT_EQ(ReadAll(member, 4096), members[0].Data);
    EXPECT_EQ(CloseDataFile(member), 0);
    int plain = OpenDataFile("second.hia", 0, 1, 0);
    ASSERT_NE(plain, 0);
    EXPECT_EQ(ReadAll(plain, 777), second);
    EXPECT_EQ(CloseDataFile(plain), 0);

    // The plain set's own searches, and a search handle that was closed.
    FileAccessTable plainSet = InstalledFileAccess;
    plainSet.FindFirst = FindFirstPlainFile;
    plainSet.FindNext = FindNextPlainFile;
    plainSet.FindClose = FindClosePlainFile;
    EXPECT_EQ(FoundNames(plainSet, "*.hia"), (V{"first.hia", "second.hia", "third.hia"}));
    int find = plainSet.FindFirst("*.mva", nullptr);
    ASSERT_NE(find, -1);
    EXPECT_EQ(plainSet.FindClose(find), 0);
    EXPECT_EQ(plainSet.FindNext(find, nullptr), -1);
}

#endif
