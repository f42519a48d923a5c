// The core's platform calls as a test wants them, for as long as one of these
// lives: a copy of the table in place, in which the test replaces the slots it
// fakes. The table that was in place before comes back at the end.
#pragma once
#include "call_table_override.h"
#include "core/core_calls.h"

using FakeCoreCalls = CallTableOverride<CoreCallTable, CoreCalls>;
