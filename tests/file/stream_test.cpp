// The stream tables: the memory table lists the memory-stream functions, the
// file table forwards every slot to the installed file-operation table with
// the data-file handle unchanged; ReadExact counts bytes and fails short reads.
#include "core/memory.h"
#include "file/file_access.h"
#include "file/memory_stream.h"
#include "file/stream.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>

namespace {

// A file-operation table that records each call as text and answers with a
// value of its own per slot.
std::string Calls;
void *LastBuffer;

void Record(const char *slot, long long a = 0, long long b = 0, long long c = 0)
{
    Calls += slot + ("(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
}

const FileAccessTable RecordingTable = {
    [](const char *, int useCache, int reserved, int async) { return Record("Open", useCache, reserved, async), 0x1234; },
    [](int file) { return Record("Close", file), 21; },
    [](int file) { return Record("Tell", file), 22; },
    [](int file, int offset, int origin) { return Record("Seek", file, offset, origin), 23; },
    [](void *buffer, unsigned size, unsigned count, int file) {
        LastBuffer = buffer;
        return Record("Read", size, count, file), 24;
    },
    [](int file) { return Record("Eof", file), -1; },
    [](int file) { return Record("Idle", file), 26; },
    [](const char *) { return Record("SetDir"), 27; },
    [](char *) { return Record("GetDir"), 28; },
    [](const char *, FileFindInfo *) { return Record("FindFirst"), 29; },
    [](int, FileFindInfo *) { return Record("FindNext"), 30; },
    [](int) { return Record("FindClose"), 31; },
};

struct InstalledTable {
    FileAccessTable Saved = InstalledFileAccess;
    explicit InstalledTable(const FileAccessTable &t) { InstalledFileAccess = t; }
    ~InstalledTable() { InstalledFileAccess = Saved; }
};

TEST(StreamTables, MemoryTableListsTheMemoryStreamFunctionsInSlotOrder)
{
    FillStreamTables();
    StreamFunctions *t = GetMemoryStreamTable();
    EXPECT_EQ(t->Tell, TellMemoryStream);
    EXPECT_EQ(t->Seek, SeekMemoryStream);
    EXPECT_EQ(t->Read, ReadMemoryStream);
    EXPECT_EQ(t->Eof, IsMemoryStreamEof);
    EXPECT_EQ(t->IdleCheck, IsMemoryStreamIdle);
    EXPECT_EQ(t->Close, CloseMemoryStream);
}

TEST(StreamTables, FileTableForwardsToTheInstalledTable)
{
    FillStreamTables();
    InstalledTable installed(RecordingTable);
    // Handles of archive members are negative as ints; they must pass unchanged.
    for (int file : {0x1234, (int)0xF0000003u}) {
        SCOPED_TRACE(file);
        DataStream s = {*GetFileStreamTable(), FileStreamHandle(file)};
        Calls.clear();
        char buffer[8];
        EXPECT_EQ(s.Functions.Tell(s.Handle), 22);
        EXPECT_EQ(s.Functions.Seek(s.Handle, -7, 2), 23);
        EXPECT_EQ(s.Functions.Read(buffer, 4, 2, s.Handle), 24);
        EXPECT_EQ(LastBuffer, buffer);
        EXPECT_EQ(s.Functions.Eof(s.Handle), -1);
        EXPECT_EQ(s.Functions.IdleCheck(s.Handle), 26);
        EXPECT_EQ(s.Functions.Close(s.Handle), 21);
        std::string f = std::to_string(file);
        EXPECT_EQ(Calls, "Tell(" + f + ",0,0)Seek(" + f + ",-7,2)Read(4,2," + f + ")Eof(" + f + ",0,0)Idle(" + f +
                             ",0,0)Close(" + f + ",0,0)");
    }
}

TEST(DataFileOperations, ForwardTheirArgumentsAndResults)
{
    InstalledTable installed(RecordingTable);
    Calls.clear();
    char buffer[260];
    EXPECT_EQ(OpenDataFile("A.BMP", 0, 1, 0), 0x1234);
    EXPECT_EQ(CloseDataFile(5), 21);
    EXPECT_EQ(TellDataFile(5), 22);
    EXPECT_EQ(SeekDataFile(5, 9, 1), 23);
    EXPECT_EQ(ReadDataFile(buffer, 3, 7, 5), 24);
    EXPECT_EQ(IsDataFileEof(5), -1);
    EXPECT_EQ(IsDataFileIdle(5), 26);
    EXPECT_EQ(SetDataFileDir("X"), 27);
    EXPECT_EQ(GetDataFileDir(buffer), 28);
    EXPECT_EQ(Calls, "Open(0,1,0)Close(5,0,0)Tell(5,0,0)Seek(5,9,1)Read(3,7,5)Eof(5,0,0)Idle(5,0,0)"
                     "SetDir(0,0,0)GetDir(0,0,0)");
}

TEST(ReadExact, SucceedsOnlyWhenEveryByteArrived)
{
    FillStreamTables();
    const unsigned char data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DataStream s = {*GetMemoryStreamTable(), OpenMemoryStream(data, sizeof data)};
    ASSERT_NE(s.Handle, nullptr);
    unsigned char buffer[16] = {};
    EXPECT_EQ(ReadExact(&s, buffer, 4), 0);
    EXPECT_EQ(memcmp(buffer, data, 4), 0);
    EXPECT_EQ(ReadExact(&s, buffer, 6), 0);
    EXPECT_EQ(memcmp(buffer, data + 4, 6), 0);
    EXPECT_EQ(ReadExact(&s, buffer, 0), 0);      // nothing wanted, nothing read:
    EXPECT_EQ(s.Functions.Eof(s.Handle), 0);     // the end flag is untouched
    EXPECT_EQ(ReadExact(&s, buffer, 1), -1);     // at the end
    s.Functions.Seek(s.Handle, 7, 0);
    EXPECT_EQ(ReadExact(&s, buffer, 4), -1);     // 3 of 4
    s.Functions.Close(s.Handle);

    // Whatever the element shape of the set, ReadExact asks for bytes; a
    // handle that names no file (-1) fails too.
    InstalledTable installed(RecordingTable);
    DataStream f = {*GetFileStreamTable(), FileStreamHandle(9)};
    Calls.clear();
    EXPECT_EQ(ReadExact(&f, buffer, 24), 0);
    EXPECT_EQ(ReadExact(&f, buffer, 25), -1);
    EXPECT_EQ(Calls, "Read(1,24,9)Read(1,25,9)");
    FileAccessTable failing = RecordingTable;
    failing.Read = [](void *, unsigned, unsigned, int) { return -1; };
    InstalledFileAccess = failing;
    EXPECT_EQ(ReadExact(&f, buffer, 1), -1);
    EXPECT_EQ(ReadExact(&f, buffer, 0xFFFFFFFFu), -1);  // -1 is not 4294967295 bytes
}

}  // namespace
