// The debugger output (OutputDebugStringA) through a seam, so that tests can
// read what the library sends there.
#pragma once

extern void (*DebugOutputHook)(const char *text);
void OutputDebugText(const char *text);
