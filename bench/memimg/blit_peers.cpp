// SDL2 draws with its surface blend modes (NONE, BLEND, ADD, MOD), surface
// alpha for the blend parameter, colour modulation for the bright and its
// colour key, plain or run-length encoded, and 8-bit surfaces with a palette
// for palette sources (a pairing it refuses to draw has no side). pixman takes premultiplied
// sources: SRC, OVER, ADD and MULTIPLY, a solid mask for the parameter and a
// component-alpha mask for the bright.
#include "blit_peers.h"
#include <SDL.h>
#include <pixman.h>
#include <memory>

namespace blitbench {
namespace {

using benchcompare::Side;

// A side's own pixels and destination, kept alive by its closures.
struct PeerPixels {
    // Only one of S32, S16 or S8 is filled per side; the surface or image borrows that data, so
    // the data lives in the same object as the handle.
    std::vector<uint32_t> S32;
    std::vector<uint16_t> S16;
    std::vector<uint8_t> S8;
    // The side's destination surface or image wraps Dest.Work.Data, and the side's reset copies
    // the pristine bytes back.
    DestCopy Dest;
    explicit PeerPixels(int kind) : Dest(kind == MemImgColor32 ? 4 : 2) {}
};

// The side's closures hold this through shared_ptr copies, which keep the surfaces and the pixels
// under them alive until the last closure goes.
struct SdlDraw : PeerPixels {
    SDL_Surface *Src = nullptr, *Dst = nullptr;
    using PeerPixels::PeerPixels;
    ~SdlDraw()
    {
        SDL_FreeSurface(Src);
        SDL_FreeSurface(Dst);
    }
};

struct PixmanDraw : PeerPixels {
    pixman_image_t *Src = nullptr, *Mask = nullptr, *Dst = nullptr;
    using PeerPixels::PeerPixels;
    // Unreferences only what was made: Mask stays null unless a parameter or a bright asks for
    // one.
    ~PixmanDraw()
    {
        if (Mask) pixman_image_unref(Mask);
        if (Src) pixman_image_unref(Src);
        if (Dst) pixman_image_unref(Dst);
    }
};

SDL_Surface *SdlDest(PeerPixels &p, int kind)
{
    // Rows without padding, ScreenW × bytes per pixel, matching DestBytes' layout.
    return kind == MemImgColor32
               ? SDL_CreateRGBSurfaceWithFormatFrom(p.Dest.Work.Data, ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
               : SDL_CreateRGBSurfaceWithFormatFrom(p.Dest.Work.Data, ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
}

pixman_image_t *PixmanDest(PeerPixels &p, int kind)
{
    return kind == MemImgColor32 ? pixman_image_create_bits(PIXMAN_x8r8g8b8, ScreenW, ScreenH, (uint32_t *)p.Dest.Work.Data, ScreenW * 4)
                                 : pixman_image_create_bits(PIXMAN_r5g6b5, ScreenW, ScreenH, (uint32_t *)p.Dest.Work.Data, ScreenW * 2);
}

// A solid mask of alpha a (0..255), or a component-alpha mask of three channel factors.
pixman_image_t *SolidMask(uint32_t a)
{
    // Multiplying by 257 maps 0..255 onto 0..65535; without component alpha only the mask's alpha
    // scales the source.
    pixman_color_t c = {0, 0, 0, (uint16_t)(a * 257)};
    return pixman_image_create_solid_fill(&c);
}
pixman_image_t *ComponentMask(uint32_t r, uint32_t g, uint32_t b)
{
    // With component alpha each mask channel scales the matching source channel, so the three
    // factors act as a per-channel bright.
    pixman_color_t c = {(uint16_t)(r * 257), (uint16_t)(g * 257), (uint16_t)(b * 257), 0xFFFF};
    pixman_image_t *m = pixman_image_create_solid_fill(&c);
    pixman_image_set_component_alpha(m, 1);
    return m;
}

template <class Draw>
Side MakeSide(const char *name, std::shared_ptr<Draw> d, const Placement &at, void (*blit)(Draw &, int, int, int, int))
{
    // Each pass draws at every Placement position with the placement's size; the reset puts the
    // destination back.
    return {name,
            [d, at, blit] {
                for (int i = 0; i < at.Count(); i++) {
                    int x, y;
                    at.Position(i, &x, &y);
                    blit(*d, x, y, at.Width(), at.Height());
                }
            },
            [d] { d->Dest.Reset(); }};
}

void SdlBlit(SdlDraw &d, int x, int y, int w, int h)
{
    // Built per call because SDL_BlitSurface writes the clipped rectangle back into it.
    SDL_Rect r = {x, y, w, h};
    SDL_BlitSurface(d.Src, nullptr, d.Dst, &r);
}

// SDL: a blend mode for each of Morva's modes but subtract.
bool SdlMode(int mode, bool alphaSource, SDL_BlendMode *out)
{
    // Returns false for subtract (3) and any other number; the caller then adds no SDL side.
    switch (mode) {
    // Copy from an alpha source needs BLEND for SDL to apply that alpha.
    case 0: *out = alphaSource ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE; return true;
    case 1: *out = SDL_BLENDMODE_BLEND; return true;
    case 2: *out = SDL_BLENDMODE_ADD; return true;
    case 4: *out = SDL_BLENDMODE_MOD; return true;
    default: return false;
    }
}

void AddSdlSides(const BlitCase &c, std::vector<Side> &sides)
{
    SDL_BlendMode mode;
    const bool alphaSource = c.Variant == VariantAlpha;
    if (!SdlMode(c.Mode, alphaSource, &mode)) return;
    // Uses the same shape and size as Morva's side, so both draw identical pixels.
    const ShapeRecipe shape = ShapeFor(c.SourceShape, c.At);
    const int w = c.At.Width(), h = c.At.Height();
    // Palette sources are keyed too, on index 0.
    const bool palette = c.Variant == VariantPalette, key = c.Variant == VariantKey || palette;
    // Keyed sources get two sides, sdl and sdl-rle; the others get one.
    for (int rle = 0; rle < (key ? 2 : 1); rle++) {
        auto d = std::make_shared<SdlDraw>(c.Kind);
        if (palette) {
            d->S8 = Source8(shape, w, h);
            // Pitch w: one byte per index, rows without padding.
            d->Src = SDL_CreateRGBSurfaceWithFormatFrom(d->S8.data(), w, h, 8, w, SDL_PIXELFORMAT_INDEX8);
            SDL_Color colours[256];
            for (int i = 0; i < 256; i++) {
                const uint32_t v = PaletteArgb(i);
                // Index 0 takes Key32's colour, but the key is set on the index itself, so that
                // colour never shows.
                colours[i] = {(Uint8)(v >> 16), (Uint8)(v >> 8), (Uint8)v, 255};
            }
            SDL_SetPaletteColors(d->Src->format->palette, colours, 0, 256);
        } else if (c.Kind == MemImgColor32 || alphaSource) {
            d->S32 = Source32(shape, w, h, alphaSource ? LayoutStraight : key ? LayoutKey : LayoutOpaque);
            d->Src = SDL_CreateRGBSurfaceWithFormatFrom(d->S32.data(), w, h, 32, w * 4,
                                                        alphaSource ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
        } else {
            d->S16 = Source16(shape, w, h, key ? LayoutKey : LayoutOpaque);
            d->Src = SDL_CreateRGBSurfaceWithFormatFrom(d->S16.data(), w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
        }
        d->Dst = SdlDest(*d, c.Kind);
        SDL_SetSurfaceBlendMode(d->Src, mode);
        // Surface alpha carries the blend parameter for alpha and add; copy and multiply use none.
        if (c.Mode >= 1 && c.Mode <= 3) SDL_SetSurfaceAlphaMod(d->Src, (Uint8)c.Param);
        if (c.Variant == VariantBright)
            SDL_SetSurfaceColorMod(d->Src, BenchBright >> 16 & 0xFF, BenchBright >> 8 & 0xFF, BenchBright & 0xFF);
        if (key) SDL_SetColorKey(d->Src, SDL_TRUE, palette ? 0 : c.Kind == MemImgColor32 ? Key32 : Key16);
        if (rle) SDL_SetSurfaceRLE(d->Src, 1);
        // The encoding and the blit map are made on the first draw; a pairing SDL cannot draw has no side.
        SDL_Rect r = {0, 0, w, h};
        // A failure returns at once, so if the plain pass fails no sdl-rle side is tried either;
        // the trial draw's marks are undone by the side's reset.
        if (SDL_BlitSurface(d->Src, nullptr, d->Dst, &r) < 0) return;
        sides.push_back(MakeSide<SdlDraw>(rle ? "sdl-rle" : "sdl", d, c.At, SdlBlit));
    }
}

void AddPixmanSide(const BlitCase &c, std::vector<Side> &sides)
{
    // No colour key, no subtract; the bright only as a product (copy and add).
    if (c.Variant == VariantKey || c.Variant == VariantPalette || c.Mode == 3) return;
    // The bright is a component mask here, which only copy and add apply.
    if (c.Variant == VariantBright && c.Mode != 0 && c.Mode != 2) return;
    // Multiply is compared only with a plain source.
    if (c.Mode == 4 && c.Variant != VariantPlain) return;
    const ShapeRecipe shape = ShapeFor(c.SourceShape, c.At);
    const int w = c.At.Width(), h = c.At.Height();
    const bool alphaSource = c.Variant == VariantAlpha;
    auto d = std::make_shared<PixmanDraw>(c.Kind);
    if (c.Kind == MemImgColor32 || alphaSource) {
        // pixman takes premultiplied alpha sources.
        d->S32 = Source32(shape, w, h, alphaSource ? LayoutPremultiplied : LayoutOpaque);
        d->Src = pixman_image_create_bits(alphaSource ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, w, h, d->S32.data(), w * 4);
    } else {
        d->S16 = Source16(shape, w, h, LayoutOpaque);
        d->Src = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, (uint32_t *)d->S16.data(), w * 2);
    }
    d->Dst = PixmanDest(*d, c.Kind);
    // p is the parameter for alpha and add, else 255, which means no scaling.
    const uint32_t p = c.Mode == 1 || c.Mode == 2 ? (uint32_t)c.Param : 255;
    if (c.Variant == VariantBright) {
        // Bright and parameter share one mask: add 200 with BenchBright gives factors 192×200/255
        // = 150, then 125 and 100.
        auto f = [&](uint32_t b) { return b * p / 255; };
        d->Mask = ComponentMask(f(BenchBright >> 16 & 0xFF), f(BenchBright >> 8 & 0xFF), f(BenchBright & 0xFF));
    } else if (p != 255) {
        d->Mask = SolidMask(p);
    }
    // Rows are chosen by alpha source, so copying an alpha source becomes OVER. Column 3 (CLEAR)
    // is never reached, because mode 3 returned above.
    static pixman_op_t ops[2][5] = {{PIXMAN_OP_SRC, PIXMAN_OP_OVER, PIXMAN_OP_ADD, PIXMAN_OP_CLEAR, PIXMAN_OP_MULTIPLY},
                                    {PIXMAN_OP_OVER, PIXMAN_OP_OVER, PIXMAN_OP_ADD, PIXMAN_OP_CLEAR, PIXMAN_OP_MULTIPLY}};
    const pixman_op_t op = ops[alphaSource][c.Mode];
    const Placement at = c.At;
    sides.push_back({"pixman",
                     [d, at, op] {
                         for (int i = 0; i < at.Count(); i++) {
                             int x, y;
                             at.Position(i, &x, &y);
                             pixman_image_composite32(op, d->Src, d->Mask, d->Dst, 0, 0, 0, 0, x, y, at.Width(), at.Height());
                         }
                     },
                     [d] { d->Dest.Reset(); }});
}

}  // namespace

// SDL sides first, then pixman; each adds nothing for a case it cannot draw.
void AddBlitPeers(const BlitCase &c, std::vector<Side> &sides)
{
    AddSdlSides(c, sides);
    AddPixmanSide(c, sides);
}

void AddStretchPeers(const StretchCase &c, std::vector<Side> &sides)
{
    // Discs of 32-pixel cells, opaque, with no key, alpha or bright variants.
    const ShapeRecipe shape = ShapeFor(ShapeDiscs, Placement{0});
    const int w = c.SourceWidth(), h = c.SourceHeight();
    SDL_BlendMode mode;
    if (SdlMode(c.Mode, false, &mode)) {
        auto d = std::make_shared<SdlDraw>(c.Kind);
        if (c.Kind == MemImgColor32) {
            d->S32 = Source32(shape, w, h, LayoutOpaque);
            d->Src = SDL_CreateRGBSurfaceWithFormatFrom(d->S32.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
        } else {
            d->S16 = Source16(shape, w, h, LayoutOpaque);
            d->Src = SDL_CreateRGBSurfaceWithFormatFrom(d->S16.data(), w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
        }
        d->Dst = SdlDest(*d, c.Kind);
        SDL_SetSurfaceBlendMode(d->Src, mode);
        if (c.Mode >= 1 && c.Mode <= 3) SDL_SetSurfaceAlphaMod(d->Src, (Uint8)c.Param);
        sides.push_back({"sdl",
                         [d] {
                             SDL_Rect r = {0, 0, ScreenW, ScreenH};
                             // Scales the whole source onto the full screen with SDL's own
                             // sampling.
                             SDL_BlitScaled(d->Src, nullptr, d->Dst, &r);
                         },
                         [d] { d->Dest.Reset(); }});
    }
    if (c.Mode != 3) {
        auto d = std::make_shared<PixmanDraw>(c.Kind);
        if (c.Kind == MemImgColor32) {
            d->S32 = Source32(shape, w, h, LayoutOpaque);
            d->Src = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, d->S32.data(), w * 4);
        } else {
            d->S16 = Source16(shape, w, h, LayoutOpaque);
            d->Src = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, (uint32_t *)d->S16.data(), w * 2);
        }
        d->Dst = PixmanDest(*d, c.Kind);
        pixman_transform_t t;
        // The transform maps destination to source coordinates in 16.16 fixed point: up2 gives 320
        // × 65536 / 640 = 32768, which is 0.5; down075's 852 gives 87244, about 1.33. Sampling is
        // nearest-neighbour.
        pixman_transform_init_scale(&t, pixman_int_to_fixed(w) / ScreenW, pixman_int_to_fixed(h) / ScreenH);
        pixman_image_set_transform(d->Src, &t);
        pixman_image_set_filter(d->Src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        if (c.Mode == 1 || c.Mode == 2) d->Mask = SolidMask((uint32_t)c.Param);
        // Subtract never reaches here, so the last branch is multiply.
        const pixman_op_t op = c.Mode == 0   ? PIXMAN_OP_SRC
                               : c.Mode == 1 ? PIXMAN_OP_OVER
                               : c.Mode == 2 ? PIXMAN_OP_ADD
                                             : PIXMAN_OP_MULTIPLY;
        sides.push_back({"pixman",
                         [d, op] { pixman_image_composite32(op, d->Src, d->Mask, d->Dst, 0, 0, 0, 0, 0, 0, ScreenW, ScreenH); },
                         [d] { d->Dest.Reset(); }});
    }
}

// Fill baselines: each library fills the whole screen with value in its own destination, which its
// reset restores.
void AddFillPeers(int kind, uint32_t value, std::vector<Side> &sides)
{
    const int bpp = kind == MemImgColor32 ? 4 : 2;
    auto p = std::make_shared<PeerPixels>(kind);
    sides.push_back({"pixman_fill",
                     [p, bpp, value] {
                         // pixman_fill takes its stride in 32-bit words, 640 for 4-byte pixels and
                         // 320 for 2-byte ones; value is written as the raw pixel.
                         pixman_fill((uint32_t *)p->Dest.Work.Data, ScreenW * bpp / 4, bpp * 8, 0, 0, ScreenW, ScreenH, value);
                     },
                     [p] { p->Dest.Reset(); }});
    // Only a destination is made; Src stays null.
    auto s = std::make_shared<SdlDraw>(kind);
    s->Dst = SdlDest(*s, kind);
    // A null rectangle fills the whole surface.
    sides.push_back({"SDL_FillRect", [s, value] { SDL_FillRect(s->Dst, nullptr, value); }, [s] { s->Dest.Reset(); }});
}

}  // namespace blitbench
