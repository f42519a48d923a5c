// The three pre-transformed vertex formats of the vertex batch. Colours are
// 0xAARRGGBB. Untextured draws take ColorVertex, textured ones ScreenVertex and
// draws through a blend graph BlendVertex, whose blend-texture coordinates come
// first (stage 0 reads set 0, stages 1 and 2 read set 1).
#pragma once
#include "d3d/d3d_values.h"
#include "memimg/screen_vertex.h"
#include <stddef.h>
#include <stdint.h>
#include <string.h>

struct ColorVertex {
    float x, y, z, rhw;
    uint32_t Diffuse;
};

struct BlendVertex {
    float x, y, z, rhw;
    uint32_t Diffuse, Specular;
    float BlendU, BlendV;
    float u, v;
};

static_assert(sizeof(ColorVertex) == 20, "ColorVertex is 20 bytes");
static_assert(sizeof(BlendVertex) == 40, "BlendVertex is 40 bytes");

enum VertexFormatIndex { VertexFormatColor = 0, VertexFormatScreen = 1, VertexFormatBlend = 2 };

// Each buffer holds about 64 KB of vertices.
const int ColorVertexCapacity = 3225;
const int ScreenVertexCapacity = 2340;
const int BlendVertexCapacity = 1638;

const uint32_t ColorVertexFvf = FvfXyzRhw | FvfDiffuse;
const uint32_t ScreenVertexFvf = FvfXyzRhw | FvfDiffuse | FvfTex1;
const uint32_t BlendVertexFvf = FvfXyzRhw | FvfDiffuse | FvfSpecular | FvfTex2;

// Per format index: vertex size, FVF code and batch capacity.
extern const int VertexFormatSize[3];
extern const uint32_t VertexFormatFvf[3];
extern const int VertexFormatCapacity[3];

// A ScreenVertex's colour from 0xAARRGGBB: its bytes, blue first, are the
// colour as a little-endian word, stored at once (byte by byte the compiler
// keeps four stores).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "vertex colours are stored as little-endian words");
static_assert(offsetof(ScreenVertex, a) == offsetof(ScreenVertex, b) + 3, "b, g, r, a lie together");
inline void SetScreenVertexColour(ScreenVertex *v, uint32_t colour) { memcpy(&v->b, &colour, sizeof colour); }
