// Finds over a directory made by the test: names (code-page-932 ones too),
// directory flags, sizes and times. Wine lists entries in the host's order,
// so sets are compared. Run with TZ=UTC: local time is then UTC.
#include "file/plain_file.h"
#include "file_fixture.h"
#include <map>
#include <string.h>

namespace {

#define HYOJI "\x95\x5c\x8e\xa6"  // 表示: 表's trail byte is a backslash

// Holds what is compared for each name; times are checked separately, so equality looks only at
// the directory flag and the two size halves.
struct Entry {
    int Directory;
    unsigned SizeLow, SizeHigh;
    bool operator==(const Entry &o) const
    {
        return Directory == o.Directory && SizeLow == o.SizeLow && SizeHigh == o.SizeHigh;
    }
};

const SYSTEMTIME WriteTime = {2020, 2, 6, 29, 13, 45, 7, 0};  // a Saturday, with a leap day

// WriteWholeFile closes its handle, so the file is opened again to set the last-write time; an
// ASSERT here ends only this helper, not the test.
void MakeFile(const std::string &name, size_t size)
{
    WriteWholeFile(name.c_str(), PatternBytes(size));
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME t;
    SystemTimeToFileTime(&WriteTime, &t);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
    CloseHandle(h);
}

const char *Dir = "finddir";

// Seconds since 1601, to compare two dates.
long long Seconds(const DateTimeFields &f)
{
    // Day of week and milliseconds are 0; FILETIME counts 100-nanosecond ticks, so dividing by
    // 10,000,000 gives whole seconds.
    SYSTEMTIME t = {(WORD)f.Year, (WORD)f.Month, 0, (WORD)f.Day, (WORD)f.Hour, (WORD)f.Minute, (WORD)f.Second, 0};
    FILETIME ft = {};
    EXPECT_TRUE(SystemTimeToFileTime(&t, &ft)) << f.Year << "-" << f.Month << "-" << f.Day;
    return (long long)(((unsigned long long)ft.dwHighDateTime << 32 | ft.dwLowDateTime) / 10000000);
}

void MakeDirectory()
{
    // The directory is built once per process, and each test calls this first, so any test can run
    // alone or in any order.
    static bool made = false;
    if (made) return;
    CreateDirectoryA(Dir, nullptr);
    CreateDirectoryA("finddir\\sub", nullptr);
    MakeFile("finddir\\a.txt", 10);
    MakeFile("finddir\\" HYOJI ".dat", 3000);
    MakeFile("finddir\\big.bin", 70000);
    made = true;
}

// Every entry that the find operations give for the pattern.
std::map<std::string, Entry> FindAll(const FileAccessTable &t, const char *pattern,
                                     std::vector<FileFindInfo> *infos = nullptr)
{
    std::map<std::string, Entry> found;
    FileFindInfo info;
    // Filling the record with 0x55 means a name the find leaves unterminated fails the strlen
    // check below.
    memset(&info, 0x55, sizeof info);
    int find = t.FindFirst(pattern, &info);
    // A result of -1 from FindFirst means nothing matched, which gives an empty map and skips
    // FindClose.
    if (find == -1) return found;
    do {
        EXPECT_LT(strlen(info.Name), sizeof info.Name);
        // The map is keyed by name, so the host's listing order does not matter.
        found[info.Name] = {info.Directory, info.SizeLow, info.SizeHigh};
        if (infos) infos->push_back(info);
        memset(&info, 0x55, sizeof info);
    } while (t.FindNext(find, &info) == 0);
    EXPECT_EQ(t.FindClose(find), 0);
    return found;
}

// Only the last three slots, the find operations, are set; the nine before them stay null.
const FileAccessTable PlainFinds = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    FindFirstPlainFile, FindNextPlainFile, FindClosePlainFile};

