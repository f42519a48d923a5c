// Seeded random draws for the blit tests: a case is built to reach one chosen
// kernel (or at random), drawn by the blit, and compared with a model built
// here from the plain reference of the pixel rules alone.
#pragma once
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/blit_decision.h"
#include "core/kernel_settings.h"
#include "memimg/pixel_rules.h"
#include "memimg/run_codes.h"
#include "test_image.h"
#include <algorithm>
#include <memory>

struct BlitCase {
    int Family, Kind, Source;
    int SrcW, SrcH, SrcPad;
    int DstW, DstH, DstPad;
    int X, Y;
    IntRect Clip;
    int Mode, Param;
    uint32_t Bright;
    int Trans, Mmx;
    int Blend, BlendW, BlendH, BlendPad;
    int RunCodes;      // the source gets run codes
    int PaletteCount;
};

// The images of one case, filled at random: keyed sources get many key
// pixels, alpha sources many alphas of 0 and 255.
struct BlitImages {
    std::unique_ptr<TestImage> Src, Dst, Blend;

    BlitImages(const BlitCase &c, std::mt19937 &rng)
    {
        const int palette = c.Source == BlitSourcePalette, alpha = c.Source == BlitSourceAlpha;
        Src.reset(new TestImage(c.Kind, c.SrcW, c.SrcH, palette, alpha, c.SrcPad, c.RunCodes));
        Dst.reset(new TestImage(c.Kind, c.DstW, c.DstH, 0, 0, c.DstPad));
        if (c.Blend) {
            Blend.reset(new TestImage(MemImgMono8, c.BlendW, c.BlendH, 0, 0, c.BlendPad));
            Blend->FillRandom(rng);
        }
        Dst->FillRandom(rng);
        MEMIMG &s = Src->m;
        s.PaletteCount = c.PaletteCount;
        for (uint32_t &e : s.PaletteStore) e = rng();
        if (palette) s.TransColor = rng() % 8;
        else if (c.Kind == MemImgColor16) s.TransColor = rng() & 0xFFFF;
        else s.TransColor = rng();
        Src->FillRandom(rng);
        for (int y = 0; y < c.SrcH; y++)
            for (int x = 0; x < c.SrcW; x++) {
                uint32_t v = Src->At(x, y);
                if (palette) {
                    v = rng() % 3 ? rng() % 8 : v;  // small indices: the key is among them
                } else if (alpha) {
                    uint32_t a = rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : rng() & 0xFF;
                    v = c.Kind == MemImgColor16 ? (v & 0xFF00FFFF) | a << 16 : (v & 0xFFFFFF) | a << 24;
                } else if (rng() % 3 == 0) {
                    v = s.TransColor;
                } else if (c.Kind == MemImgColor32 && rng() % 4 == 0) {
                    v = s.TransColor ^ 0x01000000;  // differs from the key in byte 3 only
                }
                Src->Set(x, y, v);
            }
        if (c.RunCodes) RefreshMEMIMGExtras(&s, c.SrcW, c.SrcH);
    }
};

inline int PixelBytesOf(const MEMIMG &m)
{
    return m.PaletteFlag == 1 ? 1 : m.Kind == MemImgColor16 && m.AlphaFlag != 1 ? 2 : 4;
}

// The run type of a source pixel, as the run codes must describe it.
inline uint8_t ModelRunType(const MEMIMG &s, uint32_t raw)
{
    if (s.AlphaFlag == 1) {
        uint32_t a = s.Kind == MemImgColor16 ? raw >> 16 & 0xFF : raw >> 24;
        return a == 0 ? 0 : a == 255 ? 1 : 2;
    }
    uint32_t key = s.PaletteFlag == 1 ? s.TransColor & 0xFF : s.Kind == MemImgColor16 ? s.TransColor & 0xFFFF : s.TransColor;
    return raw == key ? 0 : 1;
}

