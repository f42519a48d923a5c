// Font handles over GDI: the default font, the type and edge rules, cells and
// line heights, the table's limit and slots, stale handles, the face
// fallbacks and device-context failure through the call table, the font
// system's start, end and restore, and the default font's settings.
#include "font/text_cache.h"
#include "gdi_font_fixture.h"
#include "log_text.h"

namespace {

const char DefaultFace[] = "ＭＳ ゴシック";

class FontHandleTest : public GdiFontTest {};

TEXTMETRICA Metrics;
BOOL WINAPI GivenMetrics(HDC, LPTEXTMETRICA tm)
{
    *tm = Metrics;
    return TRUE;
}
HDC WINAPI NoDC(HDC) { return nullptr; }
std::vector<HGDIOBJ> Deleted;
BOOL WINAPI DeleteAndNote(HGDIOBJ o)
{
    Deleted.push_back(o);
    return ::DeleteObject(o);
}

TEST_F(FontHandleTest, DefaultFontUnderCodePage932)
{
    ASSERT_EQ(GetOEMCP(), 932u);
    CreateFontSpy::Install(Gdi.Calls);
    const int font = CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0, -1, -1);
    ASSERT_GE(font, 0);
    EXPECT_EQ(font >> 27, HandleKindFont);
    const FontRecord *f = LookupFontRecord(font);
    EXPECT_EQ(f->Size, 16);
    EXPECT_EQ(f->Thickness, 6);
    EXPECT_EQ(f->FontType, 0);
    EXPECT_EQ(f->CharsetIndex, 1);
    EXPECT_EQ(f->EdgeSize, 1);
    EXPECT_STREQ(f->Face, "");
    EXPECT_EQ(f->UsesTextureCache, 0);
    ASSERT_EQ(CreateFontSpy::Calls().size(), 1u);
    const CreateFontCall &c = CreateFontSpy::Calls()[0];
    EXPECT_EQ(c.Height, 16);
    EXPECT_EQ(c.Weight, 600);
    EXPECT_EQ(c.Charset, (DWORD)SHIFTJIS_CHARSET);
    EXPECT_EQ(c.Italic, 0u);
    EXPECT_EQ(c.Quality, (DWORD)NONANTIALIASED_QUALITY);
    EXPECT_EQ(c.Pitch, (DWORD)FIXED_PITCH);
    EXPECT_EQ(c.Face, DefaultFace);
    char face[FontFaceSize] = "x";
    int size = 0, thickness = 0;
    EXPECT_EQ(GetFontParameters(face, &size, &thickness, font), 0);
    EXPECT_STREQ(face, "");
    EXPECT_EQ(size, 16);
    EXPECT_EQ(thickness, 6);
}

// Run by its own test with LC_ALL=ko_KR.UTF-8: the Korean code page gives
// charset index 2.
TEST_F(FontHandleTest, DefaultFontUnderCodePage949)
{
    if (GetOEMCP() != 949) GTEST_SKIP() << "runs under LC_ALL=ko_KR.UTF-8";
    CreateFontSpy::Install(Gdi.Calls);
    const int font = CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0, -1, -1);
    ASSERT_GE(font, 0);
    EXPECT_EQ(LookupFontRecord(font)->CharsetIndex, 2);
    EXPECT_EQ(CreateFontSpy::Calls()[0].Charset, (DWORD)HANGUL_CHARSET);
}

