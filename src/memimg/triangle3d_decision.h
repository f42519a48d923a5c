// The span loops of the perspective triangle and the decision that picks one
// per triangle. A loop is named by its combination (colour source, pixel kind,
// texture form, blend mode, blend graph, transparency); the combinations pack
// densely into 360 indices, 120 for the vertex colours and 240 for the bright.
#pragma once
#include <stdint.h>

enum Triangle3DSource {
    Tri3DVertexColour = 0,  // the interpolated vertex colours weigh the texel
    Tri3DWhiteBright = 1,   // the draw bright is white: texels as they are
    Tri3DBright = 2,        // the draw bright's rows weigh the texel
};

enum Triangle3DTexture {
    Tri3DPalette = 0,  // one-byte indices into the texture's palette
    Tri3DDirect = 1,   // texels of the kind itself
    Tri3DAlpha = 2,    // direct texels with an alpha byte
};

struct Triangle3DKey {
    int Source, Kind, Texture, Mode, Blend, Trans;
};

enum {
    Triangle3DLoops = 3 * 2 * 3 * 5 * 2 * 2,
    Triangle3DVertexLoops = Triangle3DLoops / 3,
};

constexpr int EncodeTriangle3DKey(const Triangle3DKey &k)
{
    return ((((k.Source * 2 + k.Kind) * 3 + k.Texture) * 5 + k.Mode) * 2 + k.Blend) * 2 + k.Trans;
}

constexpr Triangle3DKey DecodeTriangle3DKey(int i)
{
    Triangle3DKey k = {};
    k.Trans = i % 2, i /= 2;
    k.Blend = i % 2, i /= 2;
    k.Mode = i % 5, i /= 5;
    k.Texture = i % 3, i /= 3;
    k.Kind = i % 2, i /= 2;
    k.Source = i;
    return k;
}

// The decision, once per triangle: the index of the span loop, or -1 when the
// triangle draws nothing (a kind other than the two colour kinds, a mode above
// 4 taken unsigned, and in the bright family parameter 0 in modes 1 and 2 and
// in mode 3 with a direct texture). The bright family's mode 1 at parameter
// 255 runs the mode-0 loops. The flags count as the renderer counts them:
// palette and alpha only when exactly 1, the others when nonzero.
int ChooseTriangle3DLoop(int vertexColour, int kind, int paletteFlag, int alphaFlag, uint32_t mode, int param,
                         int blendGraph, uint32_t bright, int trans);

// A loop's name, such as "tri3d.vertex.c16.alpha.mode2.blend.trans".
const char *Triangle3DLoopName(int keyIndex);
