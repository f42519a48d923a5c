// The stored values of the five blend modes in both pixel kinds and both
// colour sources, pinned: a uniform 8 × 8 texture drawn as a quad over a
// uniform 8 × 8 destination, every pixel once. Then what the choice of loop
// shows in the depth buffer, the flags that count only when exactly 1, and the
// white texture of an untextured triangle.
#include "triangle3d_fixture.h"

namespace {

// Pins the pixel values the fixture's triangle drawer stores: each case fills an 8 × 8 texture and
// an 8 × 8 destination with one value each, draws one quad over the whole destination, and checks
// every pixel against the table's expected value. A table row fixes the pixel kind, whether the
// bright value or the vertex colour tints the texel, the blend mode and its parameter, the texture
// source, an optional blend-graph weight and the transparency flag. The remaining tests use depth
// buffers to see which parameter choices draw at all. They also compare mode 1 at 255 with mode 0
// byte for byte, check flags set to 2, and compare untextured draws with draws over an all-ones
// texture. Each test calls SetTriangleDrawState before it draws, to set the mode, parameter,
// bright value and rectangle.
enum { Bright = 0, Vertex = 1 };
// Marks a case with no blend graph: the weight image is then filled with 0 but never passed,
// because the flag gets a null pointer.
constexpr int None = -1;

// One pinned case, with the fields in the order the Cases rows list them.
struct PixelCase {
    const char *Name;
    // Kind is C16 or C32, Family picks Bright or Vertex and so sets the vertex-colour flag, and
    // Mode and Param go to SetTriangleDrawState unchanged.
    int Kind, Family, Mode, Param;
    // The 0xRRGGBB bright passed with the mode; 0x808080 halves each channel, as in the copy32
    // case that stores 0xCD081018.
    uint32_t BrightValue;
    int Texture;     // Tri3DPalette, Tri3DDirect or Tri3DAlpha
    uint32_t Texel;  // the colour: a palette entry, or the texel without its alpha
    int Alpha;       // texture alpha (Tri3DAlpha)
    int G;           // blend-graph weight, or None
    // Copied straight into the transparency flag; the alpha rows show 0 and 1 giving different
    // results for the same texel.
    int Trans;
    uint32_t Colour;  // vertex colour 0xAARRGGBB
    // Dst fills every destination pixel before the draw; Want is the value every pixel must hold
    // afterwards.
    uint32_t Dst, Want;
};

// A bright with all three channels at 255.
constexpr uint32_t White = 0xFFFFFF;
// Short aliases that keep each table row on one line.
constexpr int C16 = MemImgColor16, C32 = MemImgColor32;
constexpr int Pal = Tri3DPalette, Dir = Tri3DDirect, Alp = Tri3DAlpha;

// Example, "copy32 bright keeps dst byte 3": bright 0x80 halves texel 0x102030 to 0x081018, and
// the destination's 0xCD stays in byte 3, giving 0xCD081018. Example, "p1 32": red 255 × 1 / 256
// floors to 0, blue keeps 255 × 255 / 256, which is 254 (0xFE).
const PixelCase Cases[] = {
    // Mode 0: plain copies; only the white bright's 32-bit copy stores the whole texel.
    {"copy16", C16, Bright, 0, 0, White, Dir, 0xF81F, 0, None, 0, 0, 0x1234, 0xF81F},
    {"copy32 white keeps texel byte 3", C32, Bright, 0, 0, White, Dir, 0xAB102030, 0, None, 0, 0, 0xCD000000, 0xAB102030},
    {"copy32 palette entry whole", C32, Bright, 0, 0, White, Pal, 0x7F0A0B0C, 0, None, 0, 0, 0, 0x7F0A0B0C},
    {"copy32 bright keeps dst byte 3", C32, Bright, 0, 0, 0x808080, Dir, 0xAB102030, 0, None, 0, 0, 0xCD000000, 0xCD081018},
    {"red bright 16", C16, Bright, 0, 0, 0xFF0000, Dir, 0xFFFF, 0, None, 0, 0, 0x1234, 0xF800},
    {"bright 128 16", C16, Bright, 0, 0, 0x808080, Dir, 0xFFFF, 0, None, 0, 0, 0, 0x7BEF},
    {"vertex 255 16", C16, Vertex, 0, 0, White, Dir, 0xFFFF, 0, None, 0, 0xFFFFFFFF, 0, 0xF7DE},
    {"vertex 255 32 keeps byte 3", C32, Vertex, 0, 0, White, Dir, 0xEEFFFFFF, 0, None, 0, 0xFFFFFFFF, 0x55000000, 0x55FEFEFE},
    {"vertex 0", C32, Vertex, 0, 0, White, Dir, 0x00FFFFFF, 0, None, 0, 0x00000000, 0x55123456, 0x55000000},
    {"alpha 255 weighs without trans", C16, Bright, 0, 0, White, Alp, 0xFFFF, 255, None, 0, 0, 0, 0xF7DE},
    {"alpha 0 rewrites d", C16, Bright, 0, 0, White, Alp, 0xFFFF, 0, None, 0, 0, 0x1234, 0x1234},
    {"alpha 255 with trans is exact", C16, Bright, 0, 0, White, Alp, 0xFFFF, 255, None, 1, 0, 0, 0xFFFF},
    {"alpha 255 with trans copies alpha", C32, Bright, 0, 0, White, Alp, 0x00102030, 255, None, 1, 0, 0x44000000, 0xFF102030},
    {"alpha 0 with trans skipped", C32, Bright, 0, 0, White, Alp, 0x00FFFFFF, 0, None, 1, 0, 0x44123456, 0x44123456},
    {"g 0 keeps", C32, Bright, 0, 0, White, Dir, 0x00FFFFFF, 0, 0, 0, 0, 0x44123456, 0x44123456},
    {"g 255 stops short", C32, Bright, 0, 0, White, Dir, 0x00FFFFFF, 0, 255, 0, 0, 0x44000000, 0x44FEFEFE},
    {"g 128 a 128 quarter", C32, Bright, 0, 0, White, Alp, 0x00FFFFFF, 128, 128, 0, 0, 0, 0x003F3F3F},
    {"g 1 floors", C32, Bright, 0, 0, White, Dir, 0x0000FF00, 0, 1, 0, 0, 0x000000FF, 0x000000FE},
    {"g 128 both ways", C16, Bright, 0, 0, White, Dir, 0x001F, 0, 128, 0, 0, 0xF800, 0x780F},
    {"g a 255", C16, Bright, 0, 0, White, Alp, 0xFFFF, 255, 255, 0, 0, 0, 0xF7DE},
    {"g a 255 32", C32, Bright, 0, 0, White, Alp, 0x00FFFFFF, 255, 255, 0, 0, 0, 0x00FDFDFD},
    {"mode 1 at 255 copies", C16, Bright, 1, 255, White, Dir, 0xF81F, 0, None, 0, 0, 0x1234, 0xF81F},

    // Mode 1: 16-bit bright by the signed table (toward d), 32-bit by p / 256 (floor).
    {"p128 16 up", C16, Bright, 1, 128, White, Dir, 0x001F, 0, None, 0, 0, 0x0000, 0x000F},
    {"p128 16 down", C16, Bright, 1, 128, White, Dir, 0x0000, 0, None, 0, 0, 0x001F, 0x0010},
    {"p4 16 no change", C16, Bright, 1, 4, White, Dir, 0xFFFF, 0, None, 0, 0, 0x0000, 0x0000},
    {"p8 16 green only", C16, Bright, 1, 8, White, Dir, 0xFFFF, 0, None, 0, 0, 0x0000, 0x0020},
    {"p128 32", C32, Bright, 1, 128, White, Dir, 0x00FF0000, 0, None, 0, 0, 0x660000FF, 0x667F007F},
    {"p1 32", C32, Bright, 1, 1, White, Dir, 0x00FF0000, 0, None, 0, 0, 0x660000FF, 0x660000FE},
    {"alpha 255 trans table", C16, Bright, 1, 128, White, Alp, 0x0000, 255, None, 1, 0, 0x001F, 0x0010},
    {"alpha 255 no trans weighed", C16, Bright, 1, 128, White, Alp, 0x0000, 255, None, 0, 0, 0x001F, 0x000F},
    {"alpha 0 trans skipped", C16, Bright, 1, 128, White, Alp, 0xFFFF, 0, None, 1, 0, 0x1234, 0x1234},
    {"g 255 p 254", C32, Bright, 1, 254, White, Dir, 0x00FFFFFF, 0, 255, 0, 0, 0x00000000, 0x00FCFCFC},
    {"g a 255 p 254 over 0", C32, Bright, 1, 254, White, Alp, 0x00FFFFFF, 255, 255, 0, 0, 0x00000000, 0x00FBFBFB},
    {"g a 255 p 254 over 255", C32, Bright, 1, 254, White, Alp, 0x00000000, 255, 255, 0, 0, 0x00FFFFFF, 0x00030303},
    {"vertex alpha 0 keeps", C16, Vertex, 1, 128, White, Dir, 0xFFFF, 0, None, 0, 0x00FFFFFF, 0x1234, 0x1234},
    {"vertex alpha 255 32", C32, Vertex, 1, 0, White, Dir, 0x00C9C9C9, 0, None, 0, 0xFFFFFFFF, 0xAA000000, 0xAAC7C7C7},
    {"vertex alpha 255 16", C16, Vertex, 1, 0, White, Dir, 0x001F, 0, None, 0, 0xFFFFFFFF, 0x0000, 0x001D},
    {"vertex white over black", C32, Vertex, 1, 255, White, Dir, 0x00FFFFFF, 0, None, 0, 0xFFFFFFFF, 0, 0x00FDFDFD},

    // Mode 2: the packed add with its low bits; byte 3 takes the red carry.
    {"add p255", C16, Bright, 2, 255, White, Dir, 0xFFFF, 0, None, 0, 0, 0x1234, 0xFFFF},
    {"add p128", C16, Bright, 2, 128, White, Dir, 0xFFFF, 0, None, 0, 0, 0x0000, 0x7BEF},
    {"add p1 16 nothing", C16, Bright, 2, 1, White, Dir, 0xFFFF, 0, None, 0, 0, 0x1234, 0x1234},
    {"add p1 32 one", C32, Bright, 2, 1, White, Dir, 0x000000FF, 0, None, 0, 0, 0x00000010, 0x00000011},
    {"add bright then p", C16, Bright, 2, 128, 0x808080, Dir, 0xFFFF, 0, None, 0, 0, 0x0000, 0x39E7},
    {"add green 1+1", C16, Bright, 2, 255, White, Dir, 0x0020, 0, None, 0, 0, 0x0020, 0x0020},
    {"add red 1+1", C16, Bright, 2, 255, White, Dir, 0x0800, 0, None, 0, 0, 0x0800, 0x0800},
    {"add blue carry", C16, Bright, 2, 255, White, Dir, 0x001F, 0, None, 0, 0, 0x0001, 0x003F},
    {"add red saturates", C16, Bright, 2, 255, White, Dir, 0x8000, 0, None, 0, 0, 0x8000, 0xF800},
    {"add red alone", C16, Bright, 2, 255, White, Dir, 0xF800, 0, None, 0, 0, 0x0000, 0xF800},
    {"add green carry", C16, Bright, 2, 255, White, Dir, 0x07C0, 0, None, 0, 0, 0x0040, 0x0FC0},
    {"add low bits", C16, Bright, 2, 255, White, Dir, 0x0821, 0, None, 0, 0, 0x0821, 0x0822},
    {"add32 blue carry", C32, Bright, 2, 255, White, Dir, 0x000000FF, 0, None, 0, 0, 0x00000001, 0x000001FF},
    {"add32 green carry", C32, Bright, 2, 255, White, Dir, 0x00008000, 0, None, 0, 0, 0x00008000, 0x0001FF00},
    {"add32 red carry", C32, Bright, 2, 255, White, Dir, 0x00800000, 0, None, 0, 0, 0x00800000, 0x01FF0000},
    {"add32 zero clears byte 3", C32, Bright, 2, 255, White, Dir, 0x00000000, 0, None, 0, 0, 0xAB123456, 0x00123456},
    {"add alpha 255 weighs", C16, Bright, 2, 255, White, Alp, 0xF800, 255, None, 0, 0, 0x0000, 0xF000},
    {"add alpha 255 trans exact", C16, Bright, 2, 255, White, Alp, 0xF800, 255, None, 1, 0, 0x0000, 0xF800},
    {"add alpha 0 trans skipped", C32, Bright, 2, 255, White, Alp, 0x00FFFFFF, 0, None, 1, 0, 0xAB123456, 0xAB123456},
    {"add alpha 0 adds nothing", C32, Bright, 2, 255, White, Alp, 0x00FFFFFF, 0, None, 0, 0, 0xAB123456, 0x00123456},
    {"add g 255", C16, Bright, 2, 255, White, Dir, 0xFFFF, 0, 255, 0, 0, 0x0000, 0xF7DE},
    {"add g 255 32", C32, Bright, 2, 255, White, Dir, 0x00FFFFFF, 0, 255, 0, 0, 0x00000000, 0x00FDFDFD},
    {"add vertex 255", C16, Vertex, 2, 0, White, Dir, 0xFFFF, 0, None, 0, 0xFFFFFFFF, 0x0000, 0xF7DE},
    {"add vertex 255 32", C32, Vertex, 2, 0, White, Dir, 0x00FFFFFF, 0, None, 0, 0xFFFFFFFF, 0, 0x00FDFDFD},
    {"add vertex alpha 0", C16, Vertex, 2, 255, White, Dir, 0xFFFF, 0, None, 0, 0x00FFFFFF, 0x1234, 0x1234},

    // Mode 3: the packed subtract with its low bits; byte 3 becomes 0.
    {"sub palette p0", C16, Bright, 3, 0, White, Pal, 0xFFFF, 0, None, 0, 0, 0x1234, 0x1A14},
    {"sub palette p0 32", C32, Bright, 3, 0, White, Pal, 0x00FFFFFF, 0, None, 0, 0, 0xFF123456, 0x00133556},
    {"sub self", C16, Bright, 3, 255, White, Dir, 0xFFFF, 0, None, 0, 0, 0xFFFF, 0x0800},
    {"sub zero", C16, Bright, 3, 255, White, Dir, 0x0000, 0, None, 0, 0, 0xFFFF, 0xFFDF},
    {"sub self 32", C32, Bright, 3, 255, White, Dir, 0x00FFFFFF, 0, None, 0, 0, 0x00FFFFFF, 0x00010100},
    {"sub p128", C16, Bright, 3, 128, White, Dir, 0xFFFF, 0, None, 0, 0, 0xFFFF, 0x8C10},
    {"sub bright then p", C16, Bright, 3, 128, 0x808080, Dir, 0xFFFF, 0, None, 0, 0, 0xFFFF, 0xCE18},
    {"sub 0 from 0", C16, Bright, 3, 255, White, Dir, 0x0000, 0, None, 0, 0, 0x0000, 0x0800},
    {"sub green 1", C16, Bright, 3, 255, White, Dir, 0x0020, 0, None, 0, 0, 0xFFFF, 0xFFDF},
    {"sub red 1", C16, Bright, 3, 255, White, Dir, 0x0800, 0, None, 0, 0, 0xFFFF, 0xFFDF},
    {"sub blue 1", C16, Bright, 3, 255, White, Dir, 0x0001, 0, None, 0, 0, 0xFFFF, 0xFFDE},
    {"sub blue saturates", C16, Bright, 3, 255, White, Dir, 0x001F, 0, None, 0, 0, 0x0010, 0x0800},
    {"sub green saturates", C16, Bright, 3, 255, White, Dir, 0x0040, 0, None, 0, 0, 0x0020, 0x0000},
    {"sub green 63", C16, Bright, 3, 255, White, Dir, 0x0000, 0, None, 0, 0, 0x07E0, 0x0FC0},
    {"sub red 16 - 1", C16, Bright, 3, 255, White, Dir, 0x0800, 0, None, 0, 0, 0x8000, 0x8800},
    {"sub red alone", C16, Bright, 3, 255, White, Dir, 0x0000, 0, None, 0, 0, 0xF800, 0xF800},
    {"sub32 0 from 0", C32, Bright, 3, 255, White, Dir, 0x00000000, 0, None, 0, 0, 0x00000000, 0x00010100},
    {"sub32 clears byte 3", C32, Bright, 3, 255, White, Dir, 0x00000000, 0, None, 0, 0, 0xFF000000, 0x00010100},
    {"sub32 blue borrows", C32, Bright, 3, 255, White, Dir, 0x00000001, 0, None, 0, 0, 0x00000000, 0x00010000},
    {"sub32 green 1", C32, Bright, 3, 255, White, Dir, 0x00000100, 0, None, 0, 0, 0x000000FF, 0x000101FF},
    {"sub32 one each", C32, Bright, 3, 255, White, Dir, 0x00010101, 0, None, 0, 0, 0x00808080, 0x0081817F},
    {"sub32 half", C32, Bright, 3, 255, White, Dir, 0x00808080, 0, None, 0, 0, 0x00FFFFFF, 0x007F7F7F},
    {"sub alpha 255 weighs", C16, Bright, 3, 255, White, Alp, 0x001F, 255, None, 0, 0, 0xFFFF, 0xFFC1},
    {"sub alpha 255 trans exact", C16, Bright, 3, 255, White, Alp, 0x001F, 255, None, 1, 0, 0xFFFF, 0xFFC0},
    {"sub alpha 0 trans skipped", C16, Bright, 3, 255, White, Alp, 0xFFFF, 0, None, 1, 0, 0x1234, 0x1234},
    {"sub alpha 0 subtracts 0", C16, Bright, 3, 255, White, Alp, 0xFFFF, 0, None, 0, 0, 0x1234, 0x1A14},
    {"sub g 255", C16, Bright, 3, 255, White, Dir, 0xFFFF, 0, 255, 0, 0, 0xFFFF, 0x0801},
    {"sub g 255 32", C32, Bright, 3, 255, White, Dir, 0x00FFFFFF, 0, 255, 0, 0, 0x00FFFFFF, 0x00030302},
    {"sub vertex 255", C16, Vertex, 3, 0, White, Dir, 0xFFFF, 0, None, 0, 0xFFFFFFFF, 0xFFFF, 0x0801},
    {"sub vertex 255 32", C32, Vertex, 3, 0, White, Dir, 0x00FFFFFF, 0, None, 0, 0xFFFFFFFF, 0x00FFFFFF, 0x00030302},
    {"sub vertex alpha 0", C16, Vertex, 3, 255, White, Dir, 0xFFFF, 0, None, 0, 0x00FFFFFF, 0x1234, 0x1A14},

    // Mode 4: products toward black; byte 3 kept; the parameter has no effect.
    {"mul white", C16, Bright, 4, 0, White, Dir, 0xFFFF, 0, None, 0, 0, 0xFFFF, 0xF7DE},
    {"mul white 32", C32, Bright, 4, 255, White, Dir, 0x00FFFFFF, 0, None, 0, 0, 0x77FFFFFF, 0x77FEFEFE},
    {"mul alpha 255", C16, Bright, 4, 128, White, Alp, 0xFFFF, 255, None, 0, 0, 0xFFFF, 0xEFBD},
    {"mul alpha 255 32", C32, Bright, 4, 1, White, Alp, 0x00FFFFFF, 255, None, 0, 0, 0x00FFFFFF, 0x00FDFDFD},
    {"mul alpha 255 trans", C16, Bright, 4, 0, White, Alp, 0xFFFF, 255, None, 1, 0, 0xFFFF, 0xF7DE},
    {"mul alpha 255 trans 32", C32, Bright, 4, 0, White, Alp, 0x00FFFFFF, 255, None, 1, 0, 0x00FFFFFF, 0x00FEFEFE},
    {"mul g a 255", C16, Bright, 4, 0, White, Alp, 0xFFFF, 255, 255, 0, 0, 0xFFFF, 0xEFBD},
    {"mul g a 255 32", C32, Bright, 4, 0, White, Alp, 0x00FFFFFF, 255, 255, 0, 0, 0x00FFFFFF, 0x00FCFCFC},
    {"mul alpha 0 black", C32, Bright, 4, 0, White, Alp, 0x00FFFFFF, 0, None, 0, 0, 0x66FFFFFF, 0x66000000},
    {"mul alpha 0 trans black", C32, Bright, 4, 0, White, Alp, 0x00FFFFFF, 0, None, 1, 0, 0x66FFFFFF, 0x66000000},
    {"mul g 0 black", C16, Bright, 4, 0, White, Dir, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0x0000},
    {"mul bright 0", C16, Bright, 4, 0, 0x000000, Dir, 0xFFFF, 0, None, 0, 0, 0xFFFF, 0x0000},
    {"mul vertex 255", C16, Vertex, 4, 0, White, Dir, 0xFFFF, 0, None, 0, 0xFFFFFFFF, 0xFFFF, 0xEFBD},
    {"mul vertex 255 32", C32, Vertex, 4, 0, White, Dir, 0x00FFFFFF, 0, None, 0, 0xFFFFFFFF, 0x00FFFFFF, 0x00FDFDFD},
    {"mul vertex unshifted", C32, Vertex, 4, 0, White, Dir, 0x000000FF, 0, None, 0, 0xFF0000FC, 0x000000CD, 0x000000C9},
    {"mul vertex g a shifted", C16, Vertex, 4, 0, White, Alp, 0xF800, 255, 255, 0, 0xFFFF0000, 0xF800, 0xE000},
    {"mul bright 128", C16, Bright, 4, 0, 0x808080, Dir, 0xFFFF, 0, None, 0, 0, 0xFFFF, 0x73CE},
};

// Joins the drawing fixture with gtest's parameter interface, so each Cases row runs as its own
// test.
class PinnedPixels : public Triangle3DTest, public testing::WithParamInterface<PixelCase> {};

TEST_P(PinnedPixels, EveryPixelOfTheQuad)
{
    const PixelCase &c = GetParam();
    // The texture source decides whether the texture image gets a palette or an alpha channel; Dir
    // gets neither.
    const int palette = c.Texture == Pal, alpha = c.Texture == Alp;
    // The blend graph is a one-byte-per-pixel image of the same size, so each pixel reads the same
    // weight.
    TestImage tex(c.Kind, 8, 8, palette, alpha), dst(c.Kind, 8, 8);
    TestImage blend(MemImgMono8, 8, 8);
    uint32_t texel = c.Texel;
    if (palette) {
        // Every texel stores index 3, so the colour reaches the pixel only through the palette
        // lookup.
        tex.m.PaletteStore[3] = c.Texel;
        texel = 3;
    } else if (alpha) {
        // The alpha goes above the colour bits, at bit 16 for 16-bit and bit 24 for 32-bit; for
        // example, a C32 texel 0x00102030 with alpha 255 becomes 0xFF102030.
        texel = c.Kind == C16 ? (c.Texel & 0xFFFF) | (uint32_t)c.Alpha << 16 : (c.Texel & 0xFFFFFF) | (uint32_t)c.Alpha << 24;
    }
    tex.m.TransColor = 0xFFFF0000;  // matches no texel
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            // All three images are uniform, so every pixel sees the same inputs and every pixel
            // must give Want.
            tex.Set(x, y, texel);
            dst.Set(x, y, c.Dst);
            blend.Set(x, y, c.G < 0 ? 0 : (uint32_t)c.G);
        }
    // The rectangle covers the full 8 × 8 destination, so clipping removes nothing.
    SetTriangleDrawState(c.Mode, c.Param, c.BrightValue, {0, 0, 8, 8});
    TriangleFlags f;
    f.Trans = c.Trans;
    // A G of None draws without a blend graph; otherwise the uniform weight image is used.
    f.Blend = c.G < 0 ? nullptr : &blend.m;
    f.VertexColour = c.Family == Vertex;
    // No depth buffer is passed; the vertex colour is used only when the Vertex family set the
    // flag.
    DrawQuad(&dst.m, nullptr, &tex.m, 0, 0, 8, 8, f, 0.5f, 1.0f, c.Colour);
    // ASSERT stops at the first wrong pixel and prints its coordinates and stored value in hex.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(c.Want, dst.At(x, y)) << std::hex << "pixel " << x << "," << y << ": " << dst.At(x, y);
}

