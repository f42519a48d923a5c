// Plain files, direct and threaded: one table of read and seek sequences runs
// over every way of opening a file and is compared with a reference of the
// read rules and with the file's bytes; then the faults and the edges.
#include "file/file_thread.h"
#include "file/plain_file.h"
#include "fake_core_calls.h"
#include "file_fixture.h"
#include "log_capture.h"
#include <limits.h>
#include <string.h>

namespace {

// Two cache lengths and a bit, so that reads cross the read-ahead cache's edges.
const unsigned FileSize = 2 * 0x20000 + 37123;
const char *FileName = "plain.bin";

// Writes the pattern file once, on the first call, through a function-local static, and returns
// the same bytes for comparison. Each test that opens FileName calls it first so that the file
// exists on disk.
const std::vector<unsigned char> &FileBytes()
{
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b = PatternBytes(FileSize);
        WriteWholeFile(FileName, b);
        return b;
    }();
    return bytes;
}

// The read rules as a reference: whole elements only, never past the end,
// the end flag set by a read that starts at the end or finds no whole element.
struct ReadModel {
    // A 64-bit position, so that count × size and seek targets past INT_MAX are computed without
    // wrapping. It is compared with TellPlainFile.
    long long Position = 0;
    // 1 once a read has hit the end; the file reports this state as -1.
    int Eof = 0;

    // A size of 0 returns 0 and leaves the flag alone. Otherwise `whole` counts the elements that
    // fit. With 10 bytes left, Read(4, 3) gives whole = 2, returns 2 and moves 8; then Read(4, 1)
    // finds whole = 0 and sets the flag. No partial element is ever counted.
    int Read(unsigned size, unsigned count)
    {
        if (size == 0) return 0;
        if (Position >= FileSize) return Eof = 1, 0;
        unsigned long long whole = (FileSize - Position) / size;
        if (count > whole) {
            count = (unsigned)whole;
            if (count == 0) return Eof = 1, 0;
        }
        Position += (long long)count * size;
        return (int)count;
    }

    int Seek(int offset, int origin)
    {
        // The target is computed in 64 bits, so Seek(INT_MAX, 1) from 5 gives INT_MAX + 5 and is
        // refused rather than wrapping. A seek past the file's end is accepted, and a success
        // always clears the flag.
        long long target = origin == 0 ? offset : origin == 1 ? Position + offset : (long long)FileSize + offset;
        if (origin < 0 || origin > 2 || target < 0 || target > INT_MAX) return -1;  // the position is an int
        Position = target;
        Eof = 0;
        return 0;
    }
};

// A Pause only sleeps, giving a cached file's thread time to read ahead; the model ignores it.
enum OpKind { Read, Seek, Pause };
struct Op {
    OpKind Kind;
    int A, B;  // Read: size, count; Seek: offset, origin; Pause: milliseconds
};

struct Sequence {
    const char *Name;
    std::vector<Op> Ops;
};

