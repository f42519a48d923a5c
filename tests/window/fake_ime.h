// An input method for tests, in the window's call table: it holds a
// composition, a result, a cursor, clauses, a candidate list and an open
// status, and records the calls that change something, in order.
#pragma once
#include "window_calls_override.h"
#include <string>
#include <vector>

// Each instance puts its functions into its own Override table on construction, and every function
// reaches the state through Current, so only the instance made last answers the calls; the
// destructor sets Current to null, so the calls need a FakeIme still alive.
struct FakeIme {
    std::string Composition, Result;
    int CursorBytes = 0;
    // The clause offsets are handed out as their raw bytes, four per entry, when GCS_COMPCLAUSE is
    // read.
    std::vector<unsigned> Clauses;
    DWORD CandidateSize = 0;
    // Only the filling call fails (returns 0); the size query with a null list still reports
    // CandidateSize.
    bool CandidateReadFails = false;
    BOOL Open = FALSE;
    int OpenStatusReads = 0;
    // Only calls that change something are recorded; reads and the context calls leave no entry.
    std::vector<std::string> Calls;
    WindowCallsOverride Override;

    static FakeIme *Current;
    // The one context handle the fake hands out; its functions ignore the handle they get back,
    // and tests compare it with the value written in log lines.
    static HIMC Context() { return (HIMC)0x1234; }

    FakeIme()
    {
        Current = this;
        WindowCallTable &t = Override.Calls;
        t.GetContext = GetContext;
        t.ReleaseContext = ReleaseContext;
        t.GetCompositionString = GetCompositionString;
        t.SetCompositionString = SetCompositionString;
        t.NotifyIme = NotifyIme;
        t.GetCandidateList = GetCandidateList;
        t.GetOpenStatus = GetOpenStatus;
        t.SetOpenStatus = SetOpenStatus;
        t.EnableWindowIme = EnableWindowIme;
    }
    ~FakeIme() { Current = nullptr; }

    static HIMC WINAPI GetContext(HWND) { return Context(); }
    static BOOL WINAPI ReleaseContext(HWND, HIMC) { return TRUE; }
    static LONG WINAPI GetCompositionString(HIMC, DWORD which, LPVOID out, DWORD size)
    {
        FakeIme &f = *Current;
        // The cursor position is the return value itself and nothing is copied; every other kind
        // copies at most size bytes and returns the count copied, so a 1500-byte composition read
        // with size 1024 gives 1024. An unknown kind gives 0.
        if (which == GCS_CURSORPOS) return f.CursorBytes;
        std::string bytes = which == GCS_COMPSTR     ? f.Composition
                            : which == GCS_RESULTSTR ? f.Result
                            : which == GCS_COMPCLAUSE ? std::string((const char *)f.Clauses.data(), f.Clauses.size() * 4)
                                                      : std::string();
        if (bytes.size() > size) bytes.resize(size);
        if (out) memcpy(out, bytes.data(), bytes.size());
        return (LONG)bytes.size();
    }
    static BOOL WINAPI SetCompositionString(HIMC, DWORD index, LPVOID comp, DWORD length, LPVOID, DWORD)
    {
        FakeIme &f = *Current;
        // Only SCS_SETSTR replaces the composition, but every call is recorded with the bytes it
        // was given.
        if (index == SCS_SETSTR) f.Composition.assign((const char *)comp, length);
        f.Calls.push_back("SetComposition " + std::string((const char *)comp, length));
        return TRUE;
    }
    static BOOL WINAPI NotifyIme(HIMC, DWORD action, DWORD index, DWORD)
    {
        FakeIme &f = *Current;
        // Only a cancel of the composition string has an effect; any other notice returns TRUE
        // without being recorded.
        if (action == NI_COMPOSITIONSTR && index == CPS_CANCEL) {
            f.Composition.clear();
            f.Calls.push_back("Cancel");
        }
        return TRUE;
    }
    static DWORD WINAPI GetCandidateList(HIMC, DWORD, LPCANDIDATELIST list, DWORD size)
    {
        FakeIme &f = *Current;
        // A null list is the size query; a real read fills all size bytes with 0x5A, so a test can
        // check the last byte of the copy.
        if (!list) return f.CandidateSize;
        if (f.CandidateReadFails) return 0;
        memset(list, 0x5A, size);
        return size;
    }
    static BOOL WINAPI GetOpenStatus(HIMC)
    {
        Current->OpenStatusReads++;
        return Current->Open;
    }
    static BOOL WINAPI SetOpenStatus(HIMC, BOOL open)
    {
        Current->Open = open;
        Current->Calls.push_back(open ? "Open" : "Close");
        return TRUE;
    }
    static BOOL WINAPI EnableWindowIme(HWND, BOOL enable)
    {
        Current->Calls.push_back(enable ? "Enable" : "Disable");
        return TRUE;
    }
};

// An inline definition, so the one pointer is shared by every test file that includes this header.
inline FakeIme *FakeIme::Current = nullptr;