// Builds a gtest-legal name from the case: the index prefix keeps names unique, and each
// non-alphanumeric character becomes '_'. For example, case 1 becomes
// "1_copy32_white_keeps_texel_byte_3".
std::string CaseName(const testing::TestParamInfo<PixelCase> &info)
{
    std::string n = std::to_string(info.index) + "_";
    for (const char *p = info.param.Name; *p; p++) n += isalnum((unsigned char)*p) ? *p : '_';
    return n;
}

// One test per Cases row, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Modes, PinnedPixels, testing::ValuesIn(Cases), CaseName);

}  // namespace

namespace {

// Which loops run at parameter 0 (and mode 1 at 255) shows in the depth
// buffer even where the colours would not change.
TEST_F(Triangle3DTest, ParameterChoicesShowInTheDepthBuffer)
{
    // Runs says whether the draw loop ran for that choice of vertex flag, mode, parameter and
    // palette texture.
    struct Row {
        int VertexColour, Mode, Param, Palette;
        bool Runs;
    } const rows[] = {
        {0, 0, 0, 0, true},  {0, 1, 0, 0, false}, {0, 2, 0, 0, false}, {0, 3, 0, 0, false}, {0, 3, 0, 1, true},
        {0, 4, 0, 0, true},  {0, 1, 0, 1, false}, {0, 2, 0, 1, false}, {1, 1, 0, 0, true},  {1, 2, 0, 0, true},
        {1, 3, 0, 0, true},  {1, 1, 255, 0, true}, {0, 5, 128, 0, false}, {0, -1, 128, 0, false}, {1, 5, 0, 1, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "vertex " << r.VertexColour << " mode " << r.Mode << " p " << r.Param
                                        << " palette " << r.Palette);
        // Each row gets fresh images, so one row's draw cannot leak into the next row's check.
        TestImage tex(MemImgColor16, 8, 8, r.Palette), dst(MemImgColor16, 16, 16), z(MemImgDepth16, 16, 16);
        // A black texture and a fixed destination, so only the depth buffer reliably shows whether
        // any pixel loop ran.
        FillMEMIMGRaw(&tex.m, nullptr, 0x0000);
        FillMEMIMGRaw(&dst.m, nullptr, 0x1234);
        FillMEMIMGRaw(&z.m, nullptr, 0xFFFF);
        // A white bright, so the bright does not change the texel.
        SetTriangleDrawState(r.Mode, r.Param, 0xFFFFFF, {0, 0, 16, 16});
        TriangleFlags f;
        // Depth writing makes a drawn pixel visible in z even when its colour stays the same.
        f.ZWrite = 1;
        f.VertexColour = r.VertexColour;
        DrawQuad(&dst.m, &z.m, &tex.m, 0, 0, 16, 16, f, 0.5f, 1.0f, 0x00FFFFFF);
        // A draw at depth 0.5 leaves 0x8000; a choice that draws nothing keeps the 0xFFFF fill.
        EXPECT_EQ(r.Runs ? 0x8000u : 0xFFFFu, z.At(5, 5));
        // When nothing runs, the colour must also be untouched, not just the depth.
        if (!r.Runs) {
            EXPECT_EQ(0x1234u, dst.At(5, 5));
        }
    }
}

TEST_F(Triangle3DTest, ModeOneAtFullParameterDrawsAsModeZero)
{
    // Fixed seeds make the random texture, weights and destination the same on every run.
    std::mt19937 rng(5);
    TestImage tex(MemImgColor32, 16, 16, 0, 1), blend(MemImgMono8, 16, 16);
    tex.FillRandom(rng);
    blend.FillRandom(rng);
    // The key equals the texel at (3, 3), so with transparency on, at least that texel's value is
    // keyed out.
    tex.m.TransColor = tex.At(3, 3);
    // Covers both transparency settings, each with and without a random blend graph.
    for (int trans = 0; trans < 2; trans++)
        for (const MEMIMG *b : {(const MEMIMG *)nullptr, (const MEMIMG *)&blend.m}) {
            std::vector<uint8_t> dsts[2], zs[2];
            for (int mode = 0; mode < 2; mode++) {
                TestImage dst(MemImgColor32, 20, 20), z(MemImgDepth16, 20, 20);
                // Reseeding per mode fills both modes' destination and depth with identical
                // starting bytes, so any difference comes from the mode alone.
                std::mt19937 fill(9);
                dst.FillRandom(fill);
                z.FillRandom(fill);
                // A bright that is not white, so the test also checks the bright path, not just a
                // plain copy.
                SetTriangleDrawState(mode, 255, 0x8040C0, {0, 0, 20, 20});
                TriangleFlags f;
                f.Trans = trans, f.Blend = b, f.ZWrite = 1;
                // Three vertices with different texture coordinates, depths and last values, so
                // the triangle is not an aligned quad.
                const ScreenVertex v[3] = {Vtx(1, 1, 0, 0, 0.2f, 1.0f), Vtx(19, 4, 1, 0.1f, 0.6f, 0.5f),
                                           Vtx(6, 18, 0.3f, 1, 0.9f, 2.0f)};
                DrawTriangle(&dst.m, &z.m, &tex.m, v, f);
                dsts[mode] = dst.Bytes();
                zs[mode] = z.Bytes();
            }
            // Mode 1 at 255 must match mode 0 in both colour and depth, byte for byte.
            EXPECT_EQ(dsts[0], dsts[1]);
            EXPECT_EQ(zs[0], zs[1]);
        }
}

// A palette, alpha or clip flag of 2 is not set; the transparency, depth-write
// and vertex-colour flags count when nonzero.
TEST_F(Triangle3DTest, FlagsOfTwo)
{
    // One state for every draw below: mode 0, parameter 0, white bright, a 16 × 16 rectangle.
    SetTriangleDrawState(0, 0, 0xFFFFFF, {0, 0, 16, 16});
    // Clears the destination to 0 first, so any pixel left at 0 was not drawn; farZ sets only the
    // third vertex's depth.
    auto draw = [](MEMIMG *dst, const MEMIMG *tex, int trans, int clip, float farZ) {
        FillMEMIMGRaw(dst, nullptr, 0);
        TriangleFlags f;
        f.Trans = trans, f.Clip = clip;
        const ScreenVertex v[3] = {Vtx(0, 0, 0, 0, 0.5f), Vtx(16, 0, 1, 0, 0.5f), Vtx(0, 16, 0, 1, farZ)};
        DrawTriangle(dst, nullptr, tex, v, f);
    };
    // A 32-bit texture with an alpha channel, so its alpha flag starts at 1.
    TestImage tex(MemImgColor32, 8, 8, 0, 1);
    FillMEMIMGRaw(&tex.m, nullptr, 0x00ABCDEF);  // alpha 0; the key is 0
    TestImage a(MemImgColor32, 16, 16), b(MemImgColor32, 16, 16);
    // Transparency flag 2 counts as set, so alpha-0 texels are skipped and the cleared 0 stays.
    draw(&a.m, &tex.m, 2, 0, 0.5f);
    EXPECT_EQ(0u, a.At(2, 2)) << "alpha flag 1: alpha 0 is transparent";
    // With alpha flag 2, the alpha channel does not count, so the same texel is drawn as a direct
    // colour.
    tex.m.AlphaFlag = 2;
    draw(&b.m, &tex.m, 2, 0, 0.5f);
    EXPECT_EQ(0x00ABCDEFu, b.At(2, 2)) << "alpha flag 2: a direct texel, not the key";

    // Palette flag 2 is not set either, so the draw must match b's direct result byte for byte.
    tex.m.PaletteFlag = 2;
    TestImage c(MemImgColor32, 16, 16);
    draw(&c.m, &tex.m, 0, 0, 0.5f);
    EXPECT_EQ(b.Bytes(), c.Bytes()) << "palette flag 2: direct";

    for (int flag : {0, 2}) {
        TestImage d(MemImgColor32, 16, 16);
        // The destination's own palette and alpha flags, at 0 or 2, must not change what is
        // stored.
        d.m.PaletteFlag = d.m.AlphaFlag = flag;
        draw(&d.m, &tex.m, 0, 0, 0.5f);
        EXPECT_EQ(0x00ABCDEFu, d.At(2, 2)) << "destination flags " << flag;
    }

    // Clip flag 2: a triangle reaching beyond the far plane is drawn whole, in
    // the bright family; with 1 it is cut, and its pieces take the vertex colours.
    TestImage whole(MemImgColor32, 16, 16), cut(MemImgColor32, 16, 16);
    // Alpha flag 0 makes the texture draw as direct colour in both clip draws.
    tex.m.AlphaFlag = 0;
    // The third vertex at depth 3.0 lies beyond the far plane, and only the clip flag differs
    // between these two draws.
    draw(&whole.m, &tex.m, 0, 2, 3.0f);
    draw(&cut.m, &tex.m, 0, 1, 3.0f);
    // Near the far vertex, the unclipped draw covers the pixel with the plain texel.
    EXPECT_EQ(0x00ABCDEFu, whole.At(1, 13));
    // The clipped draw leaves that pixel at the cleared 0.
    EXPECT_EQ(0u, cut.At(1, 13));
    EXPECT_EQ(0x00AACCEEu, cut.At(1, 1)) << "vertex colour 255: 255/256 of each channel";
}

// An untextured triangle draws on an 8 × 8 texture of all-ones texels,
// whatever the bright, blend mode or clip.
TEST_F(Triangle3DTest, UntexturedTrianglesDrawOnWhite)
{
    // Two pixel kinds, five modes and both colour sources: twenty draws in all.
    for (int kind : {MemImgColor16, MemImgColor32})
        for (int mode = 0; mode < 5; mode++)
            for (int vertexColour = 0; vertexColour < 2; vertexColour++) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode << " vertex " << vertexColour);
                // The comparison texture has every bit set in every texel.
                TestImage white(kind, 8, 8);
                FillMEMIMGRaw(&white.m, nullptr, 0xFFFFFFFF);
                TestImage a(kind, 40, 40), b(kind, 40, 40);
                std::mt19937 fill(3);
                a.FillRandom(fill);
                // b starts with a's exact bytes, so the two draws can be compared byte for byte.
                b.SetBytes(a.Bytes());
                // The rectangle 10..30 is smaller than the triangle, which spans about 5..36, so
                // clipping runs in every combination.
                SetTriangleDrawState(mode, 200, 0x30A0F0, {10, 10, 30, 30});
                TriangleFlags f;
                // Transparency is on, so a keyed texel in the implicit texture would show up as a
                // difference.
                f.Trans = 1;
                f.VertexColour = vertexColour;
                // Each vertex carries a different colour, so the vertex-colour draws do not come
                // out uniform.
                const ScreenVertex v[3] = {Vtx(5, 5, 0, 0, 0.5f, 1, 0xC0FF8040), Vtx(35, 8, 1, 0, 0.5f, 1, 0x40204080),
                                           Vtx(12, 36, 0, 1, 0.5f, 1, 0xFF00FF00)};
                // The same triangle is drawn with no texture and then with the white texture; the
                // results must be identical.
                DrawTriangle(&a.m, nullptr, nullptr, v, f);
                DrawTriangle(&b.m, nullptr, &white.m, v, f);
                EXPECT_EQ(b.Bytes(), a.Bytes());
            }
    // The red bright over any destination: pure red in both kinds.
    SetTriangleDrawState(0, 0, 0xFF0000, {0, 0, 8, 8});
    // c16 is left unfilled, so its result must not depend on what it held.
    TestImage c16(MemImgColor16, 8, 8), c32(MemImgColor32, 8, 8);
    // A nonzero byte 3 checks that the 32-bit copy keeps the destination's top byte.
    FillMEMIMGRaw(&c32.m, nullptr, 0x44556677);
    // The shorter DrawQuad calls use its default flags and colour.
    DrawQuad(&c16.m, nullptr, nullptr, 0, 0, 8, 8);
    DrawQuad(&c32.m, nullptr, nullptr, 0, 0, 8, 8);
    // The red bright over the all-ones implicit texture stores full red: 0xF800 in 16 bits.
    EXPECT_EQ(0xF800u, c16.At(4, 4));
    // In 32 bits the red lands in bytes 0 to 2 while 0x44 stays in byte 3.
    EXPECT_EQ(0x44FF0000u, c32.At(4, 4));
}

}  // namespace
