// ScreenVertex: one transformed vertex of a polygon draw, as the Direct3D
// renderer and the software perspective triangles take it. Three consecutive
// records make one triangle.
#pragma once
#include <stdint.h>

struct ScreenVertex {
    float x, y;        // draw-screen pixels; a pixel's centre lies at +0.5
    float z;           // depth: 0 at the near plane, 1 at the far plane
    float rhw;         // reciprocal of the homogeneous w
    uint8_t b, g, r, a;  // vertex colour, blue first
    float u, v;        // texture coordinates: 0 to 1 spans the texture
};

static_assert(sizeof(ScreenVertex) == 28, "ScreenVertex is the 28-byte transformed vertex");
