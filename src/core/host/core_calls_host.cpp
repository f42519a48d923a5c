// Host form of the core's call table for the native build: the core's code that
// reaches the platform is built for Windows only, so natively there is no
// table (as with the renderer's); a native test that wants one installs its own.
#include "core/core_calls.h"

const CoreCallTable *CoreCalls = nullptr;
