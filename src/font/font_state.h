// The fonts' one state block: the table of 40 font records, the two cache
// settings, the default font and its settings, and the library-wide unit
// buffers of the string walk. A FontRecord holds the font object, its metrics
// and its glyph cache (the ring of GlyphEntry records found through a
// 65536-entry character index). Computing code: no Windows header; the font
// object is kept as an opaque pointer.
#pragma once
#include "core/handle.h"
#include "font/soft_text.h"
#include "image/graph_image.h"
#include <stdint.h>

enum {
    FontTableSize = 40,
    FontFaceSize = 256,           // a record's face name with its NUL
    DefaultFontFaceSize = 128,
    GlyphEntryCount = 2025,       // one more than the largest capacity
    CharIndexCount = 65536,
    MinTextCacheCapacity = 20,
    MaxTextCacheCapacity = 2024,
    GlyphBatchSize = 256,         // GlyphBatchBuffer
    StringUnitCount = 512,        // StringUnitBuffer; longer strings are cut
};

// FontType bits.
enum {
    FontTypeEdge = 1,
    FontTypeAntialias = 2,
};

struct CharIndexEntry;

struct GlyphEntry {
    int16_t InUse;
    int16_t OffsetX;     // left of the glyph image from the pen
    int16_t OffsetY;     // top of the glyph image below the top of the line
    int16_t Advance;
    int32_t Slot;        // the cache cell it owns; -1 for the entry past the capacity
    int16_t Width, Height;
    CharIndexEntry *Index;
};

struct CharIndexEntry {
    int32_t Cached;
    GlyphEntry *Entry;
};

// One character of a string: its first byte, its second byte (0 for a
// one-byte character) and a flag that is always 0.
struct CharUnit {
    uint8_t First, Second, Flag;
};
inline int CharUnitCode(const CharUnit &u) { return u.First | u.Second << 8; }

struct FontRecord {
    HandleRecordHead Head;  // check id; delete-notify pointer
    GlyphEntry Entries[GlyphEntryCount];
    CharIndexEntry Index[CharIndexCount];
    int RingPosition, Capacity;
    // The software cache: one cell wide, Capacity cells high.
    uint8_t *CacheBitmap;
    int BitmapPitch, BitmapBits;
    char Face[FontFaceSize];  // empty when the default face was asked for
    int Thickness;
    int Size;
    int LineHeight;
    int Italic;
    int Spacing;              // extra pixels of every advance
    int CellSize;
    void *FontObject;         // HFONT
    int FontType;
    int CharsetIndex;
    int EdgeSize;
    int CacheWidth, CacheHeight, CellsPerColumn;
    int WorkSurface, WorkSurfaceNeeded;                // software cache
    int CacheGraph, EdgeGraph, CacheGraphNeeded;       // texture cache
    GraphImage Scratch;                                // texture cache
    int UsesTextureCache;
    // Type 3 software cache: its cells kept as pixels (edged_cells.h), and
    // for each cell the table generation they were made for (0: none).
    uint32_t *EdgedCells;
    uint64_t *EdgedCellStamps;
};

struct DefaultFontSettings {
    char Face[DefaultFontFaceSize];
    int Size, Thickness, FontType, CharsetIndex, EdgeSize, Italic, Spacing;
};

// The pixel of every type 3 cache value for the body and edge values, depth
// and transparency the software text path last drew type 3 glyphs with: the
// target pixel becomes (its value & Keep) | Value.
struct EdgedPixelTable {
    uint32_t Body, Edge;
    int DepthIndex, Trans, Ready;  // DepthIndex: 1 for 16 bits, 2 for 32
    uint64_t Generation;           // counts the times the table was made
    uint32_t Value[256], Keep[256];
};

struct FontTable {
    HandleTable Table;  // its Counter is the check-id counter
    HandleRecordHead *Records[FontTableSize];
    int TextureCacheRefused;  // nothing in the library sets it
    int CacheCapacity;        // glyphs a new cache should hold; 0: the geometry chooses
    int DefaultHandle;
    DefaultFontSettings Defaults;
    CharUnit GlyphBatchBuffer[GlyphBatchSize];
    CharUnit StringUnitBuffer[StringUnitCount];
    CharUnit UnitOutput[StringUnitCount];  // the walk's output when its caller gives none
    EdgedPixelTable EdgedPixels;
    uint32_t GlyphsRendered;  // glyphs rendered into any cache so far: a cell may have been reused
    PlacedGlyph Placed[StringUnitCount];  // the glyphs of a string collected in place of drawing them
};

extern FontTable Fonts;

// Graph-management start: the whole table zeroed (no record is live then),
// the default settings (empty face, 16, 6, type 0, charset index 1, edge 1).
void ResetFontTable();

// A zeroed record in the (empty) slot, with the given check id or the
// counter's next; no work surface, no graphs. Null when memory fails.
FontRecord *AddFontRecord(int slot, int checkId, int *handle);
// Frees the record and the memory of its cache, and empties its slot (the
// delete-notify int becomes 1). The font object, surfaces and graphs are the
// caller's to delete first.
void RemoveFontRecord(int font);

// Null, or 0 for IsFontHandleValid, for anything but a live font's handle.
FontRecord *LookupFontRecord(int font);
int IsFontHandleValid(int font);
// The default font's handle as stored, not validated.
int GetBaseFontHandle();
// Each non-null output gets the face name (up to FontFaceSize bytes with its
// NUL), the size or the thickness. 0; -1 for an invalid handle.
int GetFontParameters(char *face, int *size, int *thickness, int font);
// The font's size; -1 for anything that is not a live font's handle.
int GetFontSizeToHandle(int font);
int SetFontCharSpacing(int spacing, int font);
// Stores the int the library sets to 1 when the font is deleted, and sets it to 0.
int SetFontDeleteNotifyPointer(int font, int *notify);
