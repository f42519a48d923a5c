// Window tests that read pictures from files: the archive-aware file set is
// installed around the window's start, so that plain files and archive
// members both reach the loaders, and the tests write their files with
// WriteBytesTo into their working directory.
#pragma once
#include "file/archive_cache.h"
#include "file/file_access.h"
#include "file/stream.h"
#include "window_fixture.h"
#include <vector>

inline void WriteBytesTo(const char *name, const std::vector<uint8_t> &bytes)
{
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    DWORD done = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    CloseHandle(h);
    ASSERT_EQ(done, bytes.size());
}

struct FileWindowTest : WindowTest {
    void SetUp() override
    {
        InitArchives();
        Sys.UsePlainFileAccess = 0;
        InstallFileAccessTable(nullptr);
        FillStreamTables();
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        EndArchives();
    }
};
