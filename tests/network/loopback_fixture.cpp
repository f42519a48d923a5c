/*
 * Holds the storage for the fixture's static log capture and the flag that records whether the
 * suite's system start succeeded.
 */
#include "loopback_fixture.h"

std::unique_ptr<LogCapture> LoopbackTest::log;
bool LoopbackTest::started;