TEST_F(FontHandleTest, TypeAndEdgeRules)
{
    struct Case {
        int Type, Edge, Depth;
        int WantType, WantEdge;
    } cases[] = {
        {0, 2, 16, 1, 2}, {0, 1, 16, 0, 1}, {0, -1, 16, 0, 1}, {1, -1, 16, 1, 1}, {2, 3, 16, 3, 3},
        {-1, 0, 16, 0, 0}, {3, 0, 16, 3, 0}, {2, -1, 8, 0, 1},  {3, 2, 8, 1, 2},   {2, 5, 32, 3, 5},
    };
    for (const Case &c : cases) {
        static int depth;
        depth = c.Depth;
        Platform.Calls.ScreenColorDepth = [] { return depth; };
        const int font = CreateFontToHandle("", 12, 4, c.Type, 1, c.Edge, 0, -1, -1);
        ASSERT_GE(font, 0) << c.Type << " " << c.Edge;
        EXPECT_EQ(LookupFontRecord(font)->FontType, c.WantType) << c.Type << " " << c.Edge << " " << c.Depth;
        EXPECT_EQ(LookupFontRecord(font)->EdgeSize, c.WantEdge) << c.Type << " " << c.Edge << " " << c.Depth;
        EXPECT_EQ(DestroyFontHandle(font), 0);
    }
    // Outside the defined values: -1 without a line.
    const std::string before = LogText();
    EXPECT_EQ(CreateFontToHandle("", 12, 4, 4, 1, 1, 0, -1, -1), -1);
    EXPECT_EQ(CreateFontToHandle("", 12, 4, 0, 3, 1, 0, -1, -1), -1);
    EXPECT_EQ(CreateFontToHandle("", 12, 4, 0, -2, 1, 0, -1, -1), -1);
    EXPECT_EQ(CreateFontToHandle("", 12, 4, 0, 1, -2, 0, -1, -1), -1);
    EXPECT_EQ(CreateFontToHandle("", 12, 4, 0, 1, 1, 0, 40, -1), -1);
    EXPECT_EQ(CreateFontToHandle("", 12, 4, 0, 1, 1, 0, -2, -1), -1);
    EXPECT_EQ(LogText(), before);
    EXPECT_EQ(Fonts.Table.Count, 0);
}

// Cells and line heights from given text metrics.
TEST_F(FontHandleTest, CellsAndLineHeights)
{
    struct Case {
        int MaxWidth, Height, Type, Edge;
        int Cell, Line;
    } cases[] = {
        {13, 16, 0, 1, 16, 16}, {13, 16, 1, 2, 24, 20}, {10, 25, 0, 1, 26, 26},
        {6, 9, 2, 0, 10, 10},    {30, 16, 3, 3, 40, 22}, {14, 15, 1, 1, 24, 18},
    };
    Gdi.Calls.GetTextMetricsA = GivenMetrics;
    for (const Case &c : cases) {
        Metrics = {};
        Metrics.tmMaxCharWidth = c.MaxWidth;
        Metrics.tmHeight = c.Height;
        const int font = CreateFontToHandle("", 16, 6, c.Type, 1, c.Edge, 0, -1, -1);
        ASSERT_GE(font, 0);
        const FontRecord *f = LookupFontRecord(font);
        EXPECT_EQ(f->CellSize, c.Cell) << c.MaxWidth << " " << c.Height << " " << c.Edge;
        EXPECT_EQ(f->LineHeight, c.Line) << c.MaxWidth << " " << c.Height << " " << c.Edge;
        EXPECT_EQ(f->CacheWidth, c.Cell);
        DestroyFontHandle(font);
    }
}

// The table holds 40 fonts; the 41st is refused with its line. A freed slot
// is the next one taken, under a new check id.
TEST_F(FontHandleTest, FortyFontsAndSlotReuse)
{
    std::vector<int> fonts;
    for (int i = 0; i < FontTableSize; i++) {
        fonts.push_back(CreateFontToHandle("", 10 + i % 5, 4, -1, -1, -1, 0, -1, -1));
        ASSERT_EQ(HandleSlot(fonts.back()), i);
    }
    EXPECT_EQ(CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1), -1);
    EXPECT_TRUE(Has(LogText(), "作成できるフォントハンドル数 40 の限界を超えました\r\n")) << LogText();
    // A named slot that is taken: -1 without a line.
    const std::string before = LogText();
    EXPECT_EQ(CreateFontToHandle("", 12, 4, -1, -1, -1, 0, 3, -1), -1);
    EXPECT_EQ(LogText(), before);

    EXPECT_EQ(DestroyFontHandle(fonts[7]), 0);
    EXPECT_EQ(DestroyFontHandle(fonts[3]), 0);
    const int again = CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1);
    EXPECT_EQ(HandleSlot(again), 3);
    EXPECT_NE(again, fonts[3]);
    EXPECT_EQ(HandleSlot(CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1)), 7);

    // The old handle of slot 3 names nothing any more.
    const int stale = fonts[3];
    EXPECT_EQ(IsFontHandleValid(stale), 0);
    EXPECT_EQ(LookupFontRecord(stale), nullptr);
    EXPECT_EQ(GetFontParameters(nullptr, nullptr, nullptr, stale), -1);
    EXPECT_EQ(SetFontCharSpacing(2, stale), -1);
    EXPECT_EQ(SetFontDeleteNotifyPointer(stale, nullptr), -1);
    EXPECT_EQ(ClearTextCache(stale), -1);
    EXPECT_EQ(PrepareTextCacheSurfaces(stale), -1);
    EXPECT_EQ(MeasureStringWidth("a", -1, stale, 0), -1);
    EXPECT_EQ(DestroyFontHandle(stale), -1);
    EXPECT_EQ(IsFontHandleValid(again), 1);
    EXPECT_EQ(IsFontHandleValid(again | 1 << 31), 0);
    EXPECT_EQ(IsFontHandleValid((again & ~(15 << 27)) | HandleKindGraph << 27), 0);
    // Every live font holds one work surface; destroyed fonts none.
    EXPECT_EQ(FakeWorkSurfaces::Live(), FontTableSize);
}

