/*
 * Turns string characters into glyph cache entries. PrepareStringGlyphs splits a string into
 * CharUnits and gathers the uncached ones into Fonts.GlyphBatchBuffer. RenderGlyphsToTextCache
 * then opens a glyph batch on the font. For each unit it takes the ring's next entry, clears its
 * cell, asks the platform glyph call for the size and then for the bitmap, and writes the bitmap
 * into the software bitmap or the texture scratch. Every GlyphOutline call lies between
 * BeginGlyphs and EndGlyphs, and the ring position wraps at Capacity, so the oldest entry is the
 * one reused.
 */
#include "font/glyph_render.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"
#include "core/size_check.h"
#include "font/edged_cells.h"
#include "font/font_platform.h"
#include "font/glyph_writers.h"
#include "font/text_cache.h"
#include "graphics/draw_state.h"
#include <string.h>

namespace {

// A glyph image never reaches past its cell, edge included (a cell narrower
// than twice the edge holds none of the glyph).
inline int64_t Fit(int64_t size, int cell) { return size < cell ? size : cell; }

// The entry at the ring position, taken from the character it held.
GlyphEntry *TakeRingEntry(FontRecord *f, const CharUnit &unit)
{
    GlyphEntry *entry = &f->Entries[f->RingPosition];
    // Evicting: the character this entry held loses its index link, so a later lookup of it finds
    // nothing cached and renders it again.
    if (entry->InUse) {
        entry->Index->Cached = 0;
        entry->Index->Entry = nullptr;
        entry->InUse = 0;
    }
    CharIndexEntry *index = &f->Index[CharUnitCode(unit)];
    index->Cached = 1;
    index->Entry = entry;
    entry->Index = index;
    entry->InUse = 1;
    return entry;
}

void ClearCell(FontRecord *f, int y)
{
    // With a texture cache the whole scratch image is zeroed, because each glyph passes through
    // it. With the software cache only the CellSize rows from y are zeroed, and the edged-cell
    // copy of that cell is dropped.
    if (f->UsesTextureCache) {
        GraphImage &s = f->Scratch;
        memset(s.Pixels, 0, (size_t)s.Pitch * s.Height);
    } else {
        memset(f->CacheBitmap + (intptr_t)y * f->BitmapPitch, 0, (size_t)f->BitmapPitch * f->CellSize);
        ForgetEdgedCell(f, y);
    }
}

uint32_t CallGlyphOutline(unsigned code, int gray, GlyphMetrics *m, uint32_t size, void *buffer)
{
    uint32_t r = FontPlatform->GlyphOutline(code, gray, m, size, buffer);
    if (r == GlyphCallFailed) ExitWithError("GetGlyphOutline 関数が失敗しました");
    return r;
}

// Fetches the glyph's bitmap and writes it into the entry's cell. The black
// box is cut to what the returned rows hold and to the cell less the edge.
void RenderGlyphPixels(FontRecord *f, GlyphEntry *entry, unsigned code, int gray, const GlyphMetrics &gm,
                       uint32_t size, int x, int y, int e)
{
    // Bytes per row are the size divided by the rows, rounded down to a multiple of 4; size 130
    // with BlackBoxY 10 gives 12.
    const int rowBytes = (int)(size / gm.BlackBoxY) & ~3;
    int dummy;
    // The size is vetted before the (int) cast of the allocation; either failure ends the process.
    if (CheckedBlockSize(size, 1, &dummy) < 0) ExitWithError("アンチエイリアス文字取得用バッファの確保に失敗しました");
    uint8_t *bits = (uint8_t *)MV_ALLOC_ZEROED((int)size);
    if (!bits) ExitWithError("アンチエイリアス文字取得用バッファの確保に失敗しました");
    GlyphMetrics again = {};
    CallGlyphOutline(code, gray, &again, size, bits);

    // Room left in the cell once an edge of e pixels is kept on both sides, never negative;
    // CellSize 20 with e 2 gives 16.
    const int64_t room = f->CellSize - 2 * (int64_t)e > 0 ? f->CellSize - 2 * (int64_t)e : 0;
    int64_t w = gm.BlackBoxX, h = gm.BlackBoxY;
    // A grey row holds one byte per pixel and a mono row eight pixels per byte, so 12 row bytes
    // give 12 or 96 pixels.
    const int64_t rowPixels = gray ? rowBytes : (int64_t)rowBytes * 8;
    if (w > rowPixels) w = rowPixels;
    if (w > room) w = room;
    if (h > room) h = room;
    entry->Width = (int16_t)w;
    entry->Height = (int16_t)h;

    GlyphBitmap g = {bits, rowBytes, (int)w, (int)h, gray};
    if (f->UsesTextureCache) {
        IntRect rect;
        WriteGlyphToTextureScratch(f, g, &rect);
        FontPlatform->TransferToCacheGraph(f, &rect, x, y);
        if (f->FontType & FontTypeEdge) {
            // For edged fonts, the edge half sits CellSize to the right in the scratch and is sent
            // CacheWidth further right in the cache graph.
            IntRect edge = {rect.left + f->CellSize, rect.top, rect.right + f->CellSize, rect.bottom};
            FontPlatform->TransferToCacheGraph(f, &edge, f->CacheWidth + x, y);
        }
    } else {
        WriteGlyphToSoftwareCache(f, y, g);
    }
    MV_FREE(bits);
}

}  // namespace

