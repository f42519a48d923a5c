// The installed file-operation table over real files: which set start installs,
// the directory operations, and data streams over a file and over memory that
// read the same bytes for the same calls.
#include "core/core_state.h"
#include "file/file_access.h"
#include "file/memory_stream.h"
#include "file/plain_file.h"
#include "file/stream.h"
#include "file/virtual_file.h"
#include "file_fixture.h"
#include <string.h>

namespace {

struct SavedTable {
    FileAccessTable Saved = InstalledFileAccess;
    ~SavedTable() { InstalledFileAccess = Saved; }
};

void ExpectPlainSet(const FileAccessTable &t)
{
    EXPECT_EQ(t.Open, OpenPlainFile);
    EXPECT_EQ(t.Close, ClosePlainFile);
    EXPECT_EQ(t.Tell, TellPlainFile);
    EXPECT_EQ(t.Seek, SeekPlainFile);
    EXPECT_EQ(t.Read, ReadPlainFile);
    EXPECT_EQ(t.Eof, IsPlainFileEof);
    EXPECT_EQ(t.IdleCheck, IsPlainFileIdle);
    EXPECT_EQ(t.SetDir, SetPlainCurrentDir);
    EXPECT_EQ(t.GetDir, GetPlainCurrentDir);
    EXPECT_EQ(t.FindFirst, FindFirstPlainFile);
    EXPECT_EQ(t.FindNext, FindNextPlainFile);
    EXPECT_EQ(t.FindClose, FindClosePlainFile);
}

TEST(FileAccessTable, StartInstallsTheArchiveSetUnlessThePlainOneIsAsked)
{
    SavedTable saved;
    Core.UsePlainFileAccess = 1;
    memset(&InstalledFileAccess, 0, sizeof InstalledFileAccess);
    EXPECT_EQ(InstallFileAccessTable(nullptr), 0);
    ExpectPlainSet(InstalledFileAccess);
    Core.UsePlainFileAccess = 0;
    EXPECT_EQ(InstallFileAccessTable(nullptr), 0);
    EXPECT_EQ(memcmp(&InstalledFileAccess, &VirtualFileAccessSet, sizeof InstalledFileAccess), 0);
    EXPECT_EQ(InstalledFileAccess.Open, OpenVirtualFile);
}

TEST(FileAccessTable, InstallingCopiesTheCallersSlots)
{
    SavedTable saved;
    FileAccessTable mine = {};
    mine.Open = [](const char *, int, int, int) { return 77; };
    mine.Tell = [](int) { return 78; };
    EXPECT_EQ(InstallFileAccessTable(&mine), 0);
    mine.Open = [](const char *, int, int, int) { return 99; };
    EXPECT_EQ(OpenDataFile("x", 0, 1, 0), 77);
    EXPECT_EQ(TellDataFile(1), 78);
    EXPECT_EQ(InstalledFileAccess.Close, nullptr);  // all twelve replaced at once
}

// The plain set's results; the archive set's are tested with the archives.
TEST(FileAccessTable, DataFileDirectoryIsTheCurrentDirectory)
{
    SavedTable saved;
    Core.UsePlainFileAccess = 1;
    InstallFileAccessTable(nullptr);
    Core.UsePlainFileAccess = 0;
    char start[260];
    int n = GetDataFileDir(start);
    EXPECT_GT(n, 0);
    EXPECT_EQ((size_t)n, strlen(start));
    CreateDirectoryA("dir_\x95\x5c", nullptr);  // 表: trail byte 0x5C
    EXPECT_NE(SetDataFileDir("dir_\x95\x5c"), 0);
    char now[260];
    EXPECT_EQ(GetDataFileDir(now), n + 7);
    EXPECT_EQ(std::string(now), std::string(start) + "\\dir_\x95\x5c");
    EXPECT_EQ(SetDataFileDir("no such directory"), 0);
    EXPECT_NE(SetDataFileDir(start), 0);
    char back[260];
    GetDataFileDir(back);
    EXPECT_STREQ(back, start);
}

// The calls a decoder makes, run over a data stream: every result goes into
// the trace, with the bytes read and Eof as non-zero or zero.
std::string RunStreamCalls(DataStream *s)
{
    std::string trace;
    unsigned char buffer[4096];
    auto note = [&](const char *what, long long v) { trace += what + std::to_string(v) + " "; };
    auto read = [&](unsigned size, unsigned count) {
        int got = s->Functions.Read(buffer, size, count, s->Handle);
        note("read", got);
        if (got > 0) trace.append((const char *)buffer, (size_t)got * size);
        note("eof", s->Functions.Eof(s->Handle) != 0);
        note("at", s->Functions.Tell(s->Handle));
    };
    read(1, 4);
    read(4, 8);
    note("seek", s->Functions.Seek(s->Handle, 0, 2));
    note("size", s->Functions.Tell(s->Handle));
    s->Functions.Seek(s->Handle, 1000, 0);
    read(2, 100);
    s->Functions.Seek(s->Handle, -16, 1);
    read(8, 2);
    s->Functions.Seek(s->Handle, -12, 2);
    read(4, 3);   // exactly to the end
    read(4, 1);   // at the end
    s->Functions.Seek(s->Handle, -1, 2);
    read(1, 1);
    read(1, 1);
    s->Functions.Seek(s->Handle, 0, 0);
    read(1, 0);
    read(3, 1);   // a threaded file is idle once a read has returned
    note("idle", s->Functions.IdleCheck(s->Handle));
    return trace;
}

TEST(DataStream, FilesAndMemoryReadTheSameBytes)
{
    SavedTable saved;
    InstallFileAccessTable(nullptr);
    FillStreamTables();
    NothingLeftBehind check;
    std::vector<unsigned char> bytes = PatternBytes(5000, 7);
    WriteWholeFile("stream.bin", bytes);

    DataStream m = {*GetMemoryStreamTable(), OpenMemoryStream(bytes.data(), (int)bytes.size())};
    ASSERT_NE(m.Handle, nullptr);
    std::string fromMemory = RunStreamCalls(&m);
    EXPECT_EQ(m.Functions.Close(m.Handle), 0);

    for (int cache : {0, 1}) {
        int file = OpenDataFile("stream.bin", cache, 1, 0);
        ASSERT_NE(file, 0);
        DataStream f = {*GetFileStreamTable(), FileStreamHandle(file)};
        EXPECT_EQ(RunStreamCalls(&f), fromMemory) << "cache " << cache;
        EXPECT_EQ(f.Functions.Close(f.Handle), 0);
    }
}

TEST(DataStream, APartialLastElementAndElementSizeZeroAreWhereTheyDiffer)
{
    SavedTable saved;
    InstallFileAccessTable(nullptr);
    FillStreamTables();
    NothingLeftBehind check;
    std::vector<unsigned char> bytes = PatternBytes(10, 3);
    WriteWholeFile("ten.bin", bytes);
    int file = OpenDataFile("ten.bin", 0, 1, 0);
    ASSERT_NE(file, 0);
    DataStream f = {*GetFileStreamTable(), FileStreamHandle(file)};
    DataStream m = {*GetMemoryStreamTable(), OpenMemoryStream(bytes.data(), 10)};
    char b[16];
    EXPECT_EQ(f.Functions.Read(b, 4, 3, f.Handle), 2);
    EXPECT_EQ(m.Functions.Read(b, 4, 3, m.Handle), 2);
    EXPECT_EQ(f.Functions.Read(b, 4, 1, f.Handle), 0);  // files drop it and reach the end
    EXPECT_EQ(f.Functions.Eof(f.Handle), -1);
    EXPECT_EQ(m.Functions.Read(b, 4, 1, m.Handle), 1);  // memory hands it out as one element
    EXPECT_EQ(m.Functions.Eof(m.Handle), 0);
    // Element size 0: files read nothing, memory "reads" the count asked.
    f.Functions.Seek(f.Handle, 0, 0);
    m.Functions.Seek(m.Handle, 0, 0);
    EXPECT_EQ(f.Functions.Read(b, 0, 5, f.Handle), 0);
    EXPECT_EQ(m.Functions.Read(b, 0, 5, m.Handle), 5);
    // ReadExact counts bytes, so both give the last two bytes.
    f.Functions.Seek(f.Handle, 8, 0);
    m.Functions.Seek(m.Handle, 8, 0);
    EXPECT_EQ(ReadExact(&f, b, 2), 0);
    EXPECT_EQ(ReadExact(&m, b + 2, 2), 0);
    EXPECT_EQ(memcmp(b, bytes.data() + 8, 2), 0);
    EXPECT_EQ(memcmp(b + 2, bytes.data() + 8, 2), 0);
    EXPECT_EQ(ReadExact(&f, b, 1), -1);
    EXPECT_EQ(ReadExact(&m, b, 1), -1);
    f.Functions.Close(f.Handle);
    m.Functions.Close(m.Handle);
}

}  // namespace
