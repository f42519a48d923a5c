// Fixtures of the target file tests: files of known bytes, and a check that a
// test leaves no tracked block and no thread behind.
#pragma once
#include "core/memory.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>
#include <string>
#include <vector>

// Bytes that do not repeat with any short period, so that a read from the
// wrong offset shows.
inline std::vector<unsigned char> PatternBytes(size_t n, unsigned seed = 1)
{
    std::vector<unsigned char> bytes(n);
    unsigned s = seed;
    for (size_t i = 0; i < n; i++) {
        s = s * 1103515245u + 12345u;
        bytes[i] = (unsigned char)(s >> 16);
    }
    return bytes;
}

inline void WriteWholeFile(const char *name, const std::vector<unsigned char> &bytes)
{
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    DWORD done = 0;
    if (!bytes.empty()) {
        ASSERT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr));
    }
    ASSERT_EQ(done, bytes.size());
    CloseHandle(h);
}

inline int ProcessThreadCount()
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 e;
    e.dwSize = sizeof e;
    int n = 0;
    for (BOOL ok = Thread32First(snap, &e); ok; ok = Thread32Next(snap, &e))
        if (e.th32OwnerProcessID == GetCurrentProcessId()) n++;
    CloseHandle(snap);
    return n;
}

// Wine's GetProcessHandleCount answers 0: the open handles are counted by
// asking after every handle value in the low range, where Wine hands out the
// lowest free one (a test holds a few dozen at most).
inline int ProcessHandleCount()
{
    int n = 0;
    for (UINT_PTR h = 4; h < 0x800; h += 4) {
        DWORD flags;
        if (GetHandleInformation((HANDLE)h, &flags)) n++;
    }
    return n;
}

// Created at the start of a test: at its end the tracked blocks, the process's
// handles and its threads are what they were.
struct NothingLeftBehind {
    int Blocks = TrackedBlockCount();
    int Handles = ProcessHandleCount();
    int Threads = ProcessThreadCount();
    ~NothingLeftBehind()
    {
        EXPECT_EQ(TrackedBlockCount(), Blocks) << "tracked blocks left";
        EXPECT_EQ(ProcessHandleCount(), Handles) << "handles left";
        // A thread that is ending may still be listed for a moment.
        int threads = ProcessThreadCount();
        for (int i = 0; i < 200 && threads > Threads; i++) {
            Sleep(10);
            threads = ProcessThreadCount();
        }
        EXPECT_EQ(threads, Threads) << "threads left";
    }
};
