// The library's millisecond clock under a test's control, for as long as one
// of these lives: the real count, plus the whole of each wait that the library
// asks for (which returns at once), plus a step at each reading when one is
// given (so that a loop bounded by the count ends after a number of passes,
// not of milliseconds). A rule about the time between two events is then
// checked in the library's own count, whatever the load on the machine and
// however the platform's clocks and sleeps drift against each other.
#pragma once
#include "fake_core_calls.h"
#include <atomic>
#include <stdint.h>

struct FakeClock {
    explicit FakeClock(int stepPerReading = 0);
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    // The count now, as the library would read it (without the step).
    static int Now();

private:
    static std::atomic<int> Ahead;  // what the waits and steps added
    static int Step;
    static uint32_t Read();
    static void Wait(uint32_t ms);
    FakeCoreCalls Clock;
};