// What the draw must leave in dst: the clipped rectangle row by row through
// the reference; nothing for the refusals.
// The pixel rules' parameters of a case, derived here from the case itself
// rather than through the library's own preparation.
inline PixelRuleParams ModelRuleParams(const BlitCase &c, const MEMIMG &s, bool blendImage)
{
    PixelRuleParams pr = {};
    pr.Kind = s.Kind;
    pr.Source = s.PaletteFlag == 1 ? PixelSourcePalette : s.AlphaFlag == 1 ? PixelSourceAlpha : PixelSourcePlain;
    pr.Palette = s.Palette;
    pr.Trans = c.Trans;
    pr.TransKey = s.PaletteFlag == 1 ? s.TransColor & 0xFF : s.Kind == MemImgColor16 ? s.TransColor & 0xFFFF : s.TransColor;
    pr.Mode = (uint32_t)c.Mode;
    pr.Param = c.Param;
    pr.Bright = c.Bright;
    pr.BlendImage = blendImage;
    pr.Mmx = c.Mmx;
    return pr;
}

inline void ModelUnscaledDraw(TestImage &dst, const TestImage &srcImage, const BlitCase &c, const TestImage *blend)
{
    const MEMIMG &s = srcImage.m;
    if (blend && (blend->m.Width < s.Width || blend->m.Height < s.Height)) return;
    const int l = std::max({c.X, c.Clip.left, 0}), t = std::max({c.Y, c.Clip.top, 0});
    const int r = std::min({c.X + s.Width, c.Clip.right, dst.m.Width}), b = std::min({c.Y + s.Height, c.Clip.bottom, dst.m.Height});
    if (r <= l || b <= t) return;
    const bool run = c.Trans == 1 && s.RunCodesValid == 1 && l == c.X && t == c.Y && r - l == s.Width && b - t == s.Height;
    PixelRuleParams pr = ModelRuleParams(c, s, blend != nullptr);
    pr.RunCoded = run;
    const int sb = PixelBytesOf(s), db = PixelBytesOf(dst.m);
    std::vector<uint8_t> types((size_t)(r - l));
    for (int y = t; y < b; y++) {
        const uint8_t *srow = srcImage.Row(y - c.Y) + (size_t)(l - c.X) * sb;
        if (run)
            for (int i = 0; i < r - l; i++) {
                uint32_t raw = 0;
                memcpy(&raw, srow + i * sb, (size_t)sb);
                types[(size_t)i] = ModelRunType(s, raw);
            }
        ReferenceDrawRow(pr, srow, blend ? blend->Row(y - c.Y) + (l - c.X) : nullptr, run ? types.data() : nullptr,
                         dst.Row(y) + (size_t)l * db, r - l);
    }
}

inline void ApplyDrawState(const BlitCase &c)
{
    Draw.DrawClipRect = c.Clip;
    Draw.BlendMode = c.Mode;
    Draw.BlendParam = c.Param;
    Draw.Bright = c.Bright;
    Kernels.MmxBlend = c.Mmx;
}

inline const int Widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 24, 31, 40};

inline int RandomPad(std::mt19937 &rng)
{
    int r = (int)(rng() % 4);
    return r == 0 ? -1 : r == 1 ? 0 : 1 + (int)(rng() % 7);
}

