// The core's platform calls as a test wants them, for as long as one of these
// lives: a copy of the table in place, in which the test replaces the slots it
// fakes. The table that was in place before comes back at the end.
#pragma once
#include "core/core_calls.h"

struct FakeCoreCalls {
    FakeCoreCalls() : Calls(*CoreCalls), Previous(CoreCalls) { CoreCalls = &Calls; }
    ~FakeCoreCalls() { CoreCalls = Previous; }
    FakeCoreCalls(const FakeCoreCalls &) = delete;
    FakeCoreCalls &operator=(const FakeCoreCalls &) = delete;

    CoreCallTable Calls;
    const CoreCallTable *const Previous;
};
