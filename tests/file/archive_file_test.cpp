// Archive members read through the archive-aware file set under Wine: exact
// bytes, reads and seeks across whole members, the lookup of archives on paths
// and the cache, finds inside archives, and damaged archives and members.
#include "archive_fixture.h"
#include "file/archive_member.h"
#include "file/archive_open.h"
#include "file/memory_stream.h"
#include "file/file_thread.h"
#include "file/plain_file.h"
#include "golden_archive.h"
#include "mixed_data.h"
#include <string.h>

namespace {

// Members of every kind: stored and compressed, empty, one byte, large, in
// nested directories and under two-byte names.
std::vector<MvaEntry> Members()
{
    std::vector<MvaEntry> m(8);
    m[0].Path = "A.BMP";
    m[0].Data = Pattern(70000, 1);
    m[1].Path = "IMG\\B.BMP";
    m[1].Data = MakeMixedData(300000, 2);
    m[1].Compress = true;
    m[2].Path = "IMG\\SUB\\C.TXT";
    m[2].Data = BytesOf("a small text");
    m[2].Compress = true;
    m[3].Path = "EMPTY.DAT";
    m[4].Path = "EMPTYZ.DAT";
    m[4].Compress = true;
    m[5].Path = "ONE.DAT";
    m[5].Data = {0x5A};
    m[6].Path = "\x95\x5C\\\x83\x61.wav";  // 表 and a trail byte in a to z
    m[6].Data = MakeMixedData(5000, 3);
    m[6].Compress = true;
    m[7].Path = "IMG\\RAW.BIN";
    m[7].Data = MakeMixedData(200001, 4);
    return m;
}

struct MemberFileTest : ArchiveTest {};

BOOL WINAPI FailingRead(HANDLE, void *, DWORD, DWORD *done, OVERLAPPED *)
{
    *done = 0;
    return FALSE;
}

}  // namespace

TEST_F(MemberFileTest, MembersReadAsTheFilesTheyWereMadeFrom)
{
    const std::vector<MvaEntry> members = Members();
    for (int version : {1, 3}) {
        MvaOptions o;
        o.Version = version;
        WriteBytes("DATA.MVA", WriteMva(members, o));
        for (const MvaEntry &m : members) {
            for (unsigned step : {1u, 7u, 4096u, 1u << 20}) {
                if (step < 4096 && m.Data.size() > 5000) continue;  // each read is a round trip to the file's thread
                int file = OpenDataFile(("DATA\\" + m.Path).c_str(), 0, 1, 0);
                ASSERT_NE(file, 0) << m.Path;
                EXPECT_TRUE(ReadAll(file, step) == m.Data) << m.Path << " in steps of " << step << ", version " << version;
                EXPECT_NE(IsDataFileEof(file), 0);
                EXPECT_EQ(TellDataFile(file), (int)m.Data.size());
                EXPECT_EQ(CloseDataFile(file), 0);
            }
        }
        EndArchives();  // lets go of the file before it is written again
    }

    // Case does not matter, and forward slashes separate too.
    WriteBytes("DATA.MVA", WriteMva(members));
    int file = OpenDataFile("data/img/b.bmp", 0, 1, 0);
    ASSERT_NE(file, 0);
    EXPECT_TRUE(ReadAll(file, 65536) == members[1].Data);
    CloseDataFile(file);
}

TEST_F(MemberFileTest, SeeksAndReadsAnywhereInAMember)
{
    const std::vector<MvaEntry> members = Members();
    WriteBytes("DATA.MVA", WriteMva(members));
    for (int index : {0, 1, 7}) {
        const std::vector<uint8_t> &data = members[index].Data;
        const int size = (int)data.size();
        int file = OpenDataFile(("DATA\\" + members[index].Path).c_str(), 0, 1, 0);
        ASSERT_NE(file, 0);
        uint32_t r = 99;
        std::vector<uint8_t> buffer(70000);
        for (int i = 0; i < 300; i++) {
            r = r * 1664525u + 1013904223u;
            int origin = (int)(r >> 30) % 3;
            int target = (int)((r >> 8) % (uint32_t)(size + 1));
            int offset = origin == 0 ? target : origin == 1 ? target - TellDataFile(file) : target - size;
            ASSERT_EQ(SeekDataFile(file, offset, origin), 0);
            ASSERT_EQ(TellDataFile(file), target);
            int want = (int)(r % 70000);
            int got = ReadDataFile(buffer.data(), 1, want, file);
            int expect = want < size - target ? want : size - target;
            ASSERT_EQ(got, expect) << members[index].Path << " at " << target;
            ASSERT_EQ(memcmp(buffer.data(), data.data() + target, got), 0) << members[index].Path << " at " << target;
        }
        CloseDataFile(file);
    }
}

