// The real Direct3D calls with DrawPrimitive counted on the way, for tests on
// the display that report or bound the calls a draw makes.
#pragma once
#include "d3d/d3d_calls.h"

inline const D3DCallTable *RealCalls;
inline D3DCallTable CountingCalls;
inline int DrawPrimitiveCalls;

inline int32_t CountDrawPrimitive(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices,
                                  uint32_t count, uint32_t flags)
{
    DrawPrimitiveCalls++;
    return RealCalls->DrawPrimitive(device, primitive, fvf, vertices, count, flags);
}

// Puts the counting table in place of the real one, the count at 0.
inline void InstallDrawPrimitiveCount()
{
    RealCalls = D3DCalls;
    CountingCalls = *RealCalls;
    CountingCalls.DrawPrimitive = CountDrawPrimitive;
    D3DCalls = &CountingCalls;
    DrawPrimitiveCalls = 0;
}
inline void RemoveDrawPrimitiveCount() { D3DCalls = RealCalls; }
