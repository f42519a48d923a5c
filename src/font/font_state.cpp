/*
 * Keeps the one global font table and the records it owns. A static initializer resets the table
 * before any use. Records are allocated zeroed and registered in the handle table. Each accessor
 * resolves its handle through LookupFontRecord and returns -1 or null for anything that is not a
 * live font. Removal frees the cache memory, then empties the slot, then frees the record, so
 * later lookups of the handle fail.
 */
#include "font/font_state.h"
#include "core/memory.h"
#include "font/text_cache.h"
#include <string.h>

FontTable Fonts;
// Usable before the first graph-management start as well.
static const int FontTableReady = (ResetFontTable(), 1);

void ResetFontTable()
{
    memset(&Fonts, 0, sizeof Fonts);
    InitHandleTable(&Fonts.Table, HandleKindFont, HandleSlotFirstFree, Fonts.Records, FontTableSize, FontTableSize);
    DefaultFontSettings &d = Fonts.Defaults;
    d.Size = 16;
    d.Thickness = 6;
    d.FontType = 0;
    d.CharsetIndex = 1;
    d.EdgeSize = 1;
}

FontRecord *AddFontRecord(int slot, int checkId, int *handle)
{
    FontRecord *f = (FontRecord *)MV_ALLOC(sizeof(FontRecord));
    if (!f) return nullptr;
    memset(f, 0, sizeof *f);
    // After the memset, -1 rather than 0 marks the work surface and both graphs as not yet made.
    f->WorkSurface = f->CacheGraph = f->EdgeGraph = -1;
    *handle = checkId == -1 ? AddHandleRecord(&Fonts.Table, slot, &f->Head)
                            : AddHandleRecordWithCounter(&Fonts.Table, slot, &f->Head, checkId);
    return f;
}

void RemoveFontRecord(int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return;
    // The cache memory is freed while f is still valid; the record itself goes last, after its
    // slot is emptied.
    FreeTextCacheMemory(f);
    RemoveHandleRecord(&Fonts.Table, HandleSlot(font));
    MV_FREE(f);
}

FontRecord *LookupFontRecord(int font)
{
    return (FontRecord *)LookupHandle(&Fonts.Table, font);
}

int IsFontHandleValid(int font) { return LookupFontRecord(font) != nullptr; }

int GetBaseFontHandle() { return Fonts.DefaultHandle; }

int GetFontParameters(char *face, int *size, int *thickness, int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    // strnlen caps the length at FontFaceSize - 1, and the +1 takes the NUL, so at most
    // FontFaceSize bytes are copied; a 5-character face copies 6.
    if (face) memcpy(face, f->Face, strnlen(f->Face, FontFaceSize - 1) + 1);
    if (size) *size = f->Size;
    if (thickness) *thickness = f->Thickness;
    return 0;
}

int GetFontSizeToHandle(int font)
{
    FontRecord *f = LookupFontRecord(font);
    return f ? f->Size : -1;
}

int SetFontCharSpacing(int spacing, int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    f->Spacing = spacing;
    return 0;
}

int SetFontDeleteNotifyPointer(int font, int *notify)
{
    return SetHandleNotify(&Fonts.Table, font, notify);
}
