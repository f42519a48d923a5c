// The on-screen log over a started library: lines, breaks, scrolling and
// control codes with a measuring stand-in; the font made again after the font
// system deleted it; and, made visible, each presented frame drawing its lines
// (watched through the text calls) and the window showing the glyphs, in
// software rendering and on DirectDraw screens.
#include "draw_fixture.h"
#include "font/font.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "window/screen_log.h"
#include "window/system_state.h"
#include <string>
#include <vector>

namespace {

// Every byte measures Width pixels.
int MeasureWidth = 0;
int MeasureBytes(const char *, int length, int, int) { return length * MeasureWidth; }

struct DrawnLine {
    int x, y;
    std::string text;
    uint32_t colour, edge;
    int font, vertical;
};
std::vector<DrawnLine> Drawn;
int DrawAndWatch(int x, int y, const char *text, uint32_t colour, int font, uint32_t edge, int vertical)
{
    Drawn.push_back({x, y, text, colour, edge, font, vertical});
    return RealScreenLogText.Draw(x, y, text, colour, font, edge, vertical);
}

class ScreenLog : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        StartIn(Render::Software);
        ASSERT_EQ(1, Sys.ScreenLog.ScreenLogReady);
        ClearScreenLog();
        MeasureWidth = 0;
        ScreenLogText = {MeasureBytes, DrawAndWatch};
        Drawn.clear();
    }
    void TearDown() override
    {
        ScreenLogText = RealScreenLogText;
        Sys.ScreenLog.ScreenLogVisible = 0;
        if (Started) ClearScreenLog();
        DrawTest::TearDown();
    }
    static std::string Line(int i) { return Sys.ScreenLog.ScreenLogLines[i]; }
};

TEST_F(ScreenLog, ThirtyLinesFitAndTheThirtyFirstScrolls)
{
    for (int i = 0; i < 30; i++) AddScreenLogText(("line " + std::to_string(i) + (i < 29 ? "\n" : "")).c_str());
    EXPECT_EQ(29, Sys.ScreenLog.ScreenLogLine);
    EXPECT_EQ("line 0", Line(0));
    EXPECT_EQ("line 29", Line(29));
    AddScreenLogText("\nline 30");
    EXPECT_EQ(29, Sys.ScreenLog.ScreenLogLine);
    EXPECT_EQ("line 1", Line(0));
    EXPECT_EQ("line 29", Line(28));
    EXPECT_EQ("line 30", Line(29));
}

TEST_F(ScreenLog, LinesBreakBeforeTheirByteLimitAndTheScreensWidth)
{
    // 300 narrow bytes: 254 on the first line.
    AddScreenLogText(std::string(300, 'a').c_str());
    EXPECT_EQ(std::string(254, 'a'), Line(0));
    EXPECT_EQ(std::string(46, 'a'), Line(1));

    // A two-byte character that would reach the limit goes whole to the next line.
    ClearScreenLog();
    AddScreenLogText((std::string(253, 'b') + "亜").c_str());
    EXPECT_EQ(std::string(253, 'b'), Line(0));
    EXPECT_EQ("亜", Line(1));

    // 10 pixels a byte on a 640-pixel screen: 63 characters, and the 64th would
    // reach the edge; the two-byte character is measured whole.
    ClearScreenLog();
    MeasureWidth = 10;
    AddScreenLogText((std::string(62, 'c') + "亜").c_str());
    EXPECT_EQ(std::string(62, 'c'), Line(0));
    EXPECT_EQ("亜", Line(1));
    EXPECT_EQ(20, Sys.ScreenLog.ScreenLogLineWidth);
    ClearScreenLog();
    AddScreenLogText(std::string(64, 'c').c_str());
    EXPECT_EQ(std::string(63, 'c'), Line(0));
    EXPECT_EQ("c", Line(1));
}

