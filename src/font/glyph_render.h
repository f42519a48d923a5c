// Glyph rendering: characters of a string become entries of the font's cache,
// each drawn once by the system's glyph call and kept until the ring reuses
// its entry.
#pragma once
#include "font/font_state.h"

// Splits the first length bytes (-1: all) of the string into units and renders,
// in one batch of at most GlyphBatchSize and the cache's capacity, those not
// cached yet (a character that repeats is rendered once per occurrence). At
// most StringUnitCount units are taken (never half a two-byte character);
// units may be null. 0, or -1 for an invalid handle.
int PrepareStringGlyphs(int font, const char *text, int length, CharUnit *units, int *count);

// Renders the units into the next entries of the ring; the entry of the last
// one, or null while graphs are suspended, fonts are unavailable or the handle
// is invalid. Any failure of the system's glyph call ends the process.
GlyphEntry *RenderGlyphsToTextCache(int count, const CharUnit *units, int font);

// The unit's character is a space (0x20 or the full-width 0x81 0x40): metrics only.
inline bool IsSpaceUnit(const CharUnit &u) { return u.First == 0x20 || (u.First == 0x81 && u.Second == 0x40); }
