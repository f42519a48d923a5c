// The two places where the platform hands a function over in a type of its
// own: GetProcAddress answers FARPROC, and a window's procedure travels as a
// LONG_PTR. Nothing else converts a function: these take and give the exact
// function type, so that the 32-bit build refuses one of another calling
// convention (the 64-bit build has one convention and would never notice).
#pragma once
#include <windows.h>
#include <type_traits>

// The export `name` of `module` as `Function *`, null when it is missing.
// `Function` is the export's function type with its convention, best taken
// from the platform's declaration: FindExport<decltype(DirectDrawEnumerateExA)>.
template <typename Function>
Function *FindExport(HMODULE module, const char *name)
{
    static_assert(std::is_function<Function>::value, "a function type, not a pointer or an object");
    // Through void (*)(), the one function type GCC takes as "any function".
    return reinterpret_cast<Function *>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

inline WNDPROC GetWindowProcedure(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

// Puts `procedure` in place and answers the one it replaced.
inline WNDPROC SetWindowProcedure(HWND window, WNDPROC procedure)
{
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}