std::vector<Sequence> Sequences()
{
    std::vector<Sequence> s;
    std::vector<Op> walk;
    // 80 × 4096 = 327680 bytes, which is more than FileSize (299267). Read 74 finds only 259
    // bytes, returns 0 and sets the flag.
    for (int i = 0; i < 80; i++) walk.push_back({Read, 4096, 1});
    s.push_back({"4 KB reads through the end", walk});
    s.push_back({"the whole file in one read", {{Read, 1, (int)FileSize}, {Read, 1, 1}}});
    s.push_back({"reads across the cache's edges",
                 {{Seek, 0x20000 - 50, 0}, {Read, 100, 1}, {Read, 1, 0x20000}, {Read, 7, 3},
                  {Seek, -3, 1}, {Read, 1, 9}, {Seek, 2 * 0x20000 - 1, 0}, {Read, 2, 1}}});
    s.push_back({"a read-ahead, then a read longer than the cache from its position",
                 {{Read, 1, 1000}, {Pause, 400, 0}, {Read, 1, 200000}, {Read, 1, 10}}});
    // The cache starts at 10 after the pause. The pieces that follow add up to 1600 + 3 + (0x20000
    // - 1603) = 0x20000, so they use it up exactly before the 5-byte read goes past it.
    s.push_back({"a read-ahead, then reads that eat the cache in small pieces",
                 {{Read, 1, 10}, {Pause, 400, 0}, {Read, 16, 100}, {Read, 3, 1}, {Read, 1, 0x20000 - 1603},
                  {Read, 1, 5}, {Pause, 400, 0}, {Read, 1, 64}}});
    s.push_back({"a read elsewhere discards the cache",
                 {{Read, 1, 10}, {Pause, 400, 0}, {Seek, 5000, 0}, {Read, 1, 100}, {Seek, 3, 0}, {Read, 4, 10},
                  {Pause, 400, 0}, {Seek, 20, 0}, {Read, 1, 50}}});
    // 4 × 3 returns 2 elements and leaves 2 bytes. Read(4, 1) sets the flag, Seek(0, 1) clears it,
    // the 2 bytes are read, and Read(1, 1) sets it again.
    s.push_back({"the end: 3 elements of 4 with 10 bytes left",
                 {{Seek, -10, 2}, {Read, 4, 3}, {Read, 4, 1}, {Seek, 0, 1}, {Read, 1, 2}, {Read, 1, 1}}});
    s.push_back({"seek to the end and read", {{Seek, 0, 2}, {Read, 1, 1}, {Seek, -1, 2}, {Read, 1, 1}}});
    s.push_back({"element size 0 reads nothing", {{Seek, 5, 0}, {Read, 0, 10}, {Seek, 0, 2}, {Read, 0, 10}}});
    // 0x10000 × 0x10000 wraps to 0 in 32 bits, yet the model sees no whole element in 10 bytes.
    // 0x80000001 two-byte elements are clamped to FileSize / 2 = 149633, which the buffer holds.
    s.push_back({"size times count wraps", {{Seek, -10, 2}, {Read, 0x10000, 0x10000}, {Seek, 0, 0},
                                            {Read, 2, (int)0x80000001u}}});
    // Seek(-1, 0) and origin 7 are refused. Seek(-200, 1) lands 100 bytes before the end. The last
    // seek would pass INT_MAX and is refused.
    s.push_back({"seeks past the end and before the start",
                 {{Seek, 100, 2}, {Read, 1, 1}, {Seek, -1, 0}, {Seek, -200, 1}, {Seek, 5, 7}, {Read, 1, 4},
                  {Seek, INT_MAX, 1}}});
    s.push_back({"a count of 0", {{Read, 4, 0}, {Read, 1, 3}}});
    return s;
}

struct OpenMode {
    const char *Name;
    int UseCache, Async;
};
// Each mode is passed to OpenPlainFile as its use-cache and asynchronous arguments. Only the first
// mode uses neither.
const OpenMode Modes[] = {
    {"direct", 0, 0},
    {"threaded with cache", 1, 0},
    {"threaded asynchronous", 0, 1},
    {"threaded asynchronous with cache", 1, 1},
};

// An asynchronous read is done once the file is idle again.
void WaitIdle(int file)
{
    // Waits up to 2000 × 5 ms before the assertion fails.
    for (int i = 0; i < 2000 && IsPlainFileIdle(file) == 0; i++) Sleep(5);
    ASSERT_EQ(IsPlainFileIdle(file), 1);
}

