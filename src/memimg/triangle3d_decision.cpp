/*
 * Checks at compile time that the triangle's combinations pack densely into 360 indices with the
 * vertex-colour keys first, and picks one triangle's span loop. The decision fixes the colour
 * source first, then refuses kinds other than the two colour kinds and modes above 4. In the
 * bright family it folds or refuses some parameter values before packing the key.
 */
#include "memimg/triangle3d_decision.h"
#include "memimg/memimg.h"

static_assert(Triangle3DLoops == 360, "one span loop per combination");
static_assert(EncodeTriangle3DKey(DecodeTriangle3DKey(Triangle3DLoops - 1)) == Triangle3DLoops - 1, "key packing");
// The first white-bright key encodes to 120, so keys 0 to 119 are the vertex-colour loops.
static_assert(EncodeTriangle3DKey({Tri3DWhiteBright, 0, 0, 0, 0, 0}) == Triangle3DVertexLoops, "vertex loops first");

int ChooseTriangle3DLoop(int vertexColour, int kind, int paletteFlag, int alphaFlag, uint32_t mode, int param,
                         int blendGraph, uint32_t bright, int trans)
{
    Triangle3DKey k = {};
    // Only the low 24 bits count: 0x12FFFFFF is white bright, 0xFFFFFE is not.
    k.Source = vertexColour ? Tri3DVertexColour : (bright & 0xFFFFFF) == 0xFFFFFF ? Tri3DWhiteBright : Tri3DBright;
    if (kind != MemImgColor16 && kind != MemImgColor32) return -1;
    k.Kind = kind;
    k.Texture = paletteFlag == 1 ? Tri3DPalette : alphaFlag == 1 ? Tri3DAlpha : Tri3DDirect;
    if (mode > 4) return -1;
    if (k.Source != Tri3DVertexColour) {
        // Only the bright family tests the parameter; mode 3 with a palette
        // texture runs even at 0.
        if (mode == 1 && param == 255) mode = 0;
        if ((mode == 1 || mode == 2) && param == 0) return -1;
        if (mode == 3 && param == 0 && k.Texture != Tri3DPalette) return -1;
    }
    k.Mode = (int)mode;
    k.Blend = blendGraph ? 1 : 0;
    k.Trans = trans ? 1 : 0;
    return EncodeTriangle3DKey(k);
}
