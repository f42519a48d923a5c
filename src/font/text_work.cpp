#include "font/text_work.h"
#include "graphics/draw_geometry.h"
#include "graphics/draw_state.h"
#include "graphics/rect.h"
#include "memimg/blit.h"

namespace {

// The key of the work image: one its text colours do not take.
uint32_t ChooseWorkKey(const MEMIMG *work, uint32_t colour, uint32_t edgeColour)
{
    if (work->AlphaFlag) return 0;
    uint32_t key = work->TransColor;
    while (key == colour || key == edgeColour) key++;
    return key;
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
    work->TransColor = ChooseWorkKey(work, colour, edgeColour);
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
    if (WriteStringToWorkImage(work, text, colour, font, edgeColour, vertical, size) < 0) return -1;
    const WorkBlitState kept = BeginWorkBlit(x, y, size);
    if (target) RenderMEMIMGAt(target, work, x, y, 1, blend);
    EndWorkBlit(kept);
    return 0;
}