// Work surfaces: made with the font, made again only once lost, and a font
// whose surface cannot be made is not made.
TEST_F(FontHandleTest, WorkSurfaces)
{
    const int font = CreateFontToHandle("", 16, 6, 2, 1, 1, 0, -1, -1);
    FontRecord *f = LookupFontRecord(font);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->WorkSurface, 100);
    EXPECT_EQ(f->WorkSurfaceNeeded, 0);
    EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
    EXPECT_EQ(FakeWorkSurfaces::Live(), 1);
    f->WorkSurfaceNeeded = 1;  // as the surface's deletion reports it
    FakeWorkSurfaces::Refuse() = 1;
    EXPECT_EQ(PrepareTextCacheSurfaces(font), -1);
    EXPECT_EQ(f->WorkSurfaceNeeded, 0);
    const std::string before = LogText();
    EXPECT_EQ(DestroyFontHandle(font), 0);
    EXPECT_EQ(LogText(), before);

    EXPECT_EQ(CreateFontToHandle("", 16, 6, 0, 1, 1, 0, -1, -1), -1);
    EXPECT_TRUE(Has(LogText(), "フォント用描画スクリーンの作成に失敗しました\r\n")) << LogText();
    EXPECT_EQ(Fonts.Table.Count, 0);
    EXPECT_EQ(Fonts.Records[0], nullptr);
}

TEST_F(FontHandleTest, DeleteNotifyAndCheckIds)
{
    int notify = 5;
    const int font = CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1);
    EXPECT_EQ(SetFontDeleteNotifyPointer(font, &notify), 0);
    EXPECT_EQ(notify, 0);
    DestroyFontHandle(font);
    EXPECT_EQ(notify, 1);
    // Check ids count up and wrap after 2047.
    Fonts.Table.Counter = 2047;
    const int last = CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1);
    const int first = CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1);
    EXPECT_EQ(last >> 16 & 2047, 2047);
    EXPECT_EQ(first >> 16 & 2047, 0);
    // An explicit slot and check id give that handle.
    const int named = CreateFontToHandle("", 12, 4, -1, -1, -1, 0, 9, 1234);
    EXPECT_EQ(named, MakeResourceHandle(9, 1234, HandleKindFont));
    EXPECT_EQ(Fonts.Table.Counter, 1);
}

TEST_F(FontHandleTest, RecreateAllFontsKeepsHandlesAndSpacing)
{
    int notify = 0;
    const int a = CreateFontToHandle("", 12, 4, 1, -1, 2, 0, -1, -1);
    const int b = CreateFontToHandle("IPAGothic", 20, 7, 2, 1, -1, 1, -1, -1);
    const int gap = CreateFontToHandle("", 12, 4, -1, -1, -1, 0, -1, -1);
    const int c = CreateFontToHandle("", 30, 6, 3, 0, 3, 0, -1, -1);
    DestroyFontHandle(gap);
    SetFontCharSpacing(3, a);
    SetFontCharSpacing(-2, c);
    SetFontDeleteNotifyPointer(b, &notify);
    const void *oldObject = LookupFontRecord(b)->FontObject;
    MeasureStringWidth("abc", -1, b, 0);
    EXPECT_EQ(RecreateAllFonts(), 0);
    for (int font : {a, b, c}) EXPECT_EQ(IsFontHandleValid(font), 1) << font;
    EXPECT_EQ(HandleSlot(c), 3);
    EXPECT_EQ(LookupFontRecord(a)->Spacing, 3);
    EXPECT_EQ(LookupFontRecord(b)->Spacing, 0);
    EXPECT_EQ(LookupFontRecord(c)->Spacing, -2);
    const FontRecord *fb = LookupFontRecord(b);
    EXPECT_STREQ(fb->Face, "IPAGothic");
    EXPECT_EQ(fb->Size, 20);
    EXPECT_EQ(fb->Thickness, 7);
    EXPECT_EQ(fb->FontType, 2);
    EXPECT_EQ(fb->Italic, 1);
    EXPECT_EQ(LookupFontRecord(a)->FontType, 1);
    EXPECT_EQ(LookupFontRecord(a)->EdgeSize, 2);
    EXPECT_EQ(LookupFontRecord(c)->CharsetIndex, 0);
    EXPECT_NE(fb->FontObject, oldObject);
    // The old pointer heard of the deletion; the new record has none.
    EXPECT_EQ(notify, 1);
    EXPECT_EQ(fb->Head.Notify, nullptr);
    EXPECT_FALSE(fb->Index[(uint8_t)'a'].Cached);
    EXPECT_EQ(Fonts.Table.Count, 3);
}

