#include "window/ime_calls.h"

// WINNLSEnableIME is looked up at run time: not every import library has it.
static BOOL WINAPI CallWinnlsEnableIme(HWND window, BOOL enable)
{
    typedef BOOL(WINAPI * EnableImeProc)(HWND, BOOL);
    static EnableImeProc proc = (EnableImeProc)(void *)GetProcAddress(GetModuleHandleA("user32.dll"), "WINNLSEnableIME");
    return proc ? proc(window, enable) : FALSE;
}

const ImeCallTable RealImeCalls = {
    ImmGetContext,         ImmReleaseContext, ImmGetCompositionStringA, ImmSetCompositionStringA, ImmNotifyIME,
    ImmGetCandidateListA,  ImmGetOpenStatus,  ImmSetOpenStatus,         CallWinnlsEnableIme,
};

ImeCallTable ImeCalls = RealImeCalls;
