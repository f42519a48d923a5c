#include "fake_clock.h"
#include "core/clock.h"

std::atomic<int> FakeClock::Ahead;
int FakeClock::Step;
static int (*RealClock)();

FakeClock::FakeClock(int stepPerReading) : OldClock(MillisecondClockHook), OldWait(MillisecondWaitHook)
{
    RealClock = OldClock;
    Ahead = 0;
    Step = stepPerReading;
    MillisecondClockHook = Read;
    MillisecondWaitHook = Wait;
}

FakeClock::~FakeClock()
{
    MillisecondClockHook = OldClock;
    MillisecondWaitHook = OldWait;
}

int FakeClock::Now() { return RealClock() + Ahead; }
int FakeClock::Read() { return RealClock() + (Ahead += Step); }

void FakeClock::Wait(int ms) { Ahead += ms; }
