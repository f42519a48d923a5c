// Full upper-cased paths, the directory and name split, wildcards and the
// order in which leading directories are tried as archives.
#include "file/archive_path.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

std::string Full(const char *base, const char *path)
{
    char out[ArchivePathSize];
    if (BuildUpperFullPathFrom(base, path, out, sizeof out) < 0) return "(fails)";
    return out;
}

struct Trace {
    std::vector<std::string> Tried;
    std::string Accept;
};

int Try(const char *candidate, void *context)
{
    Trace *t = (Trace *)context;
    t->Tried.push_back(candidate);
    return t->Accept == candidate ? 0 : -1;
}

}  // namespace

TEST(BuildUpperFullPath, MakesFullUpperCasePaths)
{
    struct Case {
        const char *base, *path, *full;
    } cases[] = {
        {"C:\\game", "data\\a.bmp", "C:\\GAME\\DATA\\A.BMP"},
        {"C:\\game", "..\\a.bmp", "C:\\A.BMP"},
        {"C:\\game", "\\a.bmp", "C:\\A.BMP"},
        {"C:\\game", "/a.bmp", "C:\\A.BMP"},
        {"C:\\game", "d:x\\y", "D:\\X\\Y"},
        {"C:\\game", "d:\\x/y", "D:\\X\\Y"},
        {"C:\\game", "\\\\server\\share\\f.bmp", "\\\\SERVER\\SHARE\\F.BMP"},
        {"C:\\game", "//server/share/f.bmp", "\\\\SERVER\\SHARE\\F.BMP"},
        {"C:\\game", "data\\\\a.bmp", "C:\\GAME\\DATA\\A.BMP"},   // empty components are skipped
        {"C:\\game", ".\\data\\.\\a.bmp", "C:\\GAME\\DATA\\A.BMP"},
        {"C:\\game", "data\\..\\b", "C:\\GAME\\B"},
        {"C:\\game", "..\\..\\..\\x", "C:\\X"},                   // a drive's colon stays
        {"C:\\game", "data\\..", "C:\\GAME\\DATA\\.."},          // a last ".." stays as it is
        {"C:\\game", "data\\.", "C:\\GAME\\DATA\\."},
        {"C:\\game", "data\\", "C:\\GAME\\DATA"},
        {"C:\\game", nullptr, "C:\\GAME"},
        {"C:\\game\\", "a", "C:\\GAME\\A"},
        {"C:\\", "a", "C:\\A"},
        // 表 (0x95 0x5C) ends the base: its trail byte is no separator.
        {"C:\\\x95\x5C", "a", "C:\\\x95\x5C\\A"},
        {"C:\\\x95\x5C\\x", "..", "C:\\\x95\x5C\\X\\.."},
        {"C:\\\x95\x5C\\x", "..\\y", "C:\\\x95\x5C\\Y"},
        {"C:\\\x95\x5C\\x", "..\\..\\y", "C:\\Y"},
        // Trail bytes in a to z keep their case.
        {"c:\\\x83\x61", "\x83\x61" "b", "C:\\\x83\x61\\\x83\x61" "B"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Full(c.base, c.path), c.full) << (c.path ? c.path : "(null)") << " from " << c.base;
}

TEST(BuildUpperFullPath, RefusesWhatDoesNotFit)
{
    char out[ArchivePathSize + 8];
    memset(out, 0x55, sizeof out);
    std::string longPath(300, 'a');
    EXPECT_EQ(BuildUpperFullPathFrom("C:\\game", longPath.c_str(), out, ArchivePathSize), -1);
    for (int i = ArchivePathSize; i < ArchivePathSize + 8; i++) EXPECT_EQ((uint8_t)out[i], 0x55);

    // 259 bytes fit with the terminator, 260 do not.
    std::string fits = "C:\\" + std::string(256, 'A');
    EXPECT_EQ(BuildUpperFullPathFrom("C:\\game", fits.c_str(), out, ArchivePathSize), 0);
    EXPECT_EQ(std::string(out), fits);
    EXPECT_EQ(BuildUpperFullPathFrom("C:\\game", (fits + "B").c_str(), out, ArchivePathSize), -1);

    // A result that fits is not refused for a longer text on the way to it:
    // the base's trailing separator, or a directory that ".." takes back.
    EXPECT_EQ(BuildUpperFullPathFrom("C:\\", "", out, 3), 0);
    EXPECT_STREQ(out, "C:");
    std::string back = std::string(300, 'd') + "\\..\\a.bmp";
    EXPECT_EQ(BuildUpperFullPathFrom("C:\\game", back.c_str(), out, 14), 0);
    EXPECT_STREQ(out, "C:\\GAME\\A.BMP");
}

TEST(SplitDirAndName, SplitsAtTheLastSeparator)
{
    struct Case {
        const char *path, *dir, *name;
    } cases[] = {
        {"IMG\\A.BMP", "IMG", "A.BMP"},
        {"IMG/SUB\\*.BMP", "IMG/SUB", "*.BMP"},
        {"A.BMP", "", "A.BMP"},
        {"C:A.BMP", "C", "A.BMP"},
        {"\\A.BMP", "", "A.BMP"},
        {"\x95\x5C", "", "\x95\x5C"},                  // 表 alone
        {"\x95\x5C\\*", "\x95\x5C", "*"},
    };
    for (const Case &c : cases) {
        char dir[ArchivePathSize], name[ArchivePathSize];
        ASSERT_EQ(SplitDirAndName(c.path, name, dir), 0);
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char name[ArchivePathSize];
    EXPECT_EQ(SplitDirAndName(std::string(ArchivePathSize, 'a').c_str(), name, nullptr), -1);
}

TEST(MatchWildcard, MatchesWithoutBacktracking)
{
    struct Case {
        const char *name, *pattern;
        int result;
    } cases[] = {
        {"", "*", 0},
        {"A", "A*", -1},          // the pattern still has '*' when the name ends
        {"AB", "A*", 0},
        {"A.BMP", "?.BMP", 0},
        {"AB.BMP", "?.BMP", -1},
        {"A.BMP", "*.BMP", 0},
        {"A.B.BMP", "*.BMP", -1}, // only the first dot is tried
        {"A", "*.*", -1},
        {"A.B", "*.*", 0},
        {"A.BMP", "A.BMP", 0},
        {"A.BMP", "A.BM", -1},
        {"", "?", -1},
        {"", "", 0},
        {".", "*", 0},
        {"\x95\x5C" "A", "\x95\x5C*", 0},
        {"\x95\x5D", "\x95\x5C", -1},
        // A lead byte at the end of either side is refused, never read past.
        {"\x88", "\x88", -1},
        {"A\x88", "A\x88", -1},
        {"\x88", "\x88\x9F", -1},
        // After '*' the name is read a whole character at a time: a trail byte
        // that is itself a lead byte (丁 92 9A) is never taken for one, and a
        // one-byte character never matches inside a two-byte one.
        {"\x92\x9A", "*\x92\x9A", 0},
        {"A\x92\x9A", "*\x92\x9A", 0},
        {"\x92\x9A" "B", "*\x92\x9A" "B", 0},
        {"\x95\x5C", "*\x95\x5C", 0},
        {"\x82" "A", "*A", -1},
        {"\x82" "AA", "*A", 0},
        {"\x92\x92\x9A", "*\x92\x9A", -1},  // 92 92, then a lone 9A
        {"\x88\x9F\x92\x9A", "A*\x92\x9A", -1},
        {"AB\x88", "*\x88", -1},
        {"\x88\x9F", "*\x88", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.result) << c.name << " ~ " << c.pattern;
}

TEST(FindArchiveForPath, TriesLeadingDirectoriesOutermostFirst)
{
    int prefix = -1, inner = -1;
    Trace t;
    const char *path = "C:\\GAME\\DATA\\IMG\\A.BMP";
    EXPECT_EQ(SearchArchiveCandidates(path, "MVA", Try, &t, &prefix, &inner), -1);
    // Never the bare drive (C:.MVA), never the file itself.
    EXPECT_EQ(t.Tried, (std::vector<std::string>{"C:\\GAME.MVA", "C:\\GAME\\DATA.MVA", "C:\\GAME\\DATA\\IMG.MVA"}));

    t = Trace();
    t.Accept = "C:\\GAME\\DATA.MVA";
    ASSERT_EQ(SearchArchiveCandidates(path, "MVA", Try, &t, &prefix, &inner), 0);
    EXPECT_EQ(t.Tried, (std::vector<std::string>{"C:\\GAME.MVA", "C:\\GAME\\DATA.MVA"}));
    EXPECT_EQ(prefix, (int)strlen("C:\\GAME\\DATA"));
    EXPECT_STREQ(path + inner, "IMG\\A.BMP");

    // The outermost archive wins.
    t = Trace();
    t.Accept = "C:\\GAME.MVA";
    ASSERT_EQ(SearchArchiveCandidates(path, "MVA", Try, &t, &prefix, &inner), 0);
    EXPECT_STREQ(path + inner, "DATA\\IMG\\A.BMP");

    // Neither the server nor the share of a network path is tried.
    t = Trace();
    EXPECT_EQ(SearchArchiveCandidates("\\\\S\\SH\\D\\F.BMP", "MVA", Try, &t, &prefix, &inner), -1);
    EXPECT_EQ(t.Tried, (std::vector<std::string>{"\\\\S\\SH\\D.MVA"}));

    // A directory named 表 (0x95 0x5C) is one component.
    t = Trace();
    t.Accept = "C:\\\x95\x5C\\DATA.DAT";
    ASSERT_EQ(SearchArchiveCandidates("C:\\\x95\x5C\\DATA\\A.BMP", "DAT", Try, &t, &prefix, &inner), 0);
    EXPECT_EQ(t.Tried, (std::vector<std::string>{"C:\\\x95\x5C.DAT", "C:\\\x95\x5C\\DATA.DAT"}));
    EXPECT_EQ(prefix, 10);

    // A candidate that would not fit ends the search.
    t = Trace();
    std::string deep = "C:\\" + std::string(240, 'D') + "\\" + std::string(20, 'E') + "\\F";
    EXPECT_EQ(SearchArchiveCandidates(deep.c_str(), "MVA", Try, &t, &prefix, &inner), -1);
    EXPECT_EQ(t.Tried.size(), 1u);
}