TEST_F(MemberFileTest, ReadSeekAndHandleRules)
{
    std::vector<MvaEntry> m(2);
    m[0].Path = "F15.DAT";
    m[0].Data = Pattern(15, 5);
    m[1].Path = "Z15.DAT";
    m[1].Data = Pattern(15, 6);
    m[1].Compress = true;
    WriteBytes("DATA.MVA", WriteMva(m));

    for (const char *path : {"DATA\\F15.DAT", "DATA\\Z15.DAT"}) {
        int file = OpenDataFile(path, 0, 1, 0);
        // The first file opened takes slot 0: 0xF0000000, negative as an int.
        EXPECT_EQ((unsigned)file, 0xF0000000u);
        uint8_t buffer[40];
        // A member counts bytes: 10 elements of 4 with 15 left give 15.
        EXPECT_EQ(ReadDataFile(buffer, 4, 10, file), 15);
        EXPECT_EQ(IsDataFileEof(file), 0);
        EXPECT_EQ(ReadDataFile(buffer, 4, 10, file), 0);
        EXPECT_EQ(IsDataFileEof(file), -1);
        EXPECT_EQ(SeekDataFile(file, -5, 0), 0);
        EXPECT_EQ(TellDataFile(file), 0);
        EXPECT_EQ(IsDataFileEof(file), 0);
        EXPECT_EQ(SeekDataFile(file, 5, 2), 0);
        EXPECT_EQ(TellDataFile(file), 15);
        EXPECT_EQ(SeekDataFile(file, -20, 1), 0);
        EXPECT_EQ(TellDataFile(file), 0);
        EXPECT_EQ(SeekDataFile(file, 3, 7), 0);  // an unknown origin counts as 0
        EXPECT_EQ(TellDataFile(file), 3);
        // An element size and count whose product wraps 32 bits still reads what is left.
        EXPECT_EQ(ReadDataFile(buffer, 0x10000, 0x10000, file), 12);
        EXPECT_EQ(memcmp(buffer, (path[5] == 'F' ? m[0] : m[1]).Data.data() + 3, 12), 0);
        EXPECT_EQ(IsDataFileIdle(file), 1);
        EXPECT_EQ(CloseDataFile(file), 0);
    }
    // Handles that name no open file.
    uint8_t b;
    for (int bad : {(int)0xF0000000u, (int)0xF0000200u, 7}) {
        EXPECT_EQ(CloseDataFile(bad), -1);
        EXPECT_EQ(TellDataFile(bad), -1);
        EXPECT_EQ(SeekDataFile(bad, 0, 0), -1);
        EXPECT_EQ(ReadDataFile(&b, 1, 1, bad), -1);
        EXPECT_EQ(IsDataFileEof(bad), -1);
        EXPECT_EQ(IsDataFileIdle(bad), -1);
    }
}

TEST_F(MemberFileTest, TheHandWrittenArchiveIsRead)
{
    WriteBytes("GOLD.MVA", GoldenArchiveFile());
    int text = OpenDataFile("GOLD\\A.TXT", 0, 1, 0);
    int bin = OpenDataFile("GOLD\\SUB\\B.BIN", 0, 1, 0);
    ASSERT_NE(text, 0);
    ASSERT_NE(bin, 0);
    EXPECT_EQ(ReadAll(text, 3), BytesOf("Hello"));
    EXPECT_EQ(ReadAll(bin, 3), BytesOf("xxxxxxxxyz"));
    CloseDataFile(text);
    CloseDataFile(bin);
}

