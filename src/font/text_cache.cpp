/*
 * Sizes, allocates, frees and empties a font's glyph cache. The Compute functions turn a cell size
 * and the table's capacity setting into pixel dimensions, a cell count and cells per column. The
 * Setup functions copy that geometry into the record and allocate the software bitmap or the
 * texture scratch image. FreeTextCacheMemory releases what they allocated, and ResetTextCache
 * renumbers the slots so the ring starts over.
 */
#include "font/text_cache.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "font/edged_cells.h"
#include "font/font_platform.h"
#include <math.h>
#include <string.h>

namespace {

// A bitmap of 327680 pixels or less unless the minimum applies.
const int SoftwareCachePixels = 327680;

// Takes a 64-bit count so that a product of cells can be clamped to MaxTextCacheCapacity before it
// is narrowed to int.
int LimitCapacity(int64_t capacity)
{
    return capacity > MaxTextCacheCapacity ? MaxTextCacheCapacity : (int)capacity;
}

}  // namespace

int ComputeTextureCacheGeometry(int cell, int capacitySetting, TextCacheGeometry *g)
{
    if (cell <= 0) return -1;
    int64_t w, h;
    if (capacitySetting > 0) {
        // The side is sqrt(setting)+1 cells, and the square doubles from 8 up to it. For example,
        // setting 100 and cell 20 give 220, so the texture is 256 × 256, which holds 12 × 12 = 144
        // cells.
        int64_t side = ((int64_t)sqrt((double)capacitySetting) + 1) * cell;
        for (w = 8; w < side; w *= 2) {}
        h = w;
    } else {
        w = h = 512;
        // Width and height double in turn, width first, until at least 10 cells fit. For example,
        // cell 200 gives 512 → 1024 wide, and 5 × 2 = 10 cells.
        while ((w / cell) * (h / cell) < 10) {
            if (h < w) h *= 2;
            else w *= 2;
        }
    }
    // No texture graph is that large.
    if (w > MaxImageSide || h > MaxImageSide) return -1;
    g->Width = (int)w;
    g->Height = (int)h;
    g->Capacity = LimitCapacity((w / cell) * (h / cell));
    g->CellsPerColumn = (int)(h / cell);
    return 0;
}

int ComputeSoftwareCacheGeometry(int cell, int capacitySetting, TextCacheGeometry *g)
{
    if (cell <= 0) return -1;
    int64_t capacity = capacitySetting;
    if (capacity <= 0) {
        // The default fills the pixel budget. For example, cell 32 gives 327680/1024 = 320 cells,
        // a bitmap 32 × 10240.
        capacity = SoftwareCachePixels / ((int64_t)cell * cell);
        if (capacity < MinTextCacheCapacity) capacity = MinTextCacheCapacity;
    }
    capacity = LimitCapacity(capacity);
    int64_t height = capacity * cell;
    // The cells are stacked in one column, so height is capacity × cell, and it must fit an int.
    if (height > INT32_MAX) return -1;
    g->Width = cell;
    g->Height = (int)height;
    g->Capacity = (int)capacity;
    g->CellsPerColumn = (int)capacity;
    return 0;
}

const PixelFormat *TextureCacheFormat(int fontType)
{
    const int antialias = fontType & FontTypeAntialias ? 1 : 0;
    return FontPlatform->TextureFormat(antialias, !antialias);
}

namespace {

bool HasWidths(const PixelFormat *f, int alpha, int colour)
{
    return f && f->ColorBitDepth == 16 && f->AW == alpha && f->RW == colour && f->GW == colour && f->BW == colour;
}

}  // namespace

int ChooseTextureCache()
{
    if (Fonts.TextureCacheRefused || !FontPlatform->TextureGraphsInUse()) return 0;
    return HasWidths(TextureCacheFormat(FontTypeAntialias), 4, 4) && HasWidths(TextureCacheFormat(0), 1, 5) ? 1 : 0;
}

int SetupSoftwareTextCache(FontRecord *f)
{
    TextCacheGeometry g;
    if (ComputeSoftwareCacheGeometry(f->CellSize, Fonts.CacheCapacity, &g) < 0) return -1;
    const int bits = f->FontType == 0 ? 1 : 8;
    // Rows are rounded up to whole bytes. For example, a cell of 20 gives (20+7)/8 = 3 bytes at 1
    // bit, or 20 bytes at 8 bits.
    const int64_t pitch = ((int64_t)bits * f->CellSize + 7) / 8;
    int bytes;
    // A block exactly at the limit is refused as well, because one more byte is allocated after
    // it.
    if (CheckedBlockSize(g.Height, pitch, &bytes) < 0 || bytes == MaxPixelBlockBytes) return -1;
    uint8_t *bitmap = (uint8_t *)MV_ALLOC(bytes + 1);
    if (!bitmap) return -1;
    bitmap[bytes] = 0;
    f->CacheBitmap = bitmap;
    f->BitmapPitch = (int)pitch;
    f->BitmapBits = bits;
    f->CacheWidth = g.Width;
    f->CacheHeight = g.Height;
    f->Capacity = g.Capacity;
    f->CellsPerColumn = g.CellsPerColumn;
    return 0;
}

int SetupTextureCacheGeometry(FontRecord *f)
{
    TextCacheGeometry g;
    if (ComputeTextureCacheGeometry(f->CellSize, Fonts.CacheCapacity, &g) < 0) return -1;
    f->CacheWidth = g.Width;
    f->CacheHeight = g.Height;
    f->Capacity = g.Capacity;
    f->CellsPerColumn = g.CellsPerColumn;
    return 0;
}

int SetupTextureScratch(FontRecord *f, const PixelFormat *format)
{
    const int e = GlyphEdgeWidth(f);
    const int64_t width = (int64_t)f->CellSize * (f->FontType & FontTypeEdge ? 2 : 1);
    const int64_t height = (int64_t)f->CellSize + 2 * (int64_t)e;
    int bytes;
    // Rows are width × 2 bytes for the 16-bit format, and that doubled width must still fit an
    // int.
    if (width > INT32_MAX / 2 || height > INT32_MAX || CheckedBlockSize(width * 2, height, &bytes) < 0) return -1;
    void *pixels = MV_ALLOC_ZEROED(bytes);
    if (!pixels) return -1;
    GraphImage &s = f->Scratch;
    s.Format = *format;
    s.Width = (int)width;
    s.Height = (int)height;
    s.Pitch = (int)width * 2;
    s.Pixels = pixels;
    return 0;
}

void FreeTextCacheMemory(FontRecord *f)
{
    if (f->CacheBitmap) MV_FREE(f->CacheBitmap);
    f->CacheBitmap = nullptr;
    if (f->Scratch.Pixels) MV_FREE(f->Scratch.Pixels);
    f->Scratch.Pixels = nullptr;
    FreeEdgedCells(f);
}

void ResetTextCache(FontRecord *f)
{
    memset(f->Index, 0, sizeof f->Index);
    memset(f->Entries, 0, sizeof f->Entries);
    // Each entry starts on its own slot, and the entry after the last one gets -1.
    for (int i = 0; i < f->Capacity; i++) f->Entries[i].Slot = i;
    f->Entries[f->Capacity].Slot = -1;
    f->RingPosition = 0;
}

int ClearTextCache(int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    ResetTextCache(f);
    return 0;
}
