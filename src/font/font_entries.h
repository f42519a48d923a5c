// The font entries that the display calls. Until fonts exist there is no font
// to make: the default font settings are kept, the default font handle stays
// invalid, and the start and end steps log as fonts do.
#pragma once

struct DefaultFontSettings {
    char Face[256];
    int Size, Thickness, FontType, CharsetIndex, EdgeSize, Italic, Spacing;
};
extern DefaultFontSettings DefaultFont;

int GetBaseFontHandle();
int IsFontHandleValid(int font);
int GetFontParameters(char *face, int *size, int *thickness, int font);
// -1 reads as 16 and 6. 0; -1 with DirectDraw output and no DirectDraw object.
int SetDefaultFontSizeAndThickness(const void *unused, int size, int thickness);
int InitFontSystem();
int EndFontSystem();
int RecreateAllFonts();
