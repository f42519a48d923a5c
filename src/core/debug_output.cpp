#include "core/debug_output.h"
#include <windows.h>

static void OutputDebugStringDefault(const char *text) { OutputDebugStringA(text); }
void (*DebugOutputHook)(const char *text) = OutputDebugStringDefault;

void OutputDebugText(const char *text)
{
    DebugOutputHook(text);
}
