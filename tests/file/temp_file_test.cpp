// Temporary files: a new, empty file named "tmp…" in the system's temporary
// directory, opened for writing without sharing.
#include "file/plain_file.h"
#include "file_fixture.h"
#include <string.h>
#include <string>

namespace {

// The full name is built against the data-file directory.
struct TempFileTest : testing::Test {
    FileAccessTable Saved = InstalledFileAccess;
    TempFileTest() { InstallFileAccessTable(nullptr); }
    ~TempFileTest() { InstalledFileAccess = Saved; }
};

TEST_F(TempFileTest, IsMadeInTheTemporaryDirectory)
{
    char dir[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    ASSERT_GT(n, 0u);
    char name[260];
    memset(name, 0, sizeof name);
    HANDLE h = CreateTempFile(name);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string s = name;
    EXPECT_EQ(s.substr(0, n), std::string(dir, n)) << s;
    EXPECT_EQ(s.substr(n, 3), "tmp") << s;
    EXPECT_EQ(s.find('\\', n), std::string::npos) << s;
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    DWORD done;
    EXPECT_TRUE(WriteFile(h, "movie", 5, &done, nullptr));
    // Nobody else opens it while the caller writes.
    EXPECT_EQ(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    CloseHandle(h);
    WIN32_FILE_ATTRIBUTE_DATA a;
    ASSERT_TRUE(GetFileAttributesExA(name, GetFileExInfoStandard, &a));
    EXPECT_EQ(a.nFileSizeLow, 5u);

    // Without a buffer it is made all the same, under another name.
    HANDLE h2 = CreateTempFile(nullptr);
    ASSERT_NE(h2, nullptr);
    CloseHandle(h2);
    EXPECT_TRUE(DeleteFileA(name));
}

// TMP names the directory Windows takes; it is put back afterwards.
struct TempDirectory {
    char Saved[1024];
    DWORD Had;
    explicit TempDirectory(const char *dir)
    {
        Had = GetEnvironmentVariableA("TMP", Saved, sizeof Saved);
        SetEnvironmentVariableA("TMP", dir);
    }
    ~TempDirectory() { SetEnvironmentVariableA("TMP", Had ? Saved : nullptr); }
};

TEST_F(TempFileTest, FailsWithoutTouchingTheName)
{
    char name[260];
    memset(name, 'G', sizeof name);
    {
        TempDirectory tmp("C:\\no such directory here");
        EXPECT_EQ(CreateTempFile(name), nullptr);
    }
    for (char c : name) ASSERT_EQ(c, 'G');

    // A temporary directory whose name does not fit 256 bytes: Windows would
    // answer the size it needs and write nothing.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    std::wstring deep = L"\\\\?\\";
    for (const char *p = cwd; *p; p++) deep += (wchar_t)(unsigned char)*p;
    std::string deepA = cwd;
    while (deepA.size() < 300) {
        deep += L"\\directory_of_a_long_temporary_path";
        deepA += "\\directory_of_a_long_temporary_path";
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    ASSERT_NE(GetFileAttributesW(deep.c_str()), INVALID_FILE_ATTRIBUTES);
    {
        TempDirectory tmp(deepA.c_str());
        EXPECT_EQ(CreateTempFile(name), nullptr);
    }
    for (char c : name) ASSERT_EQ(c, 'G');
}

}  // namespace
