/*
 * Checks the microsecond, millisecond and local-time readers against the Windows calls they rest
 * on. The microsecond reader uses two fields in the shared Core state, the counter flag and the
 * frequency, and each test switches it between the performance counter and timeGetTime.
 * ClockFields copies those two fields when it is built and writes them back when it goes out of
 * scope, so a test can change them without affecting later tests.
 */
#include "core/clock.h"
#include "core/core_state.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

namespace {
struct ClockFields {
    int has;
    int64_t freq;
    ClockFields() : has(Core.HasPerformanceCounter), freq(Core.PerformanceFrequency) {}
    ~ClockFields()
    {
        Core.HasPerformanceCounter = has;
        Core.PerformanceFrequency = freq;
    }
};
}  // namespace

TEST(Clock, MicrosecondsNeverGoBackwards)
{
    ClockFields saved;
    LARGE_INTEGER f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    // Runs the same monotonic check on both paths: 1 uses the performance counter with the real
    // frequency, 0 falls back to timeGetTime.
    for (int counter : {1, 0}) {
        Core.HasPerformanceCounter = counter;
        Core.PerformanceFrequency = f.QuadPart;
        uint64_t last = GetMicrosecondCount(0);
        for (int i = 0; i < 200000; i++) {
            uint64_t now = GetMicrosecondCount(0);
            ASSERT_GE(now, last) << "call " << i << (counter ? " (performance counter)" : " (timeGetTime)");
            last = now;
        }
    }
}

TEST(Clock, WithoutACounterMicrosecondsAreMillisecondsTimesAThousand)
{
    ClockFields saved;
    Core.HasPerformanceCounter = 0;
    DWORD before = timeGetTime();
    uint64_t us = GetMicrosecondCount(0);
    DWORD after = timeGetTime();
    // On the fallback path the value is milliseconds times 1000, so the remainder is 0, and the
    // milliseconds must lie between the two timeGetTime reads taken around the call.
    EXPECT_EQ(us % 1000, 0u);
    EXPECT_GE(us / 1000, before);
    EXPECT_LE(us / 1000, after);
}

TEST(Clock, CounterMicrosecondsFollowTheCounter)
{
    ClockFields saved;
    LARGE_INTEGER f, c0, c1;
    QueryPerformanceFrequency(&f);
    Core.HasPerformanceCounter = 1;
    Core.PerformanceFrequency = f.QuadPart;
    QueryPerformanceCounter(&c0);
    uint64_t us = GetMicrosecondCount(0);
    QueryPerformanceCounter(&c1);
    // The bounds are the counter reads taken before and after, turned into microseconds in long
    // double so the product with 1000000 is not done in 64-bit integers; the ±1 allows for
    // rounding.
    EXPECT_GE(us, (uint64_t)((long double)c0.QuadPart * 1000000 / f.QuadPart) - 1);
    EXPECT_LE(us, (uint64_t)((long double)c1.QuadPart * 1000000 / f.QuadPart) + 1);
}

TEST(Clock, MillisecondsAndLocalTime)
{
    DWORD before = timeGetTime();
    int ms = GetMillisecondCount();
    // The difference is unsigned, so a value earlier than before wraps to a huge number and fails
    // the < 1000 check; the two checks together hold the result within one second after before.
    EXPECT_GE((DWORD)ms - before, 0u);
    EXPECT_LT((DWORD)ms - before, 1000u);

    SYSTEMTIME t;
    DateTimeFields f;
    // Retries until both reads fall in the same second, so a tick between them cannot make the
    // field comparisons below fail.
    for (;;) {  // read both within one second
        GetLocalTime(&t);
        EXPECT_EQ(GetLocalDateTime(&f), 0);
        if (f.Second == t.wSecond) break;
    }
    EXPECT_EQ(f.Year, t.wYear);
    EXPECT_EQ(f.Month, t.wMonth);
    EXPECT_EQ(f.Day, t.wDay);
    EXPECT_EQ(f.Hour, t.wHour);
    EXPECT_EQ(f.Minute, t.wMinute);
}
