// The font entries that the display calls. Until fonts exist there is no font
// to make: the default font settings are kept, the default font handle stays
// invalid, and the start and end steps log as fonts do.
#pragma once
#include "graphics/rect.h"
#include "memimg/memimg.h"
#include <stdint.h>

struct DefaultFontSettings {
    char Face[256];
    int Size, Thickness, FontType, CharsetIndex, EdgeSize, Italic, Spacing;
};
extern DefaultFontSettings DefaultFont;

// What the graphs read of a font.
struct FontRecord {
    int Size;
    int FontType;           // bit 1: anti-aliased
    int UsesTextureCache;
    int WorkSurface;        // 2D surface handle of the software cache's work image
    int RecreateFlag;
};

int GetBaseFontHandle();
// Null for anything that is not a live font's handle.
FontRecord *LookupFontRecord(int font);
int IsFontHandleValid(int font);
int GetFontParameters(char *face, int *size, int *thickness, int font);
// -1 reads as 16 and 6. 0; -1 with DirectDraw output and no DirectDraw object.
int SetDefaultFontSizeAndThickness(const void *unused, int size, int thickness);
int InitFontSystem();
int EndFontSystem();
int RecreateAllFonts();

// Makes the font's work surface again when it was lost. 0; -1 for an invalid
// handle.
int PrepareTextCacheSurfaces(int font);

// The text's extent (the system's SIZE).
struct TextExtent {
    int32_t cx, cy;
};
// Draws (mode 1) or measures (mode 0) the string with the font; no font exists
// yet, so it always answers -1.
int DrawGlyphString(int mode, int x, int y, int scaleFlag, double scaleX, double scaleY, const char *text,
                    uint32_t colour, MEMIMG *target, const IntRect *clip, int trans, int font, uint32_t edgeColour,
                    int length, int vertical, TextExtent *size);
