// The IUnknown part of the tests' fake COM objects: no interface is handed
// out by QueryInterface, and the last Release deletes the object.
#pragma once
#include <windows.h>

template <class Interface> struct FakeUnknown : Interface {
    ULONG Refs = 1;
    virtual ~FakeUnknown() = default;
    STDMETHOD(QueryInterface)(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++Refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        if (--Refs) return Refs;
        delete this;
        return 0;
    }
};
