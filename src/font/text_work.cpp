#include "font/text_work.h"
#include "core/kernel_settings.h"
#include "core/rect.h"
#include "font/edged_cells.h"
#include "font/font_state.h"
#include "graphics/draw_geometry.h"
#include "graphics/draw_state.h"
#include "memimg/blit.h"
#include "font/text_blend.h"
#include "memimg/blit_kernels.h"
#include "memimg/memimg_state.h"

namespace {

// The key of the work image: one its text's pixel values do not take.
uint32_t ChooseWorkKey(const MEMIMG *work, uint32_t colour, uint32_t edgeColour)
{
    if (work->AlphaFlag) return 0;
    uint32_t key = work->TransColor;
    while (key == colour || key == edgeColour) key++;
    return key;
}

struct Box {
    int64_t Left, Top, Right, Bottom;
};

void CutBox(Box &a, const Box &b)
{
    if (a.Left < b.Left) a.Left = b.Left;
    if (a.Top < b.Top) a.Top = b.Top;
    if (a.Right > b.Right) a.Right = b.Right;
    if (a.Bottom > b.Bottom) a.Bottom = b.Bottom;
}

Box BoxOfRect(const IntRect &r) { return {r.left, r.top, r.right, r.bottom}; }

// The pixels DrawSoftwareGlyph covers, as in its placement.
Box GlyphBox(const PlacedGlyph &p)
{
    const SoftGlyph &g = p.Glyph;
    if (p.Vertical) return {p.X - (g.Height - 1), p.Y, p.X + 1, p.Y + g.Width};
    return {p.X, p.Y, p.X + g.Width, p.Y + g.Height};
}

// The part of the glyph's box the draw shows, in target pixels (empty: none).
inline __attribute__((always_inline)) Box ShownGlyphBox(const PlacedGlyph &p, int x, int y, const Box &shown)
{
    Box b = GlyphBox(p);
    b = {b.Left + x, b.Top + y, b.Right + x, b.Bottom + y};
    CutBox(b, shown);
    return b;
}

inline bool IsEmptyBox(const Box &b) { return b.Left >= b.Right || b.Top >= b.Bottom; }

// Whether the draw may go glyph by glyph at all, before its glyphs are known:
// not vertical text, the blend image, the plain reference forced, a draw the
// blit refuses, or type 2 text.
bool MayDrawGlyphByGlyph(const MEMIMG *work, const MEMIMG *target, const FontRecord *f, int vertical,
                         const MEMIMG *blend)
{
    if (Kernels.Reference || vertical || blend || !target || !work->Pixels || !target->Pixels) return false;
    if (target->Kind != work->Kind || target->PaletteFlag == 1 || target->AlphaFlag == 1 || work->PaletteFlag == 1 ||
        work->RunCodesValid == 1)
        return false;
    // Anti-aliased text without edge draws as fast through the work image.
    return !(f && f->FontType == 2);
}

// Horizontal text blended glyph by glyph straight from the cache (text_blend.h)
// over the part of each glyph's box that the work image's blit would draw,
// for a draw MayDrawGlyphByGlyph lets through. While no two glyph boxes share
// a pixel this is that blit's every pixel: the rest of the box holds the key
// or alpha 0, which every kernel leaves alone, and each kernel draws pixel by
// pixel. size: the string's, or with measure where the walk writes it. 1 when
// drawn; 0 when the string needs the work image (boxes that meet, a glyph
// rendered during the walk so that a kept cell may hold another glyph, a mono
// text colour equal to the key 0 the loops read unlit pixels as, a draw the
// blit has no such kernel for); -1 as WriteStringToWorkImage.
int DrawGlyphByGlyph(MEMIMG *work, MEMIMG *target, int x, int y, const char *text, uint32_t colour, int font,
                     uint32_t edgeColour, TextExtent *size, bool measure)
{
    FontRecord *f = LookupFontRecord(font);
    GlyphCollection c;
    if (CollectGlyphString(0, 0, text, colour, work, font, edgeColour, 0, &c, measure ? size : nullptr) < 0)
        return -1;
    if (c.Count && Fonts.GlyphsRendered != c.RenderedBefore) return 0;
    const int type = c.Count ? Fonts.Placed[0].Glyph.Type : 0;
    if (!work->AlphaFlag) {
        const uint32_t width = work->Kind == MemImgColor16 ? 0xFFFF : ~0u;
        if ((c.Body & width) == 0 || (type == 1 && (c.Edge & width & (c.Depth == 32 ? 0xFFFFFF : ~0u)) == 0)) return 0;
    }

    // The part of the box the blit would draw, in target pixels: the box at
    // (x, y) inside the work image, the draw clip, the target.
    IntRect clip = {0, 0, size->cx, size->cy};
    const IntRect whole = {0, 0, work->Width, work->Height};
    ClipRectByRect(&clip, &whole);
    const WorkBlitState kept = BeginWorkBlit(x, y, *size);
    const int p = DrawBlendParam();
    const int key = ChooseBlitKernel(BlitUnscaled, work->Kind, 0, work->AlphaFlag, (uint32_t)Draw.BlendMode, p, 0,
                                     Draw.Bright, 1, Kernels.MmxBlend);
    const TextBlendKernel kernel = ChooseTextBlendKernel(key, type);
    Box shown = {x, y, (int64_t)x + clip.right, (int64_t)y + clip.bottom};
    CutBox(shown, BoxOfRect(Draw.DrawClipRect));
    CutBox(shown, {0, 0, target->Width, target->Height});
    const bool drawn = shown.Left < shown.Right && shown.Top < shown.Bottom;
    // The walk told whether the glyph boxes lie apart; where it could not, the
    // boxes as cut are checked: in the order of the pen, each right of the
    // ones before it. A glyph shown needs the kernel's loop.
    if (drawn && (!c.Apart || !kernel)) {
        int64_t reached = INT64_MIN;
        for (int i = 0; i < c.Count; i++) {
            const Box b = ShownGlyphBox(Fonts.Placed[i], x, y, shown);
            if (IsEmptyBox(b)) continue;
            if (b.Left < reached || !kernel) {
                EndWorkBlit(kept);
                return 0;
            }
            reached = b.Right;
        }
    }

    // Type 3 glyphs are blitted from their kept pixels; without room for them
    // the work image draws. The room is made once, for the first glyph shown.
    if (type == 3 && drawn && (!f || !f->EdgedCells)) {
        bool any = false;
        for (int i = 0; i < c.Count && !any; i++) any = !IsEmptyBox(ShownGlyphBox(Fonts.Placed[i], x, y, shown));
        if (any && (!f || !KeepEdgedCells(f))) {
            EndWorkBlit(kept);
            return 0;
        }
    }

    TextBlendJob j = {};
    if (!work->AlphaFlag) work->TransColor = 0;
    PrepareBlitConstants(&j.K, work, p);
    if (type == 3) j.Blit = UnscaledBlitKernel(key);
    // Told once, as the box's blit would be.
    if (BlitKernelTrace && key >= 0 && drawn) BlitKernelTrace(key);
    const int depthIndex = c.Depth == 16 ? 1 : 2;
    bool edgedValues = false;
    const int db = target->Kind == MemImgColor16 ? 2 : 4;
    for (int i = 0; i < c.Count && drawn; i++) {
        const PlacedGlyph &g = Fonts.Placed[i];
        const Box b = ShownGlyphBox(g, x, y, shown);
        if (IsEmptyBox(b)) continue;
        SoftTextJob &s = j.Glyph;
        s.Dst = target->Pixels + (intptr_t)b.Top * target->Pitch + (intptr_t)b.Left * db;
        s.DstPitch = target->Pitch;
        s.Columns = (int)(b.Right - b.Left);
        s.Rows = (int)(b.Bottom - b.Top);
        s.Room = (int)(target->Width - b.Left);
        s.Cell = g.Glyph.Cell;
        s.CellPitch = g.Glyph.Pitch;
        s.I0 = (int)(b.Left - (g.X + x));
        s.R0 = (int)(b.Top - (g.Y + y));
        s.Body = c.Body;
        s.Edge = c.Edge;
        if (type == 3) {
            // The table for these colours, made for the first glyph shown.
            if (!edgedValues) EdgedPixelValues(depthIndex, c.Body, c.Edge);
            edgedValues = true;
            j.Kept = EdgedCellPixels(f, g.Glyph, g.Slot);
            j.KeptPitch = g.Glyph.Width;
        }
        kernel(j);
    }
    EndWorkBlit(kept);
    return 1;
}

// given: the string's size, or null to measure it on the way.
int DrawThroughWorkImage(MEMIMG *work, MEMIMG *target, int x, int y, const char *text, uint32_t colour, int font,
                         uint32_t edgeColour, int vertical, const TextExtent *given, const MEMIMG *blend)
{
    TextExtent size = given ? *given : TextExtent{0, 0};
    if (MayDrawGlyphByGlyph(work, target, LookupFontRecord(font), vertical, blend)) {
        const int byGlyph = DrawGlyphByGlyph(work, target, x, y, text, colour, font, edgeColour, &size, !given);
        if (byGlyph) return byGlyph < 0 ? -1 : 0;
    } else if (!given) {
        size = MeasureGlyphString(x, y, text, colour, font, edgeColour, vertical);
    }
    if (WriteStringToWorkImage(work, text, colour, font, edgeColour, vertical, size) < 0) return -1;
    const WorkBlitState kept = BeginWorkBlit(x, y, size);
    if (target) RenderMEMIMGAt(target, work, x, y, 1, blend);
    EndWorkBlit(kept);
    return 0;
}

}  // namespace