TEST(PlainFile, ReadsAndSeeksAsTheRulesSayInEveryMode)
{
    const std::vector<unsigned char> &bytes = FileBytes();
    std::vector<unsigned char> buffer(FileSize + 64);
    for (const OpenMode &mode : Modes) {
        for (const Sequence &seq : Sequences()) {
            SCOPED_TRACE(std::string(mode.Name) + ": " + seq.Name);
            // Checks, when it goes out of scope, that this open-and-close left nothing behind.
            NothingLeftBehind check;
            int f = OpenPlainFile(FileName, mode.UseCache, 1, mode.Async);
            ASSERT_NE(f, 0);
            ReadModel model;
            int step = 0;
            for (const Op &op : seq.Ops) {
                SCOPED_TRACE(step++);
                if (op.Kind == Pause) {
                    Sleep(op.A);
                    continue;
                }
                if (op.Kind == Seek) {
                    int want = model.Seek(op.A, op.B);
                    // A refused seek must leave both the position and the end flag as they were.
                    if (want < 0) {
                        int before = TellPlainFile(f), eof = IsPlainFileEof(f);
                        EXPECT_EQ(SeekPlainFile(f, op.A, op.B), -1);
                        EXPECT_EQ(TellPlainFile(f), before);
                        EXPECT_EQ(IsPlainFileEof(f), eof);
                        continue;
                    }
                    EXPECT_EQ(SeekPlainFile(f, op.A, op.B), 0);
                } else {
                    long long from = model.Position;
                    int want = model.Read((unsigned)op.A, (unsigned)op.B);
                    // 0xA5 fills the buffer, so a byte written past want × size shows as changed
                    // at buffer[n].
                    memset(buffer.data(), 0xA5, buffer.size());
                    EXPECT_EQ(ReadPlainFile(buffer.data(), (unsigned)op.A, (unsigned)op.B, f), want);
                    // An asynchronous read returns its count at once, so its bytes can be compared
                    // only once the file is idle.
                    if (mode.Async) WaitIdle(f);
                    size_t n = (size_t)want * (unsigned)op.A;
                    // The buffer is FileSize + 64 bytes, so n, the largest of which is the whole
                    // file, leaves buffer[n] inside it.
                    ASSERT_LE(n, buffer.size() - 1);
                    EXPECT_EQ(memcmp(buffer.data(), bytes.data() + from, n), 0) << "bytes from " << from;
                    EXPECT_EQ(buffer[n], 0xA5) << "a byte past the read";
                }
                EXPECT_EQ(TellPlainFile(f), model.Position);
                // The file's end flag is -1 where the model's is 1.
                EXPECT_EQ(IsPlainFileEof(f), model.Eof ? -1 : 0);
            }
            WaitIdle(f);  // a threaded seek is carried out after it returns
            EXPECT_EQ(ClosePlainFile(f), 0);
        }
    }
}

TEST(PlainFile, AnAsynchronousReadReportsAtOnceAndDeliversLater)
{
    const std::vector<unsigned char> &bytes = FileBytes();
    NothingLeftBehind check;
    int f = OpenPlainFile(FileName, 0, 1, 1);
    ASSERT_NE(f, 0);
    std::vector<unsigned char> buffer(FileSize);
    // The count and the position are final when the call returns. The bytes are compared only
    // after WaitIdle.
    EXPECT_EQ(ReadPlainFile(buffer.data(), 1, FileSize, f), (int)FileSize);
    EXPECT_EQ(TellPlainFile(f), (int)FileSize);
    WaitIdle(f);
    EXPECT_EQ(buffer, bytes);
    EXPECT_EQ(ClosePlainFile(f), 0);
}

