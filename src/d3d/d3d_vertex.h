// The three pre-transformed vertex formats of the vertex batch. Colours are
// 0xAARRGGBB. Untextured draws take ColorVertex, textured ones ScreenVertex and
// draws through a blend graph BlendVertex, whose blend-texture coordinates come
// first (stage 0 reads set 0, stages 1 and 2 read set 1).
#pragma once
#include "d3d/d3d_values.h"
#include "graphics/screen_vertex.h"
#include <stdint.h>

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

// A ScreenVertex's colour from 0xAARRGGBB.
inline void SetScreenVertexColour(ScreenVertex *v, uint32_t colour)
{
    v->b = (uint8_t)colour;
    v->g = (uint8_t)(colour >> 8);
    v->r = (uint8_t)(colour >> 16);
    v->a = (uint8_t)(colour >> 24);
}
