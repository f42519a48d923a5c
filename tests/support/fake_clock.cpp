/*
 * Keeps the real clock of the table that was in place before and installs Read and Wait in the
 * copy. Every reading is that real count plus what the waits and steps have added.
 */
#include "fake_clock.h"

std::atomic<int> FakeClock::Ahead;
int FakeClock::Step;
static uint32_t (*RealClock)();

FakeClock::FakeClock(int stepPerReading)
{
    RealClock = Clock.Previous->Milliseconds;
    Ahead = 0;
    Step = stepPerReading;
    Clock.Calls.Milliseconds = Read;
    Clock.Calls.Wait = Wait;
}

int FakeClock::Now() { return (int)RealClock() + Ahead; }
uint32_t FakeClock::Read() { return (uint32_t)((int)RealClock() + (Ahead += Step)); }

void FakeClock::Wait(uint32_t ms) { Ahead += (int)ms; }
