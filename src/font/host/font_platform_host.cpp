// Host form of the font code's platform calls for the native build: fonts are
// always available, the screen is 16 bits deep with the software screens'
// standard format, and there is no glyph call, work surface or graph (tests
// bring their own).
#include "font/font_platform.h"
#include "memimg/memimg.h"

namespace {

const PixelFormat *Format16() { return GetStandardPixelFormat(MemImgColor16, 0, 0); }

int OutputAvailable() { return 0; }
int Depth16() { return 16; }
uint32_t Encode(int red, int green, int blue) { return EncodePixel(Format16(), red, green, blue, 255); }
int Decode(uint32_t value, int *red, int *green, int *blue)
{
    return DecodePixel(Format16(), value, red, green, blue, nullptr);
}
int NoGlyphs(const FontRecord *, int *) { return -1; }
uint32_t NoOutline(unsigned, int, GlyphMetrics *, uint32_t, void *) { return GlyphCallFailed; }
void NoEnd() {}
int NoSurface(const FontRecord *, int *) { return -1; }
void NoDelete(int) {}
int NoGraph(FontRecord *, const IntRect *, int, int) { return -1; }
int NoTextures() { return 0; }
const PixelFormat *NoFormat(int, int) { return nullptr; }
int NoCacheGraph(FontRecord *, int *) { return -1; }
int NoBlendGraph(int, int, int) { return -1; }
int NoBright(uint32_t) { return 0; }
int NoClip(int, int, int, int) { return 0; }
int NoPart(int, int, int, int, int, int, int, int, int) { return -1; }
int NoStretched(int, int, int, int, int, int, int, int, int, int) { return -1; }
int NoQuad(float, float, float, float, float, float, float, float, int, int) { return -1; }
int NoDerived(int, int, int, int, int) { return -1; }

}  // namespace

static const FontPlatformCalls HostCalls = {
    OutputAvailable, Depth16, Encode, Decode, NoGlyphs, NoOutline, NoEnd, NoSurface, NoDelete, NoGraph,
    NoTextures, NoFormat, NoCacheGraph, NoDelete, NoBlendGraph, NoBright, NoClip, NoPart, NoStretched, NoQuad,
    NoDerived,
};

const FontPlatformCalls *FontPlatform = &HostCalls;
