// Tests build the blend tables once, as the DirectDraw start does.
#pragma once
#include "memimg/blend_tables.h"

inline void EnsureBlendTables()
{
    static bool built = (BuildBlendTables(), true);
    (void)built;
}
