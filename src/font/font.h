// Fonts and text as the rest of the library uses them: font handles with
// their Windows fonts and glyph caches, the font system's start, end and
// restore with the default font, and the string draw and measure.
#pragma once
#include "font/font_state.h"
#include "font/text_draw.h"

// face: null or "" for the default face; -1 gives the default of size (16),
// thickness (6), type (0; an edge above 1 makes it edged), charset index (2
// under the Korean code page, else 1) and edge size (1); slot and checkId -1
// take the first free slot and the next check id. The handle, or -1.
int CreateFontToHandle(const char *face, int size, int thickness, int type, int charsetIndex, int edgeSize,
                       int italic, int slot, int checkId);
// Deletes the font and all it holds; the delete-notify int becomes 1. 0; -1
// for an invalid handle.
int DestroyFontHandle(int font);

// Makes the font's work surface again when its needed flag is set. 0; -1 for
// an invalid handle or a surface that cannot be made (the flag then clear).
int PrepareTextCacheSurfaces(int font);

// Destroys every font and makes the default font again (with the old default
// font's parameters while it was valid). 0; -1 while fonts are unavailable.
int InitFontSystem();
// InitFontSystem, then destroys the default font. 0.
int EndFontSystem();
// After a device restore: every font made again under its old handle with its
// spacing. 0.
int RecreateAllFonts();
// Makes the default font again when it differs from the default settings. 0.
int UpdateDefaultFont();
// -1 reads as 16 and 6. 0; -1 while fonts are unavailable. face is not read.
int SetDefaultFontSizeAndThickness(const char *face, int size, int thickness);
// Around a mode change, which ends and starts the font system: the default
// font's size and thickness (-1 and -1 without a default font) are kept, then
// given to SetDefaultFontSizeAndThickness. 0; Reapply's result is that of the set.
int KeepBaseFontSize();
int ReapplyBaseFontSize();

// The string draw: through the font's texture cache on Direct3D, else through
// the back end's text twin. colour and edgeColour: screen pixel values.
int DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical);
// What the renderers' text twins call (GraphFonts): the DirectDraw and
// software string draw, and the Direct3D one from the texture cache.
int DrawSoftwareFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                           int vertical);
int DrawTextureFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                          int vertical);