// A named face tries its character set, the default set, then Shift JIS; the
// default face tries "ＭＳ ゴシック" with its set and italic, then with the
// default set upright, then the system's choice.
TEST_F(FontHandleTest, FaceFallbacks)
{
    struct Case {
        const char *Face;
        int Refuse;
        std::vector<CreateFontCall> Calls;
        const char *Line;  // when all fail
    } cases[] = {
        {"Foo", 1, {{16, 600, 1, HANGUL_CHARSET, 3, 1, "Foo"}, {16, 600, 1, DEFAULT_CHARSET, 3, 1, "Foo"}}, nullptr},
        {"Foo", 3,
         {{16, 600, 1, HANGUL_CHARSET, 3, 1, "Foo"},
          {16, 600, 1, DEFAULT_CHARSET, 3, 1, "Foo"},
          {16, 600, 1, SHIFTJIS_CHARSET, 3, 1, "Foo"}},
         "指定のフォントの作成に失敗しました\r\n"},
        {nullptr, 2,
         {{16, 600, 1, HANGUL_CHARSET, 3, 1, DefaultFace},
          {16, 600, 0, DEFAULT_CHARSET, 3, 1, DefaultFace},
          {16, 600, 0, DEFAULT_CHARSET, 3, 1, "(null)"}},
         nullptr},
        {"", 3,
         {{16, 600, 1, HANGUL_CHARSET, 3, 1, DefaultFace},
          {16, 600, 0, DEFAULT_CHARSET, 3, 1, DefaultFace},
          {16, 600, 0, DEFAULT_CHARSET, 3, 1, "(null)"}},
         "フォントの作成に失敗しました\r\n"},
    };
    for (const Case &c : cases) {
        Log->Clear();
        CreateFontSpy::Install(Gdi.Calls, c.Refuse);
        const int font = CreateFontToHandle(c.Face, 16, 6, 0, 2, 1, 1, -1, -1);
        const std::vector<CreateFontCall> &got = CreateFontSpy::Calls();
        ASSERT_EQ(got.size(), c.Calls.size()) << c.Refuse;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].Face, c.Calls[i].Face) << c.Refuse << " " << i;
            EXPECT_EQ(got[i].Charset, c.Calls[i].Charset) << c.Refuse << " " << i;
            EXPECT_EQ(got[i].Italic, c.Calls[i].Italic) << c.Refuse << " " << i;
        }
        if (c.Line) {
            EXPECT_EQ(font, -1);
            EXPECT_TRUE(Has(LogText(), c.Line)) << LogText();
            EXPECT_EQ(Fonts.Table.Count, 0);
        } else {
            ASSERT_GE(font, 0);
            EXPECT_STREQ(LookupFontRecord(font)->Face, c.Face ? c.Face : "");
            DestroyFontHandle(font);
        }
    }
    // A face too long for the record fails as a face that cannot be made.
    Log->Clear();
    CreateFontSpy::Install(Gdi.Calls);
    const std::string longFace(FontFaceSize, 'F');
    EXPECT_EQ(CreateFontToHandle(longFace.c_str(), 16, 6, 0, 1, 1, 0, -1, -1), -1);
    EXPECT_TRUE(CreateFontSpy::Calls().empty());
    EXPECT_TRUE(Has(LogText(), "指定のフォントの作成に失敗しました\r\n"));
    EXPECT_GE(CreateFontToHandle(longFace.substr(1).c_str(), 16, 6, 0, 1, 1, 0, -1, -1), 0);
}

