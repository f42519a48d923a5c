// The core's platform calls (the millisecond clock and its waits, the debugger
// output, the Windows version, the processor's identification and the process
// heap) go through one table of functions. The target build installs the real
// calls (core_calls_win.cpp); tests install their own clocks, catch the
// debugger output, pretend to be another Windows or processor, and make the
// heap fail or hand out blocks where they choose.
#pragma once
#include <stdint.h>

// What GetVersionExA tells of Windows.
struct OsVersionRecord {
    uint32_t MajorVersion;
    uint32_t MinorVersion;
    uint32_t BuildNumber;
    uint32_t PlatformId;
    char ServicePack[128];  // szCSDVersion
};

// What CPUID tells the report.
struct CpuReport {
    int Level;          // 0 no CPUID, 1 CPUID, 3 MMX, 4 SSE, 5 SSE2
    char Vendor[13];
    char Brand[49];
    int HasTsc;
};

struct CoreCallTable {
    // timeGetTime: milliseconds since Windows started. The library's clock and
    // the log's time stamps.
    uint32_t (*Milliseconds)();
    // Sleep.
    void (*Wait)(uint32_t ms);
    // OutputDebugStringA.
    void (*DebugOutput)(const char *text);
    // GetVersionExA; the record is zero where the call answers nothing.
    int (*GetOsVersion)(OsVersionRecord *version);
    // The CPUID instruction's leaves, read into the report.
    void (*DetectCpu)(CpuReport *cpu);
    // HeapAlloc, HeapReAlloc (grown bytes zeroed) and HeapFree on the process heap.
    void *(*HeapAllocate)(int size);
    void *(*HeapReallocate)(void *block, int size);
    int (*HeapRelease)(void *block);
};

extern const CoreCallTable *CoreCalls;
