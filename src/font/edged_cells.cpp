/*
 * Keeps a type 3 software cache's cells as 32-bit pixels. KeepEdgedCells allocates four bytes for
 * each cache byte, plus one stamp for each cell. EdgedCellPixels remakes a cell through
 * MakeEdgedCell whenever its stamp differs from the table's generation. ForgetEdgedCell zeroes a
 * stamp, and FreeEdgedCells releases both blocks.
 */
#include "font/edged_cells.h"
#include "font/soft_text_avx2.h"
#include "core/memory.h"
#include <stddef.h>

bool KeepEdgedCells(FontRecord *f)
{
    if (f->EdgedCells) return true;
    if (f->UsesTextureCache || !f->CacheBitmap || f->BitmapBits != 8 || f->CellSize <= 0) return false;
    // The extra cell covers a partial last cell. The limits keep both byte counts within the int
    // that MV_ALLOC takes.
    const int64_t pixels = (int64_t)f->CacheHeight * f->BitmapPitch, cells = f->CacheHeight / f->CellSize + 1;
    if (pixels <= 0 || pixels > INT32_MAX / 4 || cells > INT32_MAX / 8) return false;
    uint32_t *kept = (uint32_t *)MV_ALLOC((int)(pixels * 4));
    uint64_t *stamps = (uint64_t *)MV_ALLOC_ZEROED((int)(cells * 8));
    // If either allocation fails, neither block is kept.
    if (!kept || !stamps) {
        if (kept) MV_FREE(kept);
        if (stamps) MV_FREE(stamps);
        return false;
    }
    f->EdgedCells = kept;
    f->EdgedCellStamps = stamps;
    return true;
}

void MakeEdgedCell(const SoftGlyph &g, uint32_t *pixels)
{
    SoftTextJob rows = {};
    rows.Columns = g.Width;
    rows.Rows = g.Height;
    rows.Cell = g.Cell;
    rows.CellPitch = g.Pitch;
    ExpandCacheRows(rows, Fonts.EdgedPixels.Value, pixels);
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
