// BuildFullPath over a base directory: relative, rooted and drive paths, "." and
// "..", two-byte characters whose trail byte is 0x5C, and the output's size.
#include "file/file_access.h"
#include "file/full_path.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>

namespace {

#define HYO "\x95\x5c"  // 表: its trail byte is a backslash

TEST(BuildFullPath, JoinsPathAndBase)
{
    struct Case { const char *path, *base, *full; } cases[] = {
        {"DATA\\A.BMP", "C:\\GAME", "C:\\GAME\\DATA\\A.BMP"},
        {"..\\A.BMP", "C:\\GAME", "C:\\A.BMP"},
        {"\\A.BMP", "C:\\GAME", "C:\\A.BMP"},
        {"DATA/A.BMP", "C:\\GAME", "C:\\GAME\\DATA\\A.BMP"},
        {"DATA\\A.BMP", "C:\\GAME\\", "C:\\GAME\\DATA\\A.BMP"},
        {"DATA\\A.BMP", "C:\\", "C:\\DATA\\A.BMP"},
        {"D:\\X\\Y.BMP", "C:\\GAME", "D:\\X\\Y.BMP"},
        {"D:Y.BMP", "C:\\GAME", "D:\\Y.BMP"},
        {".\\A.BMP", "C:\\GAME", "C:\\GAME\\A.BMP"},
        {"DATA\\.\\A.BMP", "C:\\GAME", "C:\\GAME\\DATA\\A.BMP"},
        {"DATA\\..\\A.BMP", "C:\\GAME", "C:\\GAME\\A.BMP"},
        {"..\\..\\..\\A.BMP", "C:\\GAME", "C:\\A.BMP"},      // never past the drive's colon
        {"DATA\\", "C:\\GAME", "C:\\GAME\\DATA"},
        // A last "." or ".." is appended as it stands.
        {"DATA\\..", "C:\\GAME", "C:\\GAME\\DATA\\.."},
        {"DATA\\.", "C:\\GAME", "C:\\GAME\\DATA\\."},
        {"", "C:\\GAME", "C:\\GAME"},
        // Two-byte characters: 表's trail byte is neither a separator nor the
        // base's trailing backslash.
        {HYO "\\A.BMP", "C:\\GAME", "C:\\GAME\\" HYO "\\A.BMP"},
        {HYO "\\..\\A.BMP", "C:\\GAME", "C:\\GAME\\A.BMP"},
        {"A.BMP", "C:\\" HYO, "C:\\" HYO "\\A.BMP"},
        {"..\\A.BMP", "C:\\GAME\\" HYO, "C:\\GAME\\A.BMP"},
        {"\x81", "C:\\GAME", "C:\\GAME\\\x81"},             // a lone lead byte at the end
    };
    for (const Case &c : cases) {
        char out[260];
        memset(out, 'Z', sizeof out);
        EXPECT_EQ(BuildFullPath(c.path, out, sizeof out, c.base), 0) << c.path;
        EXPECT_STREQ(out, c.full) << c.path;
    }
}

TEST(BuildFullPath, RefusesDoubledSeparators)
{
    for (const char *path : {"DATA\\\\A.BMP", "DATA//A.BMP", "DATA\\/A.BMP", "\\\\SERVER\\A", "C:\\\\A", "/A.BMP"}) {
        char out[260];
        EXPECT_EQ(BuildFullPath(path, out, sizeof out, "C:\\GAME"), -1) << path;
    }
}

TEST(BuildFullPath, NeverWritesPastTheOutput)
{
    std::string path;
    for (int i = 0; i < 30; i++) path += "DIRECTORY\\";  // 300 bytes
    path += "A.BMP";
    char out[270];
    memset(out, 'G', sizeof out);
    EXPECT_EQ(BuildFullPath(path.c_str(), out, 260, "C:\\GAME"), -1);
    for (int i = 260; i < 270; i++) ASSERT_EQ(out[i], 'G');

    // "C:\GAME\A.BMP" is 13 bytes: it fits 14, not 13; the same for a null path.
    memset(out, 'G', sizeof out);
    EXPECT_EQ(BuildFullPath("A.BMP", out, 14, "C:\\GAME"), 0);
    EXPECT_STREQ(out, "C:\\GAME\\A.BMP");
    memset(out, 'G', sizeof out);
    EXPECT_EQ(BuildFullPath("A.BMP", out, 13, "C:\\GAME"), -1);
    for (int i = 13; i < 270; i++) ASSERT_EQ(out[i], 'G');
    EXPECT_EQ(BuildFullPath(nullptr, out, 8, "C:\\GAME"), 0);
    EXPECT_STREQ(out, "C:\\GAME");
    memset(out, 'G', sizeof out);
    EXPECT_EQ(BuildFullPath(nullptr, out, 7, "C:\\GAME"), -1);
    EXPECT_EQ(out[7], 'G');

    // A result that fits is not refused for a longer text on the way to it.
    std::string back = std::string(300, 'D') + "\\..\\A.BMP";
    EXPECT_EQ(BuildFullPath(back.c_str(), out, 14, "C:\\GAME"), 0);
    EXPECT_STREQ(out, "C:\\GAME\\A.BMP");
    std::string tooFar = std::string(1100, 'D') + "\\..\\A.BMP";  // past the builders' room
    EXPECT_EQ(BuildFullPath(tooFar.c_str(), out, 260, "C:\\GAME"), -1);
}

TEST(BuildFullPath, TakesTheCurrentDirectoryWithoutABase)
{
    FileAccessTable saved = InstalledFileAccess;
    FileAccessTable t = {};
    t.GetDir = [](char *buffer) {
        strcpy(buffer, "D:\\WORK");
        return 7;
    };
    InstalledFileAccess = t;
    char out[260];
    EXPECT_EQ(BuildFullPath("..\\X\\Y.BMP", out, sizeof out, nullptr), 0);
    EXPECT_STREQ(out, "D:\\X\\Y.BMP");
    t.GetDir = [](char *buffer) {
        buffer[0] = 0;
        return 0;
    };
    InstalledFileAccess = t;
    EXPECT_EQ(BuildFullPath("Y.BMP", out, sizeof out, nullptr), -1);
    InstalledFileAccess = saved;
}

}  // namespace
