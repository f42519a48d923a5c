// The limits of the archive reader: 512 open files and 512 cached archives.
#include "archive_fixture.h"
#include "log_capture.h"
#include <string>

namespace {
// Adds nothing to ArchiveTest; it only gives these tests their own name.
struct ArchiveLimitsTest : ArchiveTest {};
}  // namespace

TEST_F(ArchiveLimitsTest, The513thOpenFailsWithALogLine)
{
    LogCapture log;
    std::vector<MvaEntry> m(1);
    m[0].Path = "ONE.DAT";
    m[0].Data = BytesOf("1");
    WriteBytes("DATA.MVA", WriteMva(m));
    WriteBytes("plain.txt", BytesOf("p"));
    std::vector<int> files;
    for (int i = 0; i < 512; i++) {
        // Odd iterations open a member of DATA.MVA and even ones open a plain file, so both kinds
        // count against the one limit of 512.
        int f = OpenDataFile(i % 2 ? "DATA\\ONE.DAT" : "plain.txt", 0, 1, 0);
        ASSERT_NE(f, 0) << i;
        files.push_back(f);
    }
    EXPECT_EQ(Archives.OpenFileCount, 512);
    // The test expects a handle to be 0xF0000000 plus its slot, so the 512th file, in slot 511,
    // gets 0xF00001FF.
    EXPECT_EQ((unsigned)files.back(), 0xF00001FFu);
    log.Clear();
    // The 513th open is refused for an archive member and for a plain file alike, and each refusal
    // leaves one log line.
    EXPECT_EQ(OpenDataFile("DATA\\ONE.DAT", 0, 1, 0), 0);
    EXPECT_EQ(OpenDataFile("plain.txt", 0, 1, 0), 0);
    EXPECT_EQ(log.File(), "同時に開けるファイルの数が限界を超えました\r\n同時に開けるファイルの数が限界を超えました\r\n");
    // One closed, one more opens, in the freed slot.
    EXPECT_EQ(CloseDataFile(files[100]), 0);
    int again = OpenDataFile("DATA\\ONE.DAT", 0, 1, 0);
    // The freed slot 100 is reused, which gives 0xF0000000 plus 100, that is 0xF0000064.
    EXPECT_EQ((unsigned)again, 0xF0000064u);
    files[100] = again;
    for (int f : files) CloseDataFile(f);
}

TEST_F(ArchiveLimitsTest, AFullCacheTakesNoNewArchiveUntilOneIsUnused)
{
    std::vector<MvaEntry> m(1);
    m[0].Path = "X";
    const std::vector<uint8_t> bytes = WriteMva(m);
    CreateDirectoryA("many", nullptr);
    std::vector<std::string> paths;
    // Counting up to and including 512 makes 513 archives, one more than the cache holds.
    for (int i = 0; i <= 512; i++) {
        std::string name = "many\\A" + std::to_string(i) + ".MVA";
        WriteBytes(name, bytes);
        char full[ArchivePathSize];
        BuildUpperFullPath(name.c_str(), full);
        paths.push_back(full);
    }
    // Held in memory, so that 512 archives need no 512 file threads.
    std::vector<int> slots;
    for (int i = 0; i < 512; i++) {
        int s = AcquireArchive(paths[i].c_str(), -1, 1, 0);
        ASSERT_GE(s, 0) << i;
        slots.push_back(s);
    }
    EXPECT_EQ(Archives.ArchiveCount, 512);
    // Every cached archive is still referenced, so the 513th has no slot and gets -1.
    EXPECT_EQ(AcquireArchive(paths[512].c_str(), -1, 1, 0), -1);
    // Acquiring a cached one again only adds a reference.
    EXPECT_EQ(AcquireArchive(paths[7].c_str(), -1, 1, 0), slots[7]);
    EXPECT_EQ(Archives.Cache[slots[7]]->RefCount, 2);
    // Drops the reference count back to 1, so slot 7 stays in use.
    ReleaseArchive(slots[7]);

    // Releasing slot 300's only reference leaves that archive unused, so the next new archive
    // takes its slot and the count stays 512.
    ReleaseArchive(slots[300]);
    int s = AcquireArchive(paths[512].c_str(), -1, 1, 0);
    EXPECT_EQ(s, slots[300]);  // the unused archive made room
    EXPECT_EQ(Archives.ArchiveCount, 512);
    slots[300] = s;
    for (int slot : slots) ReleaseArchive(slot);
}