// The seam fails the first ReadFile whose destination lies in `Target`.
unsigned char *Target;
size_t TargetSize;
int Failures;
// Fails only the first read whose destination lies in the test's buffer, with no bytes done and
// ERROR_READ_FAULT. Reads into other memory, such as a cache, reach ReadFile unchanged.
BOOL WINAPI FailOnceIntoTarget(HANDLE file, void *buffer, DWORD length, DWORD *done, OVERLAPPED *o)
{
    unsigned char *p = (unsigned char *)buffer;
    if (Failures == 0 && p >= Target && p < Target + TargetSize) {
        Failures++;
        *done = 0;
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    return ReadFile(file, buffer, length, done, o);
}

TEST(PlainFile, AFailedReadIsNotReportedAsReadAndMovesNothing)
{
    const std::vector<unsigned char> &bytes = FileBytes();
    std::vector<unsigned char> buffer(300000);
    Target = buffer.data();
    TargetSize = buffer.size();
    auto saved = PlainReadFileCall;
    PlainReadFileCall = FailOnceIntoTarget;
    // Only the two modes without asynchronous reads, so that the count and the bytes are known
    // when ReadPlainFile returns.
    for (const OpenMode &mode : {Modes[0], Modes[1]}) {
        SCOPED_TRACE(mode.Name);
        NothingLeftBehind check;
        Failures = 0;
        int f = OpenPlainFile(FileName, mode.UseCache, 1, 0);
        ASSERT_NE(f, 0);
        ASSERT_EQ(SeekPlainFile(f, 500, 0), 0);
        // Longer than the cache, so that some of it comes straight from the file
        // whatever the read-ahead did meanwhile.
        int got = ReadPlainFile(buffer.data(), 1, 200000, f);
        EXPECT_EQ(Failures, 1);
        // Only bytes that came before the failure may be counted, and at most one cache length of
        // them, since at least one read of the 200000 goes to the file. The position moves by
        // exactly that count.
        EXPECT_GE(got, 0);
        EXPECT_LE(got, 0x20000);
        EXPECT_EQ(TellPlainFile(f), 500 + got);
        EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 500, got), 0);
        EXPECT_EQ(IsPlainFileEof(f), 0);
        // The next read gives the bytes at the position the record holds.
        EXPECT_EQ(ReadPlainFile(buffer.data(), 4, 1000, f), 1000);
        EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 500 + got, 4000), 0);
        EXPECT_EQ(ClosePlainFile(f), 0);
    }
    PlainReadFileCall = saved;
}

// The seam notes every ReadFile into `Target` as "offset+length ".
std::string TargetReads;
// Records each read into the buffer as its offset in the buffer and its length, so the test can
// see which part came from the file.
BOOL WINAPI NoteReadsIntoTarget(HANDLE file, void *buffer, DWORD length, DWORD *done, OVERLAPPED *o)
{
    unsigned char *p = (unsigned char *)buffer;
    if (p >= Target && p < Target + TargetSize)
        TargetReads += std::to_string(p - Target) + "+" + std::to_string(length) + " ";
    return ReadFile(file, buffer, length, done, o);
}

TEST(PlainFile, ReadsFromTheCachePositionComeFromMemoryFirst)
{
    const std::vector<unsigned char> &bytes = FileBytes();
    std::vector<unsigned char> buffer(300000);
    Target = buffer.data();
    TargetSize = buffer.size();
    auto saved = PlainReadFileCall;
    PlainReadFileCall = NoteReadsIntoTarget;
    {
        NothingLeftBehind check;
        int f = OpenPlainFile(FileName, 1, 1, 0);
        ASSERT_NE(f, 0);
        EXPECT_EQ(ReadPlainFile(buffer.data(), 1, 1000, f), 1000);
        Sleep(400);  // the thread reads 128 KB ahead from 1000
        TargetReads.clear();
        EXPECT_EQ(ReadPlainFile(buffer.data(), 1, 200000, f), 200000);
        // The cache holds 1000 to 132072 (0x20000 bytes). So 131072 bytes come from memory, and
        // only the other 68928 are read into the buffer at offset 131072.
        EXPECT_EQ(TargetReads, "131072+68928 ");  // only what the cache did not hold
        EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 1000, 200000), 0);
        Sleep(400);  // and again from 201000, where the cache restarted
        TargetReads.clear();
        EXPECT_EQ(ReadPlainFile(buffer.data(), 4, 25, f), 25);
        EXPECT_EQ(ReadPlainFile(buffer.data() + 100, 1, 50000, f), 50000);
        // The two reads total 100 + 50000 bytes from 201000, all inside the new cache, so no read
        // lands in the buffer.
        EXPECT_EQ(TargetReads, "");
        EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 201000, 50100), 0);
        EXPECT_EQ(ClosePlainFile(f), 0);
    }
    PlainReadFileCall = saved;
}