GlyphEntry *RenderGlyphsToTextCache(int count, const CharUnit *units, int font)
{
    // Returns null before touching the font while drawing is suspended or the platform reports
    // fonts unavailable.
    if (Draw.GraphicsSuspended || FontPlatform->OutputUnavailable()) return nullptr;
    FontRecord *f = LookupFontRecord(font);
    if (!f) return nullptr;

    int ascent = 0;
    // A missing BeginGlyphs entry is treated like a failed one.
    if (!FontPlatform->BeginGlyphs || FontPlatform->BeginGlyphs(f, &ascent) < 0)
        ExitWithError("テキストキャッシュサーフェスのＤＣの取得に失敗しました");
    const int e = GlyphEdgeWidth(f);
    const int gray = f->FontType & FontTypeAntialias ? 1 : 0;
    GlyphEntry *entry = nullptr;
    for (int k = 0; k < count; k++) {
        const CharUnit &unit = units[k];
        entry = TakeRingEntry(f, unit);
        int x, y;
        TextCacheCellPosition(f, entry->Slot, &x, &y);
        // The cell is cleared first so that a reused slot keeps no pixels of its evicted glyph.
        ClearCell(f, y);

        // A two-byte character puts its lead byte high; units 0x82 and 0xA0 give 0x82A0 when 0x82
        // is a lead byte in the font's charset.
        const unsigned code = IsCharLeadByte((const char *)&unit.First, f->CharsetIndex)
                                  ? (unsigned)unit.First << 8 | unit.Second
                                  : unit.First;
        GlyphMetrics gm = {};
        // Called with no buffer, the glyph call only returns the size and fills the metrics.
        const uint32_t size = CallGlyphOutline(code, gray, &gm, 0, nullptr);
        // The advance includes the edge on both sides; CellIncX 10 with e 1 gives 12.
        entry->Advance = (int16_t)(gm.CellIncX + 2 * e);
        entry->OffsetX = entry->OffsetY = 0;
        if (IsSpaceUnit(unit)) {
            entry->Width = entry->Height = (int16_t)Fit(2 * e, f->CellSize);
        } else if (size == 0 || gm.BlackBoxX == 0 || gm.BlackBoxY == 0) {
            // No ink (control characters come back without a bitmap): only
            // the advance, and nothing to draw.
            entry->Width = entry->Height = 0;
        } else {
            entry->OffsetX = (int16_t)gm.OriginX;
            // OriginY is the black box's top above the base line, so ascent minus it is the top
            // below the line's top; ascent 14 and OriginY 10 give 4.
            entry->OffsetY = (int16_t)(ascent - gm.OriginY);
            RenderGlyphPixels(f, entry, code, gray, gm, size, x, y, e);
            // RenderGlyphPixels left the body's size here; the edge is added back and the box
            // capped at the cell.
            entry->Width = (int16_t)Fit(entry->Width + 2 * e, f->CellSize);
            entry->Height = (int16_t)Fit(entry->Height + 2 * e, f->CellSize);
        }
        if (++f->RingPosition >= f->Capacity) f->RingPosition = 0;
        Fonts.GlyphsRendered++;
    }
    FontPlatform->EndGlyphs();
    // Null when count is 0.
    return entry;
}

int PrepareStringGlyphs(int font, const char *text, int length, CharUnit *units, int *count)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    if (!units) units = Fonts.UnitOutput;
    int n = (int)strlen(text);
    // A length beyond the string is ignored; the string's NUL always ends the walk.
    if (length != -1 && length < n) n = length;

    int made = 0, batch = 0;
    for (int pos = 0; pos < n && made < StringUnitCount;) {
        CharUnit u = {(uint8_t)text[pos], 0, 0};
        if (IsCharLeadByte(text + pos, f->CharsetIndex)) {
            // A lead byte last in the string takes the NUL after it.
            u.Second = (uint8_t)text[pos + 1];
            pos += 2;
        } else {
            pos += 1;
        }
        units[made++] = u;
        // At most GlyphBatchSize units and at most the ring's capacity are queued, so one batch
        // never reuses an entry it has just filled.
        if (!f->Index[CharUnitCode(u)].Cached && batch < GlyphBatchSize && batch < f->Capacity)
            Fonts.GlyphBatchBuffer[batch++] = u;
    }
    // Rendering happens once, after the whole walk; uncached units past the batch limit stay
    // uncached.
    if (batch) RenderGlyphsToTextCache(batch, Fonts.GlyphBatchBuffer, font);
    if (count) *count = made;
    return 0;
}