// A case that reaches kernel key (of the unscaled or stretched families);
// visible: the draw is certainly not clipped away.
inline BlitCase MakeCase(std::mt19937 &rng, int key, bool visible)
{
    const BlitKernelKey k = DecodeBlitKey(key);
    BlitCase c = {};
    c.Family = k.Family;
    c.Kind = k.Kind;
    c.Source = k.Source;
    c.SrcW = Widths[rng() % (sizeof Widths / sizeof Widths[0])];
    c.SrcH = 1 + (int)(rng() % 5);
    c.SrcPad = RandomPad(rng);
    c.DstPad = RandomPad(rng);
    c.PaletteCount = (int)(rng() % 257);
    const bool plainBranch = !k.Blend && !k.Bright && k.Source != BlitSourceAlpha;

    c.Mode = k.Mode;
    if (k.Form == BlitFormAverage) c.Param = 128;
    else if (k.Form == BlitFormSpecial) c.Param = 255;
    else if (k.Mode == 0) {
        c.Param = (int)(rng() % 256);
        if (rng() % 3 == 0) c.Mode = 1, c.Param = 255;  // mode 1 at 255 draws with mode 0's kernels
    } else if (k.Mode == 4) {
        c.Param = (int)(rng() % 256);
    } else {
        c.Param = 1 + (int)(rng() % 254);
        if (rng() % 8 == 0) c.Param = k.Mode == 1 ? 254 : 255;
        if (plainBranch && c.Family == BlitUnscaled && ((k.Mode == 1 && c.Param == 128) || c.Param == 255)) c.Param = 77;
        if (plainBranch && c.Family == BlitStretched && k.Mode == 3 && c.Param == 255) c.Param = 77;
    }
    static const uint32_t brights[] = {0x000000, 0xFFFFFE, 0x80C0FF, 0xFEFFFF, 0x01FF80};
    c.Bright = k.Bright ? (rng() % 2 ? brights[rng() % 5] : (rng() & 0xFFFFFF) ^ 0x010000) : 0xFFFFFF;
    if (k.Bright && c.Bright == 0xFFFFFF) c.Bright = 0xFFFFFE;
    c.Trans = c.Family == BlitRunCoded ? 1 : k.Trans ? (rng() % 3 == 0 ? 2 : 1) : 0;
    const bool twin = k.Kind == 1 && (k.Form == BlitFormSpecial || (k.Form == BlitFormAverage && k.Source == BlitSourcePlain));
    c.Mmx = k.Mmx ? 1 : twin ? 0 : (int)(rng() % 2);
    c.Blend = k.Blend;
    c.BlendW = c.SrcW + (int)(rng() % 3);
    c.BlendH = c.SrcH + (int)(rng() % 2);
    c.BlendPad = RandomPad(rng);

    if (c.Family == BlitRunCoded || (visible && rng() % 2)) {
        // Wholly inside the destination and the clip.
        c.RunCodes = c.Family == BlitRunCoded;
        c.DstW = c.SrcW + (int)(rng() % 9);
        c.DstH = c.SrcH + (int)(rng() % 4);
        c.X = (int)(rng() % (uint32_t)(c.DstW - c.SrcW + 1));
        c.Y = (int)(rng() % (uint32_t)(c.DstH - c.SrcH + 1));
        c.Clip = {0, 0, 4096, 4096};
        return c;
    }
    c.DstW = 1 + (int)(rng() % 40);
    c.DstH = 1 + (int)(rng() % 10);
    if (visible) {
        c.X = (int)(rng() % (uint32_t)c.DstW) - (int)(rng() % (uint32_t)c.SrcW);
        c.Y = (int)(rng() % (uint32_t)c.DstH) - (int)(rng() % (uint32_t)c.SrcH);
        c.Clip = {-1000, -1000, 4096, 4096};
    } else {
        c.X = (int)(rng() % (uint32_t)(c.DstW + c.SrcW + 4)) - c.SrcW - 2;
        c.Y = (int)(rng() % (uint32_t)(c.DstH + c.SrcH + 4)) - c.SrcH - 2;
        int l = (int)(rng() % (uint32_t)(c.DstW + 6)) - 3, t = (int)(rng() % (uint32_t)(c.DstH + 6)) - 3;
        c.Clip = {l, t, l + (int)(rng() % (uint32_t)(c.DstW + 6)), t + (int)(rng() % (uint32_t)(c.DstH + 6))};
        if (rng() % 4 == 0) c.Clip = {-1000, -1000, 4096, 4096};
    }
    return c;
}

