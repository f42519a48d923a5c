// The debugger output (OutputDebugStringA, through the core's call table, so
// that tests can read what the library sends there).
#pragma once

void OutputDebugText(const char *text);