// No device context: the line, the new font object deleted, the slot empty.
TEST_F(FontHandleTest, DeviceContextFailure)
{
    Deleted.clear();
    CreateFontSpy::Install(Gdi.Calls);
    Gdi.Calls.CreateCompatibleDC = NoDC;
    Gdi.Calls.DeleteObject = DeleteAndNote;
    EXPECT_EQ(CreateFontToHandle("", 16, 6, 0, 1, 1, 0, -1, -1), -1);
    EXPECT_TRUE(Has(LogText(), "ＤＣの取得に失敗しました\r\n")) << LogText();
    EXPECT_EQ(Deleted.size(), 1u);
    EXPECT_EQ(Fonts.Table.Count, 0);
    EXPECT_EQ(Fonts.Records[0], nullptr);
}

// A font too large for any cache: the creation fails with the bitmap's line
// and the library goes on.
TEST_F(FontHandleTest, CacheTooLargeFailsTheCreation)
{
    EXPECT_EQ(CreateFontToHandle("", 20000, 6, 0, 1, 2, 0, -1, -1), -1);
    EXPECT_TRUE(Has(LogText(), "フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle")) << LogText();
    EXPECT_EQ(Fonts.Table.Count, 0);
    EXPECT_GE(CreateFontToHandle("", 16, 6, 0, 1, 2, 0, -1, -1), 0);
}

TEST_F(FontHandleTest, FontSystemStartAndEnd)
{
    EXPECT_EQ(InitFontSystem(), 0);
    const int first = GetBaseFontHandle();
    ASSERT_EQ(IsFontHandleValid(first), 1);
    const FontRecord *f = LookupFontRecord(first);
    EXPECT_EQ(f->Size, 16);
    EXPECT_EQ(f->Thickness, 6);
    EXPECT_EQ(f->CharsetIndex, 1);
    // A valid default font is made again with its own parameters, every other font goes.
    const int other = CreateFontToHandle("", 30, 6, 0, 1, 1, 0, -1, -1);
    LookupFontRecord(first)->Size = 20;
    EXPECT_EQ(InitFontSystem(), 0);
    EXPECT_EQ(IsFontHandleValid(other), 0);
    EXPECT_EQ(IsFontHandleValid(first), 0);
    EXPECT_EQ(LookupFontRecord(GetBaseFontHandle())->Size, 20);
    EXPECT_EQ(Fonts.Table.Count, 1);

    Log->Clear();
    EXPECT_EQ(EndFontSystem(), 0);
    EXPECT_EQ(Fonts.Table.Count, 0);
    EXPECT_EQ(IsFontHandleValid(GetBaseFontHandle()), 0);
    const std::string text = LogText();
    EXPECT_TRUE(InOrder(text, {"フォントの初期化を行います\r\n", "フォントの初期化は正常に終了しました\r\n"})) << text;
    EXPECT_EQ(IndentOf(text, "フォントの初期化は正常に終了しました"), IndentOf(text, "フォントの初期化を行います"));

    // DirectDraw output without a DirectDraw object: nothing is made, no line.
    Log->Clear();
    Platform.Calls.OutputUnavailable = [] { return 1; };
    EXPECT_EQ(InitFontSystem(), -1);
    EXPECT_EQ(CreateFontToHandle("", 16, 6, 0, 1, 1, 0, -1, -1), -1);
    EXPECT_EQ(SetDefaultFontSizeAndThickness(nullptr, 20, 4), -1);
    EXPECT_EQ(Fonts.Defaults.Size, 16);
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(Fonts.Table.Count, 0);
}

TEST_F(FontHandleTest, DefaultFontFollowsItsSettings)
{
    InitFontSystem();
    const int first = GetBaseFontHandle();
    EXPECT_EQ(SetDefaultFontSizeAndThickness(nullptr, -1, -1), 0);
    EXPECT_EQ(GetBaseFontHandle(), first);  // the same settings: kept
    Fonts.Defaults.Spacing = 2;
    EXPECT_EQ(SetDefaultFontSizeAndThickness("ignored", 24, 3), 0);
    const int second = GetBaseFontHandle();
    ASSERT_EQ(IsFontHandleValid(second), 1);
    EXPECT_EQ(IsFontHandleValid(first), 0);
    const FontRecord *f = LookupFontRecord(second);
    EXPECT_EQ(f->Size, 24);
    EXPECT_EQ(f->Thickness, 3);
    EXPECT_STREQ(f->Face, "");
    EXPECT_EQ(f->Spacing, 2);
    // Type 0 in the settings: the edge goes as -1 (size 1, not edged).
    EXPECT_EQ(f->FontType, 0);
    EXPECT_EQ(f->EdgeSize, 1);
    EXPECT_EQ(Fonts.Table.Count, 1);
}

}  // namespace
