// Font handles: a Windows font and its metrics, the cache of its glyphs, and
// the record's slot in the font table.
#include "core/log.h"
#include "font/font.h"
#include "font/font_calls.h"
#include "font/font_platform.h"
#include "font/text_cache.h"
#include "graphics/screen_state.h"
#include <limits.h>
#include <string.h>

namespace {

// This table is indexed by CharsetIndex, which CreateFontToHandle limits to 0..2.
const DWORD FontCharsetTable[3] = {DEFAULT_CHARSET, SHIFTJIS_CHARSET, HANGUL_CHARSET};
const char DefaultFace[] = "ＭＳ ゴシック";

HFONT MakeFont(const FontRecord *f, const char *face, DWORD charset, int italic)
{
    // The GDI weight is thickness times 100, clamped to int. For example, thickness 6 gives 600.
    const int64_t weight = (int64_t)f->Thickness * 100;
    // The font is always requested non-antialiased and fixed pitch, at height f->Size and width 0.
    return FontCalls->CreateFontA(f->Size, 0, 0, 0,
                                  weight > INT_MAX ? INT_MAX : weight < INT_MIN ? INT_MIN : (int)weight, italic, 0, 0,
                                  charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                  FIXED_PITCH, face);
}

// A named face tries its character set, then the default one, then
// Shift JIS; the default face falls back to the system's choice of face.
HFONT MakeFontWithFallbacks(const FontRecord *f, const char *face)
{
    HFONT font;
    // A named face keeps its italic setting through all three character sets. The default face
    // drops italic after its first try, and its last try passes a null face.
    if (face[0]) {
        if ((font = MakeFont(f, face, FontCharsetTable[f->CharsetIndex], f->Italic))) return font;
        if ((font = MakeFont(f, face, DEFAULT_CHARSET, f->Italic))) return font;
        if ((font = MakeFont(f, face, SHIFTJIS_CHARSET, f->Italic))) return font;
        WriteLogText("指定のフォントの作成に失敗しました\n");
        return nullptr;
    }
    if ((font = MakeFont(f, DefaultFace, FontCharsetTable[f->CharsetIndex], f->Italic))) return font;
    if ((font = MakeFont(f, DefaultFace, DEFAULT_CHARSET, 0))) return font;
    if ((font = MakeFont(f, nullptr, DEFAULT_CHARSET, 0))) return font;
    WriteLogText("フォントの作成に失敗しました\n");
    return nullptr;
}

// The square cell of one glyph and the line height, from the font's metrics.
// -1 when they do not fit an int (no cache could be that large).
int SetCellAndLineHeight(FontRecord *f, const TEXTMETRICA &tm)
{
    // The edge adds EdgeSize on each side.
    const int64_t edge = f->FontType & FontTypeEdge ? 2 * (int64_t)f->EdgeSize : 0;
    // The cell is the widest glyph plus 2 plus the edge, rounded up to a multiple of 8. The line
    // is the height plus the edge, made even. The cell then grows to at least the line. For
    // example, width 16 and height 17 with no edge give a cell of 24 and a line of 18.
    int64_t cell = ((int64_t)tm.tmMaxCharWidth + 2 + edge + 7) & ~(int64_t)7;
    int64_t line = (int64_t)tm.tmHeight + edge;
    if (line & 1) line++;
    if (line > cell) cell = line;
    if (cell > INT_MAX || line > INT_MAX || line < INT_MIN) return -1;
    f->CellSize = (int)cell;
    f->LineHeight = (int)line;
    return 0;
}

// Creation from step 8 on, with the record in its slot; -1 after the failure's
// log line, with the font object deleted unless the record holds it.
int BuildFont(int handle, FontRecord *f, const char *face)
{
    // The face must fit Face with its terminator. A longer face is refused before any font object
    // is made.
    if (face && strlen(face) >= FontFaceSize) {
        WriteLogText("指定のフォントの作成に失敗しました\n");
        return -1;
    }
    // A null face is stored as "", which selects the default face's fallbacks.
    strcpy(f->Face, face ? face : "");
    HFONT font = MakeFontWithFallbacks(f, f->Face);
    if (!font) return -1;

    HDC dc = FontCalls->CreateCompatibleDC(nullptr);
    if (!dc) {
        WriteLogText("ＤＣの取得に失敗しました\n");
        FontCalls->DeleteObject(font);
        return -1;
    }
    // The font is selected only long enough to read its metrics. tm starts zeroed, so a failed
    // metrics call leaves zeros.
    HGDIOBJ previous = FontCalls->SelectObject(dc, font);
    TEXTMETRICA tm = {};
    FontCalls->GetTextMetricsA(dc, &tm);
    FontCalls->SelectObject(dc, previous);
    FontCalls->DeleteDC(dc);
    // From here the record owns the font, so later failures leave its deletion to
    // DestroyFontHandle.
    f->FontObject = font;

    if (SetCellAndLineHeight(f, tm) < 0) {
        WriteLogText("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
        return -1;
    }
    // A failure in texture geometry or in preparing the surfaces falls back to the software cache.
    // A scratch-memory failure instead fails the whole creation.
    f->UsesTextureCache = ChooseTextureCache();
    if (f->UsesTextureCache) {
        if (SetupTextureCacheGeometry(f) == 0) {
            f->CacheGraphNeeded = 1;
            if (PrepareTextCacheSurfaces(handle) == 0) {
                if (SetupTextureScratch(f, TextureCacheFormat(f->FontType)) < 0) {
                    WriteLogText("文字キャッシュ処理用メモリの確保に失敗しました\n");
                    return -1;
                }
                return 0;
            }
        }
        WriteLogText("テクスチャ文字キャッシュの作成に失敗しました\n");
        f->UsesTextureCache = 0;
    }
    if (SetupSoftwareTextCache(f) < 0) {
        WriteLogText("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
        return -1;
    }
    // The flag makes PrepareTextCacheSurfaces build the work surface.
    f->WorkSurfaceNeeded = 1;
    if (PrepareTextCacheSurfaces(handle) < 0) {
        WriteLogText("フォント用描画スクリーンの作成に失敗しました\n");
        return -1;
    }
    return 0;
}

}  // namespace

int CreateFontToHandle(const char *face, int size, int thickness, int type, int charsetIndex, int edgeSize,
                       int italic, int slot, int checkId)
{
    if (FontPlatform->OutputUnavailable()) return -1;
    // Size, thickness and italic are not range-checked.
    if (type < -1 || type > 3 || charsetIndex < -1 || charsetIndex > 2 || edgeSize < -1 ||
        (slot != -1 && (slot < 0 || slot >= FontTableSize)) || checkId < -1 || checkId >= HandleCounterLimit)
        return -1;

    if (type == -1) type = 0;
    // The edge bit is set before -1 becomes 1, so the default edge size alone never makes a font
    // edged.
    if (edgeSize > 1) type |= FontTypeEdge;
    if (edgeSize == -1) edgeSize = 1;
    if (size == -1) size = 16;
    if (thickness == -1) thickness = 6;
    // Code page 949 picks index 2; any other code page picks 1.
    if (charsetIndex == -1) charsetIndex = FontCalls->GetOEMCP() == 949 ? 2 : 1;

    if (slot == -1) {
        slot = ChooseHandleSlot(&Fonts.Table);
        if (slot < 0) return WriteLogFormat("作成できるフォントハンドル数 %d の限界を超えました", FontTableSize);
    } else if (Fonts.Records[slot]) {
        return -1;
    }

    int handle;
    FontRecord *f = AddFontRecord(slot, checkId, &handle);
    if (!f) return WriteLogText("フォント管理用メモリ領域の確保に失敗しました\n");
    // 8-bit screens have no anti-aliased fonts.
    if (FontPlatform->ScreenColorDepth() == 8) type &= ~FontTypeAntialias;
    f->Size = size;
    f->Thickness = thickness;
    f->FontType = type;
    f->EdgeSize = edgeSize;
    f->Italic = italic;
    f->CharsetIndex = charsetIndex;

    // If the build fails, the handle is destroyed, which frees whatever the record holds by then.
    if (BuildFont(handle, f, face) < 0) {
        DestroyFontHandle(handle);
        return -1;
    }
    // The cache reset and clearing of Notify happen only on success.
    ResetTextCache(f);
    f->Head.Notify = nullptr;
    return handle;
}

int DestroyFontHandle(int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    if (f->FontObject) FontCalls->DeleteObject((HFONT)f->FontObject);
    if (f->WorkSurface >= 0) FontPlatform->DeleteWorkSurface(f->WorkSurface);
    // The edge graph is deleted only when a cache graph exists. All three handles are reset before
    // the record goes.
    if (f->CacheGraph >= 0) {
        FontPlatform->DeleteGraph(f->CacheGraph);
        if (f->EdgeGraph >= 0) FontPlatform->DeleteGraph(f->EdgeGraph);
    }
    f->WorkSurface = f->CacheGraph = f->EdgeGraph = -1;
    RemoveFontRecord(font);
    return 0;
}
