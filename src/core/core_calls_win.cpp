// The real calls of the core's table.
#include "core/core_calls.h"
#include "core/cpu.h"
#include "core/routines.h"
#include <windows.h>
#include <mmsystem.h>

namespace {

uint32_t Milliseconds() { return timeGetTime(); }
void Wait(uint32_t ms) { Sleep(ms); }
void DebugOutput(const char *text) { OutputDebugStringA(text); }

int GetOsVersion(OsVersionRecord *version)
{
    // Zeroed first, so every field reads zero when GetVersionExA answers nothing. The size member
    // must be set before the call.
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    int answered = GetVersionExA(&v);
    version->MajorVersion = v.dwMajorVersion;
    version->MinorVersion = v.dwMinorVersion;
    version->BuildNumber = v.dwBuildNumber;
    version->PlatformId = v.dwPlatformId;
    static_assert(sizeof version->ServicePack == sizeof v.szCSDVersion, "the whole service pack text");
    // All 128 bytes are copied, the terminator included.
    CopyBytes(version->ServicePack, v.szCSDVersion, sizeof v.szCSDVersion);
    return answered;
}

void DetectCpu(CpuReport *cpu)
{
    *cpu = {};
    // The report is already zeroed, so without CPUID it stays at Level 0 with empty texts.
    if (!CpuHasCpuidInstruction()) return;
    uint32_t r[4];
    CpuId(0, r);
    // The vendor text is EBX, EDX, ECX of leaf 0, in that order. The thirteenth byte stays zero as
    // its terminator.
    CopyBytes(cpu->Vendor, &r[1], 4);
    CopyBytes(cpu->Vendor + 4, &r[3], 4);
    CopyBytes(cpu->Vendor + 8, &r[2], 4);
    cpu->Level = 1;
    CpuId(1, r);
    uint32_t features = r[3];
    // EDX bit 4 of leaf 1 is the time-stamp counter.
    cpu->HasTsc = (features >> 4) & 1;
    uint32_t ext[4];
    CpuId(0x80000000, ext);
    // EAX of leaf 0x80000000 is the highest extended leaf. The brand text needs leaves 0x80000002
    // to 0x80000004, at 16 bytes each: 48 in all, leaving the 49th byte zero.
    if (ext[0] >= 0x80000004)
        for (uint32_t leaf = 0; leaf < 3; leaf++) {
            CpuId(0x80000002 + leaf, r);
            CopyBytes(cpu->Brand + 16 * leaf, r, 16);
        }
    // The levels nest: SSE (bit 25) counts only with MMX (bit 23), and SSE2 (bit 26) only with
    // SSE.
    if (features & (1u << 23)) {
        cpu->Level = 3;
        if (features & (1u << 25)) {
            cpu->Level = 4;
            if (features & (1u << 26)) cpu->Level = 5;
        }
    }
}

void *HeapAllocate(int size) { return HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size); }
void *HeapReallocate(void *block, int size)
{
    // HEAP_ZERO_MEMORY zeroes the bytes a grown block gains, as the table promises.
    return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, (SIZE_T)size);
}
int HeapRelease(void *block) { return HeapFree(GetProcessHeap(), 0, block); }

}  // namespace

// The initializer is positional, so its order must follow the members of CoreCallTable.
static const CoreCallTable PlatformCalls = {
    Milliseconds,
    Wait,
    DebugOutput,
    GetOsVersion,
    DetectCpu,
    HeapAllocate,
    HeapReallocate,
    HeapRelease,
};

// The default table; a test points CoreCalls at its own.
const CoreCallTable *CoreCalls = &PlatformCalls;
