// The movie code's call table over the real platform.
#include "movie/movie_calls.h"
#include <objbase.h>

static HRESULT CreateObject(REFCLSID clsid, DWORD context, REFIID iid, void **out)
{
    return CoCreateInstance(clsid, nullptr, context, iid, out);
}

static const MovieCallTable PlatformMovieCalls = {
    CreateObject,
};

const MovieCallTable *MovieCalls = &PlatformMovieCalls;
