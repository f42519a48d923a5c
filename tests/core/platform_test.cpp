// The test environment itself: code page 932, Windows XP, and the CP932 bytes
// of the system's own texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>

TEST(Platform, CodePage932)
{
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
}

TEST(Platform, WindowsXP)
{
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
}

TEST(Platform, TextsAreCodePage932Bytes)
{
    EXPECT_STREQ("表", "\x95\x5c");
    EXPECT_STREQ("ＯＳ", "\x82\x6e\x82\x72");
    EXPECT_EQ(strlen("二重起動"), 8u);
}