TEST(PlainFind, ListsTheEntriesOfADirectory)
{
    MakeDirectory();
    std::vector<FileFindInfo> infos;
    // There are six entries: the . and .. entries and sub as directories of size 0, and the three
    // files made above.
    std::map<std::string, Entry> want = {
        {".", {1, 0, 0}}, {"..", {1, 0, 0}}, {"sub", {1, 0, 0}},
        {"a.txt", {0, 10, 0}}, {HYOJI ".dat", {0, 3000, 0}}, {"big.bin", {0, 70000, 0}},
    };
    EXPECT_EQ(FindAll(PlainFinds, "finddir\\*", &infos), want);
    for (const FileFindInfo &i : infos) {
        // Only files got the set write time; directories keep their own.
        if (i.Directory) continue;
        SCOPED_TRACE(i.Name);
        const DateTimeFields &w = i.LastWriteTime;
        EXPECT_EQ(w.Year, 2020);
        EXPECT_EQ(w.Month, 2);
        EXPECT_EQ(w.Day, 29);
        EXPECT_EQ(w.Hour, 13);
        EXPECT_EQ(w.Minute, 45);
        EXPECT_EQ(w.Second, 7);
        // The host keeps no creation time that can be set: Wine gives one
        // between the last write and now.
        const DateTimeFields &c = i.CreationTime;
        SYSTEMTIME now;
        GetSystemTime(&now);
        long long created = Seconds(c), written = Seconds(w);
        EXPECT_GE(created, written);
        // The creation time may be at most an hour past the current UTC time.
        EXPECT_LE(created, Seconds({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}) + 3600);
    }
}

TEST(PlainFind, MatchesPatternsWithTwoByteCharacters)
{
    MakeDirectory();
    std::map<std::string, Entry> dat = {{HYOJI ".dat", {0, 3000, 0}}};
    EXPECT_EQ(FindAll(PlainFinds, "finddir\\*.dat"), dat);
    EXPECT_EQ(FindAll(PlainFinds, "finddir\\\x95\x5c*"), dat);
    EXPECT_EQ(FindAll(PlainFinds, "finddir\\" HYOJI ".dat"), dat);
    std::map<std::string, Entry> sub = {{"sub", {1, 0, 0}}};
    EXPECT_EQ(FindAll(PlainFinds, "finddir\\sub"), sub);
}

TEST(PlainFind, NoMatchAndNoRecord)
{
    MakeDirectory();
    EXPECT_EQ(FindFirstPlainFile("finddir\\*.none", nullptr), -1);
    EXPECT_EQ(FindFirstPlainFile("no such dir\\*", nullptr), -1);
    // Without a record the finds still step through the entries.
    int find = FindFirstPlainFile("finddir\\*", nullptr);
    ASSERT_NE(find, -1);
    // Starts at 1 for the entry FindFirst gave; the six are the same entries as in the listing
    // test.
    int n = 1;
    while (FindNextPlainFile(find, nullptr) == 0) n++;
    EXPECT_EQ(n, 6);
    // Once the entries are exhausted, a further FindNext still answers -1.
    EXPECT_EQ(FindNextPlainFile(find, nullptr), -1);
    EXPECT_EQ(FindClosePlainFile(find), 0);
}

TEST(PlainFind, ConvertsTheFindRecord)
{
    WIN32_FIND_DATAA data = {};
    // The read-only bit set beside the directory bit must not hide it, so Directory is still 1.
    data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    data.nFileSizeHigh = 2;
    data.nFileSizeLow = 0x80000001u;
    // The last byte stays zero from the initializer, so the name is 259 characters, the longest
    // the record holds.
    memset(data.cFileName, 'n', sizeof data.cFileName - 1);  // the longest name there is
    SYSTEMTIME t = {1999, 12, 5, 31, 23, 59, 58, 999};
    SystemTimeToFileTime(&t, &data.ftCreationTime);
    // Only the date changes, so the write time is 2038-01-19 23:59:58 with the same milliseconds
    // to drop.
    t.wYear = 2038;
    t.wMonth = 1;
    t.wDay = 19;
    SystemTimeToFileTime(&t, &data.ftLastWriteTime);
    FileFindInfo info;
    memset(&info, 0x55, sizeof info);
    ConvertFindData(&data, &info);
    EXPECT_EQ(strlen(info.Name), 259u);
    EXPECT_EQ(info.Directory, 1);
    EXPECT_EQ(info.SizeHigh, 2u);
    EXPECT_EQ(info.SizeLow, 0x80000001u);
    const DateTimeFields c = info.CreationTime, w = info.LastWriteTime;
    EXPECT_EQ(c.Year * 10000 + c.Month * 100 + c.Day, 19991231);
    EXPECT_EQ(c.Hour * 10000 + c.Minute * 100 + c.Second, 235958);  // milliseconds dropped
    EXPECT_EQ(w.Year * 10000 + w.Month * 100 + w.Day, 20380119);
    // An entry with only the archive bit set must give Directory 0 on the same record.
    data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    ConvertFindData(&data, &info);
    EXPECT_EQ(info.Directory, 0);
}

}  // namespace
