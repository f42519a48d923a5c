// The fixture of the archive tests under Wine: each test starts with a clean
// archive state and the archive-aware set installed, writes its archives into
// the test's working directory, and must leave no archive referenced, no file
// open and no tracked block behind.
#pragma once
#include "core/core_state.h"
#include "core/memory.h"
#include "file/archive_cache.h"
#include "file/file.h"
#include "file/file_access.h"
#include "file/stream.h"
#include "file/virtual_file.h"
#include "mva_writer.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

inline void WriteBytes(const std::string &name, const std::vector<uint8_t> &bytes)
{
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    DWORD done = 0;
    if (!bytes.empty()) {
        ASSERT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr));
    }
    ASSERT_EQ(done, bytes.size());
    CloseHandle(h);
}

// Bytes without a short period, so that a read from a wrong offset shows.
inline std::vector<uint8_t> Pattern(size_t n, unsigned seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        b[i] = (uint8_t)(seed >> 16);
    }
    return b;
}

// A file's whole contents through the installed table, in reads of step bytes.
inline std::vector<uint8_t> ReadAll(int file, unsigned step)
{
    std::vector<uint8_t> all, chunk(step);
    for (;;) {
        int n = ReadDataFile(chunk.data(), 1, step, file);
        if (n <= 0) break;
        all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    }
    return all;
}

struct ArchiveTest : testing::Test {
    FileAccessTable Saved = InstalledFileAccess;
    int Blocks = 0;

    void SetUp() override
    {
        InitArchives();
        Core.UsePlainFileAccess = 0;
        InstallFileAccessTable(nullptr);
        FillStreamTables();
        Blocks = TrackedBlockCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(Archives.OpenFileCount, 0) << "a file was left open";
        for (int i = 0; i < ArchiveCacheSlots; i++) {
            if (Archives.Cache[i]) {
                EXPECT_EQ(Archives.Cache[i]->RefCount, 0) << "a reference was kept: " << Archives.Cache[i]->Path;
            }
        }
        EndArchives();
        EXPECT_EQ(Archives.ArchiveCount, 0);
        EXPECT_EQ(TrackedBlockCount(), Blocks) << "tracked blocks were left behind";
        InstalledFileAccess = Saved;
    }
};
