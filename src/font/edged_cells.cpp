#include "font/edged_cells.h"
#include "font/soft_text_avx2.h"
#include "core/memory.h"
#include <stddef.h>

bool KeepEdgedCells(FontRecord *f)
{
    if (f->EdgedCells) return true;
    if (f->UsesTextureCache || !f->CacheBitmap || f->BitmapBits != 8 || f->CellSize <= 0) return false;
    const int64_t pixels = (int64_t)f->CacheHeight * f->BitmapPitch, cells = f->CacheHeight / f->CellSize + 1;
    if (pixels <= 0 || pixels > INT32_MAX / 4 || cells > INT32_MAX / 8) return false;
    uint32_t *kept = (uint32_t *)MV_ALLOC((int)(pixels * 4));
    uint64_t *stamps = (uint64_t *)MV_ALLOC_ZEROED((int)(cells * 8));
    if (!kept || !stamps) {
        if (kept) MV_FREE(kept);
        if (stamps) MV_FREE(stamps);
        return false;
    }
    f->EdgedCells = kept;
    f->EdgedCellStamps = stamps;
    return true;
}

namespace {

// The cell's pixels made from its cache values. Out of line, so that the
// check before it, run for every glyph drawn, keeps a short frame.
__attribute__((noinline)) void MakeEdgedCell(const SoftGlyph &g, uint32_t *pixels, int pitch)
{
    SoftTextJob row = {};
    row.Columns = g.Width;
    row.Rows = 1;
    row.CellPitch = g.Pitch;
    for (int r = 0; r < g.Height; r++) {
        row.Cell = g.Cell + (intptr_t)r * g.Pitch;
        ExpandCacheRows(row, Fonts.EdgedPixels.Value, pixels + (intptr_t)r * pitch);
    }
}

}  // namespace

const uint32_t *EdgedCellPixels(FontRecord *f, const SoftGlyph &g, int slot)
{
    uint32_t *pixels = f->EdgedCells + (g.Cell - f->CacheBitmap);
    // A software cache is one column of cells: slot k is the k-th cell down,
    // the one whose stamp ForgetEdgedCell clears for its top row.
    uint64_t &stamp = f->EdgedCellStamps[slot];
    const uint64_t now = Fonts.EdgedPixels.Generation;
    if (stamp == now && now) return pixels;
    MakeEdgedCell(g, pixels, f->BitmapPitch);
    stamp = now;
    return pixels;
}

void ForgetEdgedCell(FontRecord *f, int y)
{
    if (f->EdgedCellStamps && f->CellSize > 0) f->EdgedCellStamps[y / f->CellSize] = 0;
}

void FreeEdgedCells(FontRecord *f)
{
    if (f->EdgedCells) MV_FREE(f->EdgedCells);
    if (f->EdgedCellStamps) MV_FREE(f->EdgedCellStamps);
    f->EdgedCells = nullptr;
    f->EdgedCellStamps = nullptr;
}