TEST(PlainFile, AThreadedFileHoldsItsFileWithoutSharing)
{
    FileBytes();
    NothingLeftBehind check;
    int threaded = OpenPlainFile(FileName, 1, 1, 0);
    ASSERT_NE(threaded, 0);
    // While a threaded open holds the file, a direct open, a second threaded open and a sharing
    // CreateFileA all fail.
    EXPECT_EQ(OpenPlainFile(FileName, 0, 1, 0), 0);
    EXPECT_EQ(OpenPlainFile(FileName, 1, 1, 0), 0);  // the probe fails, silently
    HANDLE h = CreateFileA(FileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ClosePlainFile(threaded), 0);

    int direct = OpenPlainFile(FileName, 0, 1, 0);
    ASSERT_NE(direct, 0);
    // Two direct opens of the same file can be held at once.
    int again = OpenPlainFile(FileName, 0, 1, 0);  // direct files share reading
    EXPECT_NE(again, 0);
    EXPECT_EQ(ClosePlainFile(again), 0);
    EXPECT_EQ(ClosePlainFile(direct), 0);
}

TEST(PlainFile, FailedOpensLeaveNothingBehind)
{
    FileBytes();
    LogCapture log;
    NothingLeftBehind check;
    for (const OpenMode &mode : Modes) {
        SCOPED_TRACE(mode.Name);
        // A missing file, a null name and an over-long path fail in every mode without a log line.
        // NothingLeftBehind checks that they leave nothing open.
        EXPECT_EQ(OpenPlainFile("no such file.bin", mode.UseCache, 1, mode.Async), 0);
        EXPECT_EQ(OpenPlainFile(nullptr, mode.UseCache, 1, mode.Async), 0);
        // The thread's name holds 260 bytes: a longer path is refused, not cut.
        std::string longPath(300, 'a');
        EXPECT_EQ(OpenPlainFile(longPath.c_str(), mode.UseCache, 1, mode.Async), 0);
    }
    EXPECT_EQ(log.File(), "");  // a missing file is not worth a log line

    // The probe shares reading with a direct open; the thread's own open,
    // which shares nothing, fails.
    int direct = OpenPlainFile(FileName, 0, 1, 0);
    ASSERT_NE(direct, 0);
    // Each of these two fails and logs one open-failure line, which gives the two lines expected
    // below.
    EXPECT_EQ(OpenPlainFile(FileName, 1, 1, 0), 0);
    EXPECT_EQ(OpenPlainFile(FileName, 0, 1, 1), 0);
    EXPECT_EQ(ClosePlainFile(direct), 0);
    EXPECT_EQ(log.File(), "ファイルのオープンに失敗しました\r\nファイルのオープンに失敗しました\r\n");

    // No memory for the cache.
    log.Clear();
    {
        FakeCoreCalls heap;
        // Refuses only blocks of 0x20000 bytes or more, so the cache allocation fails while
        // smaller ones still succeed.
        heap.Calls.HeapAllocate = [](int size) -> void * {
            return size >= 0x20000 ? nullptr : HeapAlloc(GetProcessHeap(), 0, size);
        };
        EXPECT_EQ(OpenPlainFile(FileName, 1, 1, 0), 0);
    }
    EXPECT_NE(log.File().find("ファイル読み込みキャッシュ用メモリの確保に失敗しました\r\n"), std::string::npos);
}

TEST(PlainFile, HandleZeroNamesNoFile)
{
    char b[4];
    EXPECT_EQ(ClosePlainFile(0), -1);
    EXPECT_EQ(TellPlainFile(0), -1);
    EXPECT_EQ(SeekPlainFile(0, 0, 0), -1);
    EXPECT_EQ(ReadPlainFile(b, 1, 4, 0), -1);
    EXPECT_EQ(IsPlainFileEof(0), -1);
    EXPECT_EQ(IsPlainFileIdle(0), -1);
}

TEST(PlainFile, AnEmptyFileIsAtItsEnd)
{
    NothingLeftBehind check;
    WriteWholeFile("empty.bin", {});
    for (const OpenMode &mode : Modes) {
        int f = OpenPlainFile("empty.bin", mode.UseCache, 1, mode.Async);
        ASSERT_NE(f, 0) << mode.Name;
        char b[4];
        EXPECT_EQ(ReadPlainFile(b, 1, 4, f), 0);
        EXPECT_EQ(IsPlainFileEof(f), -1);
        EXPECT_EQ(ClosePlainFile(f), 0);
    }
}

}  // namespace
