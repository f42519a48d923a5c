// The platform calls of the window that tests answer themselves, through one
// table: there is no input method to compose with on a headless display, and
// Wine never reports a 24-bit desktop.
#pragma once
#include <windows.h>
#include <imm.h>

struct WindowCallTable {
    // The input method of the main window.
    HIMC(WINAPI *GetContext)(HWND window);  // ImmGetContext
    BOOL(WINAPI *ReleaseContext)(HWND window, HIMC context);
    LONG(WINAPI *GetCompositionString)(HIMC context, DWORD which, LPVOID buffer, DWORD size);
    BOOL(WINAPI *SetCompositionString)(HIMC context, DWORD index, LPVOID composition, DWORD compositionSize,
                                       LPVOID reading, DWORD readingSize);
    BOOL(WINAPI *NotifyIme)(HIMC context, DWORD action, DWORD index, DWORD value);
    DWORD(WINAPI *GetCandidateList)(HIMC context, DWORD index, LPCANDIDATELIST list, DWORD size);
    BOOL(WINAPI *GetOpenStatus)(HIMC context);
    BOOL(WINAPI *SetOpenStatus)(HIMC context, BOOL open);
    BOOL(WINAPI *EnableWindowIme)(HWND window, BOOL enable);  // WINNLSEnableIME

    // The desktop's planes and bits per pixel.
    int(WINAPI *GetDeviceCaps)(HDC dc, int index);
};

extern const WindowCallTable *WindowCalls;
