// Morva's clocks: a millisecond count, a 64-bit microsecond count and the local
// date and time.
#pragma once
#include <stdint.h>

struct DateTimeFields {
    int Year, Month, Day, Hour, Minute, Second;
};

// timeGetTime: milliseconds since Windows started, wrapping after about 49.7 days.
int GetMillisecondCount(int unused = 0);
// Sleeps for ms milliseconds of that count. Both go through the core's call
// table, so that a rule about the time between two events can be checked with
// a test's stand-ins, without real time.
void WaitMilliseconds(int ms);
// From the time-stamp counter (flag 1, once started), the performance counter,
// or the millisecond count times 1000.
uint64_t GetMicrosecondCount(int useTsc = 0);
int GetLocalDateTime(DateTimeFields *fields);
