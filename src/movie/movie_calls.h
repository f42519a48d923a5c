// The movie code's platform calls go through one table, so that tests can hand
// it fake DirectShow objects with their own steps and failures, or count the
// real ones.
#pragma once
#include <windows.h>

struct MovieCallTable {
    // CoCreateInstance: the filter graph and the multimedia stream.
    HRESULT (*CreateObject)(REFCLSID clsid, DWORD context, REFIID iid, void **out);
};

extern const MovieCallTable *MovieCalls;