// A random case of any kernel of a family (0: unscaled or run-coded, 2: stretched).
inline int RandomKernelKey(std::mt19937 &rng, int family)
{
    for (;;) {
        int key = (int)(rng() % BlitKeySpace);
        BlitKernelKey k = DecodeBlitKey(key);
        if (!IsBlitKernel(k)) continue;
        if (family == BlitStretched ? k.Family == BlitStretched : k.Family != BlitStretched) return key;
    }
}

// Random contents for the blend graph's table, as a selected blend graph would give.
inline void RandomiseBlendGraphTable(std::mt19937 &rng)
{
    for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : rng());
}

// The stretched blit's rectangle for a case: a random size around the
// source's (never exactly the source's size unmirrored, which the unscaled
// blit draws), mirrored at random.
inline IntRect MakeStretchRect(std::mt19937 &rng, const BlitCase &c)
{
    int w, h;
    for (;;) {
        static const int scales[] = {1, 2, 3, 4, 6, 8};  // in quarters
        w = rng() % 4 ? std::max(1, c.SrcW * scales[rng() % 6] / 4 + (int)(rng() % 3) - 1) : 1 + (int)(rng() % 40);
        h = rng() % 4 ? std::max(1, c.SrcH * scales[rng() % 6] / 4 + (int)(rng() % 3) - 1) : 1 + (int)(rng() % 12);
        bool mx = rng() % 3 == 0, my = rng() % 3 == 0;
        if (w == c.SrcW && h == c.SrcH && !mx && !my) continue;
        IntRect r = {c.X, c.Y, c.X + w, c.Y + h};
        if (mx) std::swap(r.left, r.right);
        if (my) std::swap(r.top, r.bottom);
        return r;
    }
}

// What the stretched blit must leave in dst: every destination pixel of the
// clipped rectangle from the source pixel of the closed form of the sampler,
// through the stretched blit's reference.
inline void ModelStretchedDraw(TestImage &dst, const TestImage &srcImage, const BlitCase &c, IntRect rect,
                               const TestImage *blend)
{
    const MEMIMG &s = srcImage.m;
    if (blend && (blend->m.Width < s.Width || blend->m.Height < s.Height)) return;
    const bool mx = rect.right < rect.left, my = rect.bottom < rect.top;
    const int64_t left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int64_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    const int64_t dw = right - left, dh = bottom - top;
    if (dw == 0 || dh == 0) return;
    if (dw == s.Width && dh == s.Height && !mx && !my) {
        BlitCase at = c;
        at.X = (int)left;
        at.Y = (int)top;
        ModelUnscaledDraw(dst, srcImage, at, blend);
        return;
    }
    const int64_t sx = (dw << 16) / s.Width, sy = (dh << 16) / s.Height;
    if (sx == 0 || sy == 0) return;
    const PixelRuleParams pr = ModelRuleParams(c, s, blend != nullptr);
    const int sb = PixelBytesOf(s), db = PixelBytesOf(dst.m);
    for (int y = 0; y < dst.m.Height; y++)
        for (int x = 0; x < dst.m.Width; x++) {
            if (x < left || x >= right || y < top || y >= bottom) continue;
            if (x < c.Clip.left || x >= c.Clip.right || y < c.Clip.top || y >= c.Clip.bottom) continue;
            int64_t col = ((x - left) << 16) / sx, row = ((y - top) << 16) / sy;
            if (mx) col = s.Width - 1 - col;
            if (my) row = s.Height - 1 - row;
            uint32_t raw = 0, d = 0;
            memcpy(&raw, srcImage.Row((int)row) + col * sb, (size_t)sb);
            memcpy(&d, dst.Row(y) + (size_t)x * db, (size_t)db);
            d = StretchReferencePixel(pr, raw, blend ? blend->Row((int)row)[col] : 0, d);
            memcpy(dst.Row(y) + (size_t)x * db, &d, (size_t)db);
        }
}
