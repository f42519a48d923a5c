/*
 * Forwards text to the debugger through the core's call table.
 */
#include "core/debug_output.h"
#include "core/core_calls.h"

void OutputDebugText(const char *text) { CoreCalls->DebugOutput(text); }
