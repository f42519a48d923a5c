#include "font/font_entries.h"
#include "core/log.h"
#include "graphics/screen_state.h"

DefaultFontSettings DefaultFont;
static int BaseFont = -1;

int GetBaseFontHandle() { return BaseFont; }
int IsFontHandleValid(int) { return 0; }
FontRecord *LookupFontRecord(int) { return nullptr; }
int GetFontParameters(char *, int *, int *, int) { return -1; }

int SetDefaultFontSizeAndThickness(const void *, int size, int thickness)
{
    if (IsDirectDrawOutput() && !GetDirectDrawObject()) return -1;
    DefaultFont.Size = size == -1 ? 16 : size;
    DefaultFont.Thickness = thickness == -1 ? 6 : thickness;
    return 0;
}

int InitFontSystem()
{
    if (IsDirectDrawOutput() && !GetDirectDrawObject()) return -1;
    WriteLogText("フォントの初期化を行います\n");
    return 0;
}

int EndFontSystem()
{
    InitFontSystem();
    BaseFont = -1;
    return 0;
}

int RecreateAllFonts() { return 0; }

int PrepareTextCacheSurfaces(int font) { return LookupFontRecord(font) ? 0 : -1; }

int DrawGlyphString(int, int, int, int, double, double, const char *, uint32_t, MEMIMG *, const IntRect *, int, int,
                    uint32_t, int, int, TextExtent *)
{
    return -1;
}