int WriteStringToWorkImage(MEMIMG *work, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                           int vertical, const TextExtent &size)
{
    const IntRect keptClip = Draw.DrawClipRect;
    IntRect clip = {0, 0, size.cx, size.cy};
    const IntRect whole = {0, 0, work->Width, work->Height};
    ClipRectByRect(&clip, &whole);
    PutDrawClipRect(&clip);
    // The key moves off the values written, the colours as the bright shades them.
    const uint32_t edge = ShadedTextPixel(edgeColour, work);
    work->TransColor = ChooseWorkKey(work, ShadedTextPixel(colour, work),
                                     work->Kind == MemImgColor32 ? edge & 0xFFFFFF : edge);
    FillMEMIMGRaw(work, &clip, work->TransColor);
    const int drawn =
        DrawGlyphString(1, 0, 0, 0, 1.0, 1.0, text, colour, work, &clip, 1, font, edgeColour, -1, vertical, nullptr);
    PutDrawClipRect(&keptClip);
    return drawn;
}

WorkBlitState BeginWorkBlit(int x, int y, const TextExtent &size)
{
    const WorkBlitState kept = {Draw.DrawClipRect, Draw.Bright};
    Draw.Bright = BrightWhite;
    IntRect shown = {x, y, x + size.cx, y + size.cy};
    ClipRectByRect(&shown, &kept.Clip);
    PutDrawClipRect(&shown);
    return kept;
}

void EndWorkBlit(const WorkBlitState &kept)
{
    PutDrawClipRect(&kept.Clip);
    Draw.Bright = kept.Bright;
}

int DrawStringThroughWorkImage(MEMIMG *work, MEMIMG *target, int x, int y, const char *text, uint32_t colour,
                               int font, uint32_t edgeColour, int vertical, const TextExtent &size,
                               const MEMIMG *blend)
{
    return DrawThroughWorkImage(work, target, x, y, text, colour, font, edgeColour, vertical, &size, blend);
}

int MeasureAndDrawThroughWorkImage(MEMIMG *work, MEMIMG *target, int x, int y, const char *text, uint32_t colour,
                                   int font, uint32_t edgeColour, int vertical, const MEMIMG *blend)
{
    return DrawThroughWorkImage(work, target, x, y, text, colour, font, edgeColour, vertical, nullptr, blend);
}
