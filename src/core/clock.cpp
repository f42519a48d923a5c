/*
 * Morva's clocks. The millisecond count and its waits go through the core's call table. The
 * microsecond count uses the finest source the state allows and scales its ticks exactly. The date
 * comes from the local system time.
 */
#include "core/clock.h"
#include "core/core_calls.h"
#include "core/core_state.h"
#include "core/routines.h"
#include <windows.h>
#include <mmsystem.h>
#include <x86intrin.h>

int GetMillisecondCount(int)
{
    return (int)CoreCalls->Milliseconds();
}

void WaitMilliseconds(int ms)
{
    CoreCalls->Wait((uint32_t)ms);
}

// ticks * 1000000 / frequency with an exact 128-bit intermediate.
static uint64_t ScaleToMicroseconds(uint64_t ticks, uint64_t frequency)
{
    U64Words a = {{(uint32_t)ticks, (uint32_t)(ticks >> 32)}};
    U64Words million = {{1000000, 0}};
    U64Words divisor = {{(uint32_t)frequency, (uint32_t)(frequency >> 32)}};
    U128Words product;
    U64Words quotient;
    // U64Words hold the low word first. For example, 3000000 ticks at 10000000 per second become
    // 3000000000000 / 10000000 = 300000 microseconds.
    MultiplyU64ToU128(&a, &million, &product);
    DivideU128ByU64(&product, &divisor, &quotient);
    return (uint64_t)quotient.w[1] << 32 | quotient.w[0];
}

uint64_t GetMicrosecondCount(int useTsc)
{
    // The time-stamp counter is used only with a nonzero rate, because that rate is the divisor.
    if (useTsc == 1 && Core.TscAvailable == 1 && Core.LibraryStarted == 1 && Core.TscTicksPerSecond)
        return ScaleToMicroseconds(__rdtsc(), Core.TscTicksPerSecond);
    // A zero frequency would leave nothing to divide by, so it drops through to the millisecond
    // count.
    if (Core.HasPerformanceCounter == 1 && Core.PerformanceFrequency > 0) {
        LARGE_INTEGER count;
        QueryPerformanceCounter(&count);
        return ScaleToMicroseconds((uint64_t)count.QuadPart, (uint64_t)Core.PerformanceFrequency);
    }
    // Last resort, at millisecond resolution: successive values step by 1000.
    return (uint64_t)timeGetTime() * 1000;
}

int GetLocalDateTime(DateTimeFields *fields)
{
    SYSTEMTIME t;
    // SYSTEMTIME's WORD fields widen into the int fields; the result is always 0.
    GetLocalTime(&t);
    *fields = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return 0;
}
