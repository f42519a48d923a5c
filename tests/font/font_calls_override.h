// A test's own copy of the fonts' GDI call table, in place while it lives: the
// test changes the slots it answers itself, and the table in place before
// comes back at the end.
#pragma once
#include "font/font_calls.h"

struct FontCallsOverride {
    FontCallTable Calls = *FontCalls;
    const FontCallTable *Previous = FontCalls;

    FontCallsOverride() { FontCalls = &Calls; }
    ~FontCallsOverride() { FontCalls = Previous; }
    FontCallsOverride(const FontCallsOverride &) = delete;
    FontCallsOverride &operator=(const FontCallsOverride &) = delete;
};