// Under an archive a path is looked for in the archive only.
TEST_F(MemberFileTest, NoPlainFileUnderAnArchive)
{
    WriteBytes("DATA.MVA", WriteMva(Members()));
    CreateDirectoryA("DATA", nullptr);
    WriteBytes("DATA\\PLAIN.TXT", BytesOf("on disk"));
    CreateDirectoryA("OTHER", nullptr);
    WriteBytes("OTHER\\PLAIN.TXT", BytesOf("on disk"));
    EXPECT_EQ(OpenDataFile("DATA\\PLAIN.TXT", 0, 1, 0), 0);
    EXPECT_EQ(Archives.OpenFileCount, 0);
    int file = OpenDataFile("OTHER\\PLAIN.TXT", 0, 1, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(ReadAll(file, 100), BytesOf("on disk"));
    CloseDataFile(file);
    // A plain file beside the archive is no member.
    WriteBytes("ALONE.TXT", BytesOf("alone"));
    file = OpenDataFile("ALONE.TXT", 0, 1, 0);
    ASSERT_NE(file, 0);
    CloseDataFile(file);
}

TEST_F(MemberFileTest, AnArchiveIsOpenedOnceAndKept)
{
    WriteBytes("DATA.MVA", WriteMva(Members()));
    int a = OpenDataFile("DATA\\A.BMP", 0, 1, 0);
    int b = OpenDataFile("DATA\\IMG\\B.BMP", 0, 1, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(Archives.ArchiveCount, 1);
    const int slot = FindCachedArchive(Archives.LastArchivePath);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Archives.Cache[slot]->RefCount, 2);
    // Interleaved reads of two members of one archive.
    uint8_t x[1000], y[1000];
    const std::vector<MvaEntry> m = Members();
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(ReadDataFile(x, 1, 1000, a), 1000);
        ASSERT_EQ(ReadDataFile(y, 1, 1000, b), 1000);
        EXPECT_EQ(memcmp(x, m[0].Data.data() + i * 1000, 1000), 0);
        EXPECT_EQ(memcmp(y, m[1].Data.data() + i * 1000, 1000), 0);
    }
    CloseDataFile(a);
    CloseDataFile(b);

    // Unreferenced, it stays cached, open and locked until the cache lets go.
    EXPECT_EQ(Archives.Cache[slot]->RefCount, 0);
    EXPECT_EQ(Archives.ArchiveCount, 1);
    EXPECT_EQ(OpenPlainFile("DATA.MVA", 0, 1, 0), 0);
    int again = OpenDataFile("DATA\\ONE.DAT", 0, 1, 0);
    ASSERT_NE(again, 0);
    EXPECT_EQ(Archives.ArchiveCount, 1);
    EXPECT_EQ(Archives.Cache[slot]->RefCount, 1);
    CloseDataFile(again);
    EndArchives();
    EXPECT_EQ(Archives.ArchiveCount, 0);
    int plain = OpenPlainFile("DATA.MVA", 0, 1, 0);
    EXPECT_NE(plain, 0);
    ClosePlainFile(plain);

    // A reference that is not there cannot be taken away.
    int s = AcquireArchive(Archives.LastArchivePath, -1, 0, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(ReleaseArchive(s), 0);
    EXPECT_EQ(ReleaseArchive(s), -1);
    EXPECT_EQ(Archives.Cache[s]->RefCount, 0);
    EXPECT_EQ(ReleaseArchive(511), -1);
}

// The outermost archive on a path wins; a path that continues the last
// archive's prefix reuses it, but only up to a separator.
TEST_F(MemberFileTest, NestedArchivesAreFoundOutermostFirst)
{
    std::vector<MvaEntry> outer(1), inner(2), other(1);
    outer[0].Path = "DATA\\IMG\\A.BMP";
    outer[0].Data = BytesOf("from SUB.MVA");
    inner[0].Path = "IMG\\A.BMP";
    inner[0].Data = BytesOf("from SUB\\DATA.MVA");
    inner[1].Path = "B.BMP";
    inner[1].Data = BytesOf("b from SUB\\DATA.MVA");
    other[0].Path = "B.BMP";
    other[0].Data = BytesOf("b from SUB\\DATAX.MVA");
    CreateDirectoryA("SUB", nullptr);
    WriteBytes("SUB.MVA", WriteMva(outer));
    WriteBytes("SUB\\DATA.MVA", WriteMva(inner));
    WriteBytes("SUB\\DATAX.MVA", WriteMva(other));

    auto contents = [](const char *path) {
        int f = OpenDataFile(path, 0, 1, 0);
        if (!f) return std::string("(none)");
        std::vector<uint8_t> b = ReadAll(f, 64);
        CloseDataFile(f);
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(contents("SUB\\DATA\\IMG\\A.BMP"), "from SUB.MVA");
    EXPECT_EQ(contents("SUB\\DATA\\B.BMP"), "(none)");  // SUB.MVA has no DATA\B.BMP: no second try
    EndArchives();
    DeleteFileA("SUB.MVA");
    InitArchives();
    EXPECT_EQ(contents("SUB\\DATA\\IMG\\A.BMP"), "from SUB\\DATA.MVA");
    char full[ArchivePathSize];
    BuildUpperFullPath("SUB\\DATA", full);
    EXPECT_EQ(std::string(Archives.LastArchivePath), std::string(full) + ".MVA");
    EXPECT_EQ(Archives.LastPrefixLength, (int)strlen(full));
    EXPECT_EQ(contents("SUB\\DATA\\B.BMP"), "b from SUB\\DATA.MVA");
    EXPECT_EQ(contents("SUB\\DATAX\\B.BMP"), "b from SUB\\DATAX.MVA");
    EXPECT_EQ(Archives.ArchiveCount, 2);
}

TEST_F(MemberFileTest, ADirectoryNamedWithTrailByte5CIsFound)
{
    // 表 is 0x95 0x5C: its trail byte is a backslash.
    ASSERT_TRUE(CreateDirectoryA("\x95\x5C", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    WriteBytes("\x95\x5C\\DATA.MVA", WriteMva(Members()));
    int file = OpenDataFile("\x95\x5C\\DATA\\\x95\x5C\\\x83\x61.WAV", 0, 1, 0);
    ASSERT_NE(file, 0);
    EXPECT_TRUE(ReadAll(file, 999) == Members()[6].Data);
    CloseDataFile(file);
    // And from inside it, relative.
    char here[MAX_PATH];
    GetCurrentDirectoryA(sizeof here, here);
    ASSERT_TRUE(SetCurrentDirectoryA("\x95\x5C"));
    file = OpenDataFile("DATA\\A.BMP", 0, 1, 0);
    EXPECT_NE(file, 0);
    CloseDataFile(file);
    SetCurrentDirectoryA(here);
}

TEST_F(MemberFileTest, FindsWalkArchiveDirectories)
{
    std::vector<MvaEntry> m(5);
    m[0].Path = "a.bmp";
    m[0].Data = Pattern(1234, 1);
    m[0].CreationTime = 0x01C08D967DB50500ull;   // 2001-02-03 04:05:06 UTC
    m[0].LastWriteTime = 0x01D5C03667D3D300ull;  // 2019-12-31 23:59:58 UTC
    m[1].Path = "b.txt";
    m[2].Path = "IMG\\c.bmp";
    m[2].Data = Pattern(50, 2);
    m[2].Compress = true;
    m[3].Path = "IMG\\d.BMP";
    m[4].Path = "IMG\\DEEP\\e.bmp";
    WriteBytes("DATA.MVA", WriteMva(m));

    auto names = [](const char *pattern) {
        std::vector<std::string> found;
        FileFindInfo info;
        int find = InstalledFileAccess.FindFirst(pattern, &info);
        if (find == -1) return found;
        do found.push_back(std::string(info.Name) + (info.Directory ? "/" : ""));
        while (InstalledFileAccess.FindNext(find, &info) == 0);
        EXPECT_EQ(InstalledFileAccess.FindNext(find, &info), -1);
        EXPECT_EQ(InstalledFileAccess.FindClose(find), 0);
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names("DATA\\*"), (V{"./", "a.bmp", "b.txt", "IMG/"}));  // no ".." in the root
    EXPECT_EQ(names("DATA\\IMG\\*"), (V{"./", "../", "c.bmp", "d.BMP", "DEEP/"}));
    EXPECT_EQ(names("data\\img\\*.bmp"), (V{"c.bmp", "d.BMP"}));
    EXPECT_EQ(names("DATA\\*.BMP"), (V{"a.bmp"}));
    EXPECT_EQ(names("DATA\\IMG\\DEEP\\?.BMP"), (V{"e.bmp"}));
    EXPECT_EQ(names("DATA\\IMG\\*.TXT"), V{});
    EXPECT_EQ(names("DATA\\NOPE\\*"), V{});
    EXPECT_EQ(names("DATA\\A.BMP\\*"), V{});

    FileFindInfo info;
    int find = InstalledFileAccess.FindFirst("DATA\\A.BMP", &info);
    ASSERT_NE(find, -1);
    EXPECT_STREQ(info.Name, "a.bmp");
    EXPECT_EQ(info.Directory, 0);
    EXPECT_EQ(info.SizeLow, 1234u);
    EXPECT_EQ(info.SizeHigh, 0u);
    const DateTimeFields created = {2001, 2, 3, 4, 5, 6}, written = {2019, 12, 31, 23, 59, 58};
    EXPECT_EQ(memcmp(&info.CreationTime, &created, sizeof created), 0);
    EXPECT_EQ(memcmp(&info.LastWriteTime, &written, sizeof written), 0);
    InstalledFileAccess.FindClose(find);

    find = InstalledFileAccess.FindFirst("DATA\\IMG\\C.BMP", nullptr);
    ASSERT_NE(find, -1);
    InstalledFileAccess.FindClose(find);
    // A stored name longer than the find record's 260 bytes is cut at a
    // character boundary: 'A' and 150 times 表 (301 bytes) gives 'A' and 129 表.
    std::string longName = "A";
    for (int i = 0; i < 150; i++) longName += "\x95\x5C";
    std::vector<MvaEntry> named(1);
    named[0].Path = "LONG\\" + longName;
    WriteBytes("NAMES.MVA", WriteMva(named));
    EXPECT_EQ(names("NAMES\\LONG\\*"), (V{"./", "../", longName.substr(0, 259)}));
    // A pattern too long for a path (and so for the find record) fails the find.
    EXPECT_EQ(names(("NAMES\\LONG\\" + longName).c_str()), V{});

    // Outside archives the plain finds answer.
    WriteBytes("plain.txt", BytesOf("p"));
    EXPECT_EQ(names("PLAIN.TXT"), (V{"plain.txt"}));
}

TEST_F(MemberFileTest, DamagedArchivesAndMembersAreRefused)
{
    // An archive whose block runs past the file is no archive: the path is
    // then not under one, and no plain file of that name exists.
    MvaImage image = BuildMva(Members());
    Put32(image.Bytes, 4, (uint32_t)image.Bytes.size());
    ScrambleMva(image);
    WriteBytes("BAD.MVA", image.Bytes);
    EXPECT_EQ(OpenDataFile("BAD\\A.BMP", 0, 1, 0), 0);
    EXPECT_EQ(Archives.ArchiveCount, 0);

    // Members whose LZ stream does not fit fail to open; the slot and the
    // reference are given back.
    std::vector<MvaEntry> m(3);
    m[0].Path = "GOOD.DAT";
    m[0].Data = Pattern(3000, 7);
    m[0].Compress = true;
    m[1].Path = "LONGER.DAT";
    m[1].Data = Pattern(3000, 8);
    m[1].Compress = true;
    m[2].Path = "CUT.DAT";
    m[2].Data = BytesOf(std::string(4000, 'c'));
    m[2].Compress = true;
    MvaImage z = BuildMva(m);
    const uint32_t longer = z.Layout.EntryOffsets[1], cut = z.Layout.EntryOffsets[2];
    Put32(z.Bytes, longer + 36, 3001);  // the entry says one byte more than the stream gives
    const uint32_t cutData = z.Layout.DataStart + Get32(z.Bytes, cut + 32);
    z.Bytes[cutData + 8] ^= 0x01;       // another escape byte: the tokens no longer fit
    ScrambleMva(z);
    WriteBytes("LZ.MVA", z.Bytes);
    EXPECT_EQ(OpenDataFile("LZ\\LONGER.DAT", 0, 1, 0), 0);
    EXPECT_EQ(OpenDataFile("LZ\\CUT.DAT", 0, 1, 0), 0);
    EXPECT_EQ(Archives.OpenFileCount, 0);
    int good = OpenDataFile("LZ\\GOOD.DAT", 0, 1, 0);
    ASSERT_EQ((unsigned)good, 0xF0000000u);  // slot 0 again
    EXPECT_TRUE(ReadAll(good, 512) == m[0].Data);
    CloseDataFile(good);
}

TEST_F(MemberFileTest, AFailedReadOfTheArchiveGivesAShortCount)
{
    WriteBytes("DATA.MVA", WriteMva(Members()));
    int file = OpenDataFile("DATA\\A.BMP", 0, 1, 0);
    ASSERT_NE(file, 0);
    uint8_t buffer[100];
    auto saved = PlainReadFileCall;
    PlainReadFileCall = FailingRead;
    EXPECT_EQ(ReadDataFile(buffer, 1, 100, file), 0);
    PlainReadFileCall = saved;
    EXPECT_EQ(TellDataFile(file), 0);
    EXPECT_EQ(ReadDataFile(buffer, 1, 100, file), 100);
    EXPECT_EQ(memcmp(buffer, Members()[0].Data.data(), 100), 0);
    CloseDataFile(file);
}

// A decoder reads a member through a data stream exactly as it reads a plain
// file: the same calls give the same results and bytes.
TEST_F(MemberFileTest, DataStreamsOverMembersAndPlainFilesAgree)
{
    const std::vector<MvaEntry> m = Members();
    WriteBytes("DATA.MVA", WriteMva(m));
    auto trace = [](DataStream *s, size_t size) {
        std::string t;
        uint8_t b[5000];
        auto step = [&](const char *what, int result) { t += std::string(what) + std::to_string(result) + " "; };
        step("exact", ReadExact(s, b, 54));
        t.append((const char *)b, 54);
        step("tell", s->Functions.Tell(s->Handle));
        step("seek", s->Functions.Seek(s->Handle, -100, 2));
        step("exact", ReadExact(s, b, 100));
        t.append((const char *)b, 100);
        step("exact-past-end", ReadExact(s, b, 1));
        step("eof", s->Functions.Eof(s->Handle) != 0);
        step("seek", s->Functions.Seek(s->Handle, (int)size / 2, 0));
        int n = s->Functions.Read(b, 1, 4999, s->Handle);
        step("read", n);
        t.append((const char *)b, n > 0 ? n : 0);
        step("idle", s->Functions.IdleCheck(s->Handle));
        return t;
    };
    for (int index : {1, 6, 7}) {
        WriteBytes("plain.bin", m[index].Data);
        int plain = OpenDataFile("plain.bin", 0, 1, 0);
        int member = OpenDataFile(("DATA\\" + m[index].Path).c_str(), 0, 1, 0);
        ASSERT_NE(plain, 0);
        ASSERT_NE(member, 0);
        DataStream p = {*GetFileStreamTable(), FileStreamHandle(plain)};
        DataStream s = {*GetFileStreamTable(), FileStreamHandle(member)};
        EXPECT_EQ(trace(&s, m[index].Data.size()), trace(&p, m[index].Data.size())) << m[index].Path;
        EXPECT_EQ(s.Functions.Close(s.Handle), 0);
        EXPECT_EQ(p.Functions.Close(p.Handle), 0);
    }
}

TEST_F(MemberFileTest, AsynchronousMemberReads)
{
    const std::vector<MvaEntry> m = Members();
    WriteBytes("DATA.MVA", WriteMva(m));
    for (int index : {0, 1}) {
        int file = OpenDataFile(("DATA\\" + m[index].Path).c_str(), 0, 1, 1);
        ASSERT_NE(file, 0);
        std::vector<uint8_t> got;
        std::vector<uint8_t> chunk(10000);
        for (;;) {
            while (IsDataFileIdle(file) != 1) Sleep(0);
            int n = ReadDataFile(chunk.data(), 1, (unsigned)chunk.size(), file);
            if (n <= 0) break;
            while (IsDataFileIdle(file) != 1) Sleep(0);
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
        }
        EXPECT_TRUE(got == m[index].Data) << m[index].Path;
        CloseDataFile(file);
    }
    // Closing with a read still pending waits for it.
    int file = OpenDataFile("DATA\\IMG\\RAW.BIN", 0, 1, 1);
    std::vector<uint8_t> big(200001);
    EXPECT_EQ(ReadDataFile(big.data(), 1, (unsigned)big.size(), file), 200001);
    EXPECT_EQ(CloseDataFile(file), 0);
}

TEST_F(MemberFileTest, ArchivesHeldInMemory)
{
    const std::vector<MvaEntry> m = Members();
    MvaOptions fallback;
    fallback.FallbackKey = true;  // read wholly with the fallback key
    WriteBytes("MEM.MVA", WriteMva(m, fallback));
    for (int async : {0, 1}) {
        char path[ArchivePathSize];
        BuildUpperFullPath("MEM.MVA", path);
        int slot = AcquireArchive(path, -1, 1, async);
        ASSERT_GE(slot, 0);
        ArchiveObject *a = &Archives.Cache[slot]->Archive;
        EXPECT_EQ(a->InMemory, 1);
        WaitArchiveLoaded(a);
        EXPECT_EQ(CheckArchiveLoaded(a), 1);
        // The loading file is closed: the archive file is free again.
        int plain = OpenPlainFile("MEM.MVA", 0, 1, 0);
        EXPECT_NE(plain, 0);
        ClosePlainFile(plain);
        for (int index : {0, 1, 2, 7}) {
            ArchiveMemberStream s;
            ASSERT_EQ(OpenArchiveMember(&s, a, m[index].Path.c_str(), 0), 0);
            std::vector<uint8_t> got(m[index].Data.size() + 1);
            EXPECT_EQ(ReadArchiveMember(&s, got.data(), (unsigned)got.size()), (int)m[index].Data.size());
            got.pop_back();
            EXPECT_TRUE(got == m[index].Data) << m[index].Path;
            CloseArchiveMember(&s);
        }
        ReleaseArchive(slot);
        EndArchives();
    }
}

TEST_F(MemberFileTest, CurrentDirectoryThroughTheArchiveSet)
{
    char start[260];
    EXPECT_EQ(GetDataFileDir(start), 0);
    char here[MAX_PATH];
    GetCurrentDirectoryA(sizeof here, here);
    EXPECT_STREQ(start, here);
    CreateDirectoryA("sub", nullptr);
    EXPECT_EQ(SetDataFileDir("sub"), 0);
    EXPECT_EQ(SetDataFileDir("no such directory"), -1);
    char now[260];
    EXPECT_EQ(GetDataFileDir(now), 0);
    EXPECT_EQ(std::string(now), std::string(here) + "\\sub");

    // A current directory of 256 bytes or more does not fit: -1 and "".
    std::string deep = now;
    while (deep.size() < 257) {
        size_t room = 257 - deep.size() - 1;  // after the backslash
        std::string next = deep + "\\" + std::string(room > 40 ? 40 : room, 'd');
        if (!CreateDirectoryA(next.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) break;
        deep = next;
    }
    ASSERT_EQ(deep.size(), 257u);
    ASSERT_TRUE(SetCurrentDirectoryA(deep.c_str()));
    memset(now, 'x', sizeof now);
    EXPECT_EQ(GetDataFileDir(now), -1);
    EXPECT_STREQ(now, "");
    SetCurrentDirectoryA(here);
}
