/*
 * Fills the window's call table with the platform's input-method functions and GetDeviceCaps.
 * WindowCalls points at this table and, not being const itself, can be pointed at another.
 */
#include "window/window_calls.h"
#include "core/platform_function.h"
#include <winnls32.h>

// WINNLSEnableIME is looked up at run time: not every import library has it.
static BOOL WINAPI CallWinnlsEnableIme(HWND window, BOOL enable)
{
    // The export is looked up once, on the first call; if it is missing, every call returns FALSE.
    static decltype(WINNLSEnableIME) *proc =
        FindExport<decltype(WINNLSEnableIME)>(GetModuleHandleA("user32.dll"), "WINNLSEnableIME");
    return proc ? proc(window, enable) : FALSE;
}

static const WindowCallTable SystemCalls = {
    ImmGetContext,
    ImmReleaseContext,
    ImmGetCompositionStringA,
    ImmSetCompositionStringA,
    ImmNotifyIME,
    ImmGetCandidateListA,
    ImmGetOpenStatus,
    ImmSetOpenStatus,
    CallWinnlsEnableIme,
    GetDeviceCaps,
};

const WindowCallTable *WindowCalls = &SystemCalls;
