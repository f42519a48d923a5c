// The font system: start, end and restore, and the default font with its
// settings.
#include "font/font.h"
#include "core/log.h"
#include "font/font_platform.h"
#include <string.h>

namespace {

// What a font is made from, to make it again.
struct FontParameters {
    // This is a copy, because the record is destroyed before the font is made again.
    char Face[FontFaceSize];
    int Size, Thickness, Type, CharsetIndex, EdgeSize, Italic, CheckId, Spacing;
};

FontParameters ReadParameters(const FontRecord *f)
{
    FontParameters p;
    memcpy(p.Face, f->Face, sizeof p.Face);
    p.Size = f->Size;
    p.Thickness = f->Thickness;
    p.Type = f->FontType;
    p.CharsetIndex = f->CharsetIndex;
    p.EdgeSize = f->EdgeSize;
    p.Italic = f->Italic;
    // The record's counter becomes the check id, so a font made again in its slot keeps its
    // handle.
    p.CheckId = f->Head.Counter;
    p.Spacing = f->Spacing;
    return p;
}

int MakeFont(const FontParameters &p, int slot, int checkId)
{
    return CreateFontToHandle(p.Face, p.Size, p.Thickness, p.Type, p.CharsetIndex, p.EdgeSize, p.Italic, slot,
                              checkId);
}

}  // namespace

int InitFontSystem()
{
    if (FontPlatform->OutputUnavailable()) return -1;
    WriteLogText("フォントの初期化を行います\n");
    IncreaseLogIndent();

    // The old default's parameters are read before the loop destroys every font, the default
    // included.
    const FontRecord *old = LookupFontRecord(Fonts.DefaultHandle);
    const bool keep = old != nullptr;
    FontParameters p = {};
    if (keep) p = ReadParameters(old);
    for (int slot = 0; slot < FontTableSize; slot++)
        if (Fonts.Records[slot]) DestroyFontHandle(MakeResourceHandle(slot, Fonts.Records[slot]->Counter, HandleKindFont));
    // The new default takes a free slot and the next id, so its handle can change.
    Fonts.DefaultHandle = keep ? MakeFont(p, -1, -1) : CreateFontToHandle("", 16, 6, -1, -1, -1, 0, -1, -1);

    DecreaseLogIndent();
    WriteLogText("フォントの初期化は正常に終了しました\n");
    return 0;
}

int EndFontSystem()
{
    // Both results are ignored, so this returns 0 even when InitFontSystem fails.
    InitFontSystem();
    DestroyFontHandle(GetBaseFontHandle());
    return 0;
}

int RecreateAllFonts()
{
    for (int slot = 0; slot < FontTableSize; slot++) {
        if (!Fonts.Records[slot]) continue;
        const FontParameters p = ReadParameters((const FontRecord *)Fonts.Records[slot]);
        // The handle is computed before destruction. Because the same slot and check id are
        // reused, it names the new font when spacing is reapplied.
        const int handle = MakeResourceHandle(slot, p.CheckId, HandleKindFont);
        DestroyFontHandle(handle);
        // Creation failures are not checked here.
        MakeFont(p, slot, p.CheckId);
        SetFontCharSpacing(p.Spacing, handle);
    }
    return 0;
}

int UpdateDefaultFont()
{
    const DefaultFontSettings &d = Fonts.Defaults;
    const FontRecord *f = LookupFontRecord(Fonts.DefaultHandle);
    // Spacing is not compared, so a change of spacing alone never remakes the default font.
    if (f && !strcmp(f->Face, d.Face) && f->FontType == d.FontType && f->Size == d.Size &&
        f->Thickness == d.Thickness && f->CharsetIndex == d.CharsetIndex && f->EdgeSize == d.EdgeSize &&
        f->Italic == d.Italic)
        return 0;
    if (f) DestroyFontHandle(Fonts.DefaultHandle);
    // The edge size is passed only for edged types. Otherwise -1 becomes 1 in CreateFontToHandle.
    Fonts.DefaultHandle = CreateFontToHandle(d.Face, d.Size, d.Thickness, d.FontType, d.CharsetIndex,
                                             d.FontType & FontTypeEdge ? d.EdgeSize : -1, d.Italic, -1, -1);
    SetFontCharSpacing(d.Spacing, Fonts.DefaultHandle);
    return 0;
}

int SetDefaultFontSizeAndThickness(const char *, int size, int thickness)
{
    if (FontPlatform->OutputUnavailable()) return -1;
    Fonts.Defaults.Size = size == -1 ? 16 : size;
    Fonts.Defaults.Thickness = thickness == -1 ? 6 : thickness;
    UpdateDefaultFont();
    return 0;
}

static struct {
    int Size, Thickness;
} KeptBaseFont = {-1, -1};

int KeepBaseFontSize()
{
    // Without a valid base font the kept values stay -1, which SetDefaultFontSizeAndThickness
    // reads as 16 and 6.
    KeptBaseFont.Size = KeptBaseFont.Thickness = -1;
    if (IsFontHandleValid(GetBaseFontHandle()))
        GetFontParameters(nullptr, &KeptBaseFont.Size, &KeptBaseFont.Thickness, GetBaseFontHandle());
    return 0;
}

int ReapplyBaseFontSize() { return SetDefaultFontSizeAndThickness(nullptr, KeptBaseFont.Size, KeptBaseFont.Thickness); }