TEST_F(ScreenLog, ControlCodesAndALoneLeadByte)
{
    struct Case {
        const char *text, *line0, *line1;
    } cases[] = {
        {"\tx", "    x", ""},
        {"a\rb\ac\bd\ve\ff", "abcdef", ""},
        {"what?\nnext", "what?", "next"},
        {"a\x88", "a", ""},  // the lead byte's character would take the terminator
        {"\x88\x9f\x88", "\x88\x9f", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ClearScreenLog();
        AddScreenLogText(c.text);
        EXPECT_EQ(c.line0, Line(0));
        EXPECT_EQ(c.line1, Line(1));
    }
}

TEST_F(ScreenLog, AFontDeletedUnderTheLogIsMadeAgain)
{
    int font = Sys.ScreenLog.ScreenLogFont;
    ASSERT_TRUE(IsFontHandleValid(font));
    DestroyFontHandle(font);
    EXPECT_EQ(1, Sys.ScreenLog.ScreenLogFontGone);
    AddScreenLogText("x");
    EXPECT_EQ(0, Sys.ScreenLog.ScreenLogFontGone);
    EXPECT_TRUE(IsFontHandleValid(Sys.ScreenLog.ScreenLogFont));
    EXPECT_EQ("x", Line(0));
}

TEST_F(ScreenLog, HiddenItDrawsNothing)
{
    AddScreenLogText("hidden");
    FlipScreen();
    EXPECT_TRUE(Drawn.empty());
}

// Visible, every presented frame draws the lines that fit, line i at 16·i,
// white edged black, and the window shows white glyphs with black edges over
// the background.
class VisibleScreenLog : public ScreenLog, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        StartIn(GetParam());
        SetVSyncWait(0);
        ClearScreenLog();
        MeasureWidth = 0;
        ScreenLogText = {RealScreenLogText.Measure, DrawAndWatch};
        Drawn.clear();
    }
};

TEST_P(VisibleScreenLog, FramesCarryTheLines)
{
    ResetDrawing();
    AddScreenLogText("MMMM\n\nWWWW");
    Sys.ScreenLog.ScreenLogVisible = 1;
    FlipScreen();
    ASSERT_EQ(30u, Drawn.size());
    for (int i = 0; i < 30; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, Drawn[i].x);
        EXPECT_EQ(16 * i, Drawn[i].y);
        EXPECT_EQ(EncodeScreenColor(255, 255, 255), Drawn[i].colour);
        EXPECT_EQ(EncodeScreenColor(0, 0, 0), Drawn[i].edge);
        EXPECT_EQ(Sys.ScreenLog.ScreenLogFont, Drawn[i].font);
        EXPECT_EQ(0, Drawn[i].vertical);
    }
    EXPECT_EQ("MMMM", Drawn[0].text);
    EXPECT_EQ("", Drawn[1].text);
    EXPECT_EQ("WWWW", Drawn[2].text);

    // The window: white and black in the first and third lines, only the
    // background in the empty second one.
    auto count = [](const RgbPixels &px, uint32_t c) {
        int n = 0;
        for (uint32_t p : px) n += p == c;
        return n;
    };
    const uint32_t background = 0x1E3C5A;
    bool shown = false;
    for (int tries = 0; tries < 40 && !shown; tries++) {
        RgbPixels first = WindowRgb({0, 0, 80, 16}), third = WindowRgb({0, 32, 80, 48});
        shown = count(first, 0xFFFFFF) > 20 && count(first, 0) > 20 && count(third, 0xFFFFFF) > 20;
        if (!shown) Pump(25);
    }
    EXPECT_TRUE(shown) << RenderName(GetParam()) << ": no glyphs in the window";
    RgbPixels second = WindowRgb({0, 18, 80, 30});
    EXPECT_EQ((int)second.size(), count(second, background));
}

INSTANTIATE_TEST_SUITE_P(Software, VisibleScreenLog, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, VisibleScreenLog, testing::Values(Render::DirectDraw));

}  // namespace
