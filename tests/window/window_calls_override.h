// A test's own copy of the window's call table, in place while it lives.
#pragma once
#include "call_table_override.h"
#include "window/window_calls.h"

using WindowCallsOverride = CallTableOverride<WindowCallTable, WindowCalls>;
