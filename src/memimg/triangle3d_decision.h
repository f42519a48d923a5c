// The span loops of the perspective triangle and the decision that picks one
// per triangle. A loop is named by its combination (colour source, pixel kind,
// texture form, blend mode, blend graph, transparency); the combinations pack
// densely into 360 indices, 120 for the vertex colours and 240 for the bright.
#pragma once
#include "memimg/kernel_key.h"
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

template <>
struct KernelKeyLayout<Triangle3DKey> {
    static constexpr const char *Prefix = "tri3d";
    static constexpr KernelKeyField<Triangle3DKey> Fields[] = {
        {&Triangle3DKey::Source, 3, {".vertex", ".white", ".bright"}},
        {&Triangle3DKey::Kind, 2, {".c16", ".c32"}},
        {&Triangle3DKey::Texture, 3, {".palette", ".direct", ".alpha"}},
        {&Triangle3DKey::Mode, 5, {".mode0", ".mode1", ".mode2", ".mode3", ".mode4"}},
        {&Triangle3DKey::Blend, 2, {"", ".blend"}},
        {&Triangle3DKey::Trans, 2, {"", ".trans"}},
    };
};

enum {
    Triangle3DLoops = KernelKeySpace<Triangle3DKey>(),
    Triangle3DVertexLoops = Triangle3DLoops / 3,
};

constexpr int EncodeTriangle3DKey(const Triangle3DKey &k) { return EncodeKernelKey(k); }
constexpr Triangle3DKey DecodeTriangle3DKey(int i) { return DecodeKernelKey<Triangle3DKey>(i); }

// The decision, once per triangle: the index of the span loop, or -1 when the
// triangle draws nothing (a kind other than the two colour kinds, a mode above
// 4 taken unsigned, and in the bright family parameter 0 in modes 1 and 2 and
// in mode 3 with a direct texture). The bright family's mode 1 at parameter
// 255 runs the mode-0 loops. The flags count as the renderer counts them:
// palette and alpha only when exactly 1, the others when nonzero.
int ChooseTriangle3DLoop(int vertexColour, int kind, int paletteFlag, int alphaFlag, uint32_t mode, int param,
                         int blendGraph, uint32_t bright, int trans);

// A loop's name, such as "tri3d.vertex.c16.alpha.mode2.blend.trans".
inline const char *Triangle3DLoopName(int keyIndex) { return KernelKeyName<Triangle3DKey>(keyIndex); }
