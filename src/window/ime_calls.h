// The input method calls of the main window, through a table that tests
// replace: there is no input method to compose with on a headless display.
#pragma once
#include <windows.h>
#include <imm.h>

struct ImeCallTable {
    HIMC(WINAPI *GetContext)(HWND);
    BOOL(WINAPI *ReleaseContext)(HWND, HIMC);
    LONG(WINAPI *GetCompositionString)(HIMC, DWORD, LPVOID, DWORD);
    BOOL(WINAPI *SetCompositionString)(HIMC, DWORD, LPVOID, DWORD, LPVOID, DWORD);
    BOOL(WINAPI *NotifyIme)(HIMC, DWORD, DWORD, DWORD);
    DWORD(WINAPI *GetCandidateList)(HIMC, DWORD, LPCANDIDATELIST, DWORD);
    BOOL(WINAPI *GetOpenStatus)(HIMC);
    BOOL(WINAPI *SetOpenStatus)(HIMC, BOOL);
    BOOL(WINAPI *EnableWindowIme)(HWND, BOOL);  // WINNLSEnableIME
};

extern ImeCallTable ImeCalls;
// The real calls, for a test to put back.
extern const ImeCallTable RealImeCalls;
