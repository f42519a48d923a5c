// The flat software triangle: one triangle with whole-pixel corners drawn into
// a MEMIMG, either mapping a source MEMIMG onto it affinely or filling it with
// one colour, under the current blend mode, parameter, bright and clip. The
// deformed (four-corner) graph draw of the software path draws its two
// triangles with it.
#pragma once
#include "memimg/memimg.h"
#include <stdint.h>

// One corner: x, y in destination pixels, u, v in source texels.
struct TriangleVertex2D {
    int32_t x, y, u, v;
};

// Three corners in any order and either winding.
struct TexturedTriangle2D {
    TriangleVertex2D v[3];
};

// Fills the triangle on dest. With src, each pixel shows the texel at its
// interpolated (u, v) (texels outside the source leave the pixel alone), with
// trans nonzero leaving out the source's key colour (or weighing by its alpha
// channel) and blend, a Mono8 image read at the same texel, weighing each
// pixel. Without src every pixel gets colour, a raw destination pixel value;
// trans and blend are then not used. Draws nothing, silently, when the kinds
// differ, dest has a palette or alpha, a source or destination is not a colour
// kind, blend is smaller than src, the corners are collinear, the mode is
// above 4, or the parameter is 0 in modes 1 to 3 (a palette source still draws
// in mode 3). Writes only pixels inside the triangle and the draw clip.
void RenderMEMIMGTriangle2D(MEMIMG *dest, const MEMIMG *src, const TexturedTriangle2D *tri, int trans,
                            const MEMIMG *blend, int colour);

// Test seam: told the key of the kernel of every triangle that reaches one
// (also when Kernels.Reference draws with the plain reference in its
// place); see Triangle2DKernelName.
extern void (*Triangle2DKernelTrace)(int keyIndex);
