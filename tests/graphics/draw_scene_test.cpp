// One table of scenes drawn twice, in software rendering and with DirectDraw
// screens (window mode, through the software-draw bridge), both 32-bit: the
// back screen and the window after the flip show exactly the same colours.
#include "draw_fixture.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/filled_box.h"
#include "graphics/image_graph.h"
#include "graphics/present.h"
#include "graphics/screen_surfaces.h"
#include <functional>

namespace {

// The graphs every scene may draw, loaded anew in each rendering.
struct SceneGraphs {
    // The order here must match the scene names, which label Picture[p] with "png", "jpeg" and
    // "bmp" in that order.
    int Picture[3];        // from PNG, JPEG and BMP
    int Alpha;             // the PNG with alpha
    int Keyed[2];          // magenta-keyed BMPs of 24 and 16 bits
    int Blend;             // a blend graph of the picture's size
    int Widths[4];         // patterned graphs 7, 100, 33 and 5 wide
    int Drawable;          // 96 × 64, drawable
    int Capture;           // 40 × 30, drawable, for captures
};

// Name only labels failure messages; Draw receives the graphs of the rendering being run and draws
// into whatever screen is current.
struct Scene {
    std::string Name;
    std::function<void(const SceneGraphs &)> Draw;
};

// Both renderings are compared over this 320 × 240 region only, and its width is the row length
// used when comparing.
const IntRect Area = {0, 0, 320, 240};

uint32_t Screen32(int r, int g, int b) { return EncodeScreenColor(r, g, b); }

// Both renderings draw this same list in the same order, so shot i of one matches shot i of the
// other.
std::vector<Scene> Scenes()
{
    std::vector<Scene> s;
    const char *sources[3] = {"png", "jpeg", "bmp"};
    // Each picture at a point in every mode with a few parameters, keyed and not.
    for (int p = 0; p < 3; p++)
        for (int mode = 0; mode <= 4; mode++)
            for (int param : {255, 128, 37}) {
                // Mode 0 is drawn with parameter 255 only, which gives 1 + 4 × 3 = 13 mode and
                // parameter pairs per picture, doubled for keyed, so 78 scenes in all.
                if (mode == 0 && param != 255) continue;
                for (int trans = 0; trans < 2; trans++)
                    s.push_back({std::string(sources[p]) + " mode " + std::to_string(mode) + "/" +
                                     std::to_string(param) + (trans ? " keyed" : ""),
                                 [=](const SceneGraphs &g) {
                                     ChangeBlendMode(mode, param);
                                     DrawGraphAtPoint(13, 7, g.Picture[p], trans);
                                     DrawGraphAtPoint(200, 150, g.Picture[p], trans);
                                 }});
            }
    // Each mode adds three scenes: a bright, a selected blend graph, and the alpha PNG drawn both
    // unkeyed and keyed.
    for (int mode = 0; mode <= 4; mode++) {
        s.push_back({"bright in mode " + std::to_string(mode), [=](const SceneGraphs &g) {
                         ChangeBlendMode(mode, 160);
                         SetBrightRGB(200, 120, 250);
                         DrawGraphAtPoint(5, 9, g.Picture[0], 1);
                     }});
        s.push_back({"blend graph in mode " + std::to_string(mode), [=](const SceneGraphs &g) {
                         ChangeBlendMode(mode, 200);
                         SelectBlendGraph(g.Blend, 96, 40);
                         DrawGraphAtPoint(30, 20, g.Picture[2], 1);
                     }});
        s.push_back({"alpha in mode " + std::to_string(mode), [=](const SceneGraphs &g) {
                         ChangeBlendMode(mode, 180);
                         DrawGraphAtPoint(11, 3, g.Alpha, 0);
                         DrawGraphAtPoint(80, 60, g.Alpha, 1);
                     }});
    }
    s.push_back({"keyed BMPs", [](const SceneGraphs &g) {
                     DrawGraphAtPoint(0, 0, g.Keyed[0], 1);
                     DrawGraphAtPoint(60, 0, g.Keyed[1], 1);
                 }});
    // Stretched up, down and mirrored; source widths drawn at awkward widths.
    const int stretches[][4] = {{10, 10, 150, 110}, {10, 10, 40, 30}, {150, 10, 10, 110}, {10, 110, 150, 10},
                                {150, 110, 10, 10}, {-30, -20, 90, 70}};
    // Six rectangles times three modes give 18 scenes. The third, fourth and fifth rectangles
    // reverse x, y or both, and the last starts off the top left of the screen.
    for (const auto &r : stretches)
        for (int mode : {0, 1, 2}) {
            s.push_back({"stretch " + std::to_string(r[0]) + "," + std::to_string(r[1]) + " to " +
                             std::to_string(r[2]) + "," + std::to_string(r[3]) + " mode " + std::to_string(mode),
                         [=](const SceneGraphs &g) {
                             ChangeBlendMode(mode, 140);
                             DrawGraphStretched(r[0], r[1], r[2], r[3], g.Picture[0], 1);
                         }});
        }
    // Widths[i] is 7, 100, 33 and 5 wide, drawn 3, 37, 100 and 3 wide. Three of these shrink and
    // one grows from 33 to 100. The scene name gives the index i, not the source width.
    const int drawn[4] = {3, 37, 100, 3};
    for (int i = 0; i < 4; i++)
        for (int mirror = 0; mirror < 2; mirror++)
            s.push_back({"width " + std::to_string(i) + " to " + std::to_string(drawn[i]) + (mirror ? " mirrored" : ""),
                         [=](const SceneGraphs &g) {
                             int w = drawn[i];
                             // Mirroring swaps the two x coordinates, so the first x is greater
                             // than the second.
                             if (mirror)
                                 DrawGraphStretched(20 + w, 10, 20, 50, g.Widths[i], 0);
                             else
                                 DrawGraphStretched(20, 10, 20 + w, 50, g.Widths[i], 0);
                             // Clipped on the left: the source starts inside.
                             SetDrawClipRect(130, 0, 320, 240);
                             // The destination spans w + 10 from x 110 and the clip starts at 130.
                             // For w = 37 that is 110 to 157, so the first 20 of 47 columns are
                             // cut away.
                             DrawGraphStretched(110 + (mirror ? w + 10 : 0), 60, 110 + (mirror ? 0 : w + 10), 90,
                                                g.Widths[i], 0);
                         }});
    // From the part rules shown in the draw operations tests, this draws the 20 × 15 part at (8,
    // 6), first plain and then with the last argument set, mirrored.
    s.push_back({"parts", [](const SceneGraphs &g) {
                     DrawGraphPart(10, 10, 8, 6, 20, 15, g.Picture[0], 1, 0);
                     DrawGraphPart(60, 10, 8, 6, 20, 15, g.Picture[0], 1, 1);
                     DrawGraphPartStretched(100, 10, 160, 70, 8, 6, 20, 15, g.Picture[1], 0);
                     // This gives the same destination as the call above with its corners reversed
                     // on both axes.
                     DrawGraphPartStretched(230, 70, 170, 10, 8, 6, 20, 15, g.Picture[1], 0);
                     DrawGraphMirrored(10, 100, g.Picture[2], 1);
                 }});
    // The fill changes Widths[1] for the rest of the run. No later scene draws it, and each
    // rendering loads its own copy, so both see the same order of events.
    s.push_back({"fill graph", [](const SceneGraphs &g) {
                     FillGraphColor(g.Widths[1], 250, 20, 60, 255);
                     DrawGraphAtPoint(5, 5, g.Widths[1], 0);
                 }});
    // Ten scenes. The picture is drawn before the mode changes, so only the two boxes are blended,
    // and the second box also takes the bright.
    for (int mode = 0; mode <= 4; mode++)
        for (int param : {255, 100}) {
            s.push_back({"box mode " + std::to_string(mode) + "/" + std::to_string(param),
                         [=](const SceneGraphs &g) {
                             DrawGraphAtPoint(0, 0, g.Picture[0], 0);
                             ChangeBlendMode(mode, param);
                             RenderFilledBox(10, 10, 70, 50, Screen32(200, 100, 40));
                             SetBrightRGB(100, 255, 180);
                             RenderFilledBox(90, 60, 20, 30, Screen32(255, 255, 255));
                         }});
        }
    // The captured rectangle (5, 6) to (45, 36) is exactly the Capture graph's 40 × 30.
    // ClearDrawTarget then removes the source, so only the two copies of the capture remain.
    s.push_back({"capture", [](const SceneGraphs &g) {
                     DrawGraphAtPoint(0, 0, g.Picture[0], 0);
                     GetDrawScreenGraph(5, 6, 45, 36, g.Capture, 0);
                     ClearDrawTarget();
                     DrawGraphAtPoint(100, 100, g.Capture, 0);
                     ChangeBlendMode(BlendAdd, 90);
                     DrawGraphAtPoint(120, 110, g.Capture, 0);
                 }});
    // Draws into the 96 × 64 drawable graph with some of it off its edges. The mode goes back to
    // BlendNone before switching to the back screen, so the first copy is plain and the second
    // subtracts.
    s.push_back({"drawable graph", [](const SceneGraphs &g) {
                     SelectDrawScreen(g.Drawable);
                     ClearDrawTarget();
                     DrawGraphAtPoint(-10, -5, g.Picture[0], 1);
                     ChangeBlendMode(BlendAlpha, 128);
                     DrawGraphAtPoint(40, 30, g.Picture[2], 1);
                     DrawGraphStretched(60, 0, 100, 20, g.Picture[1], 0);
                     ChangeBlendMode(BlendNone, 0);
                     SelectDrawScreen(DrawScreenBack);
                     DrawGraphAtPoint(20, 20, g.Drawable, 0);
                     ChangeBlendMode(BlendSubtract, 77);
                     DrawGraphAtPoint(150, 100, g.Drawable, 0);
                 }});
    s.push_back({"clip edges", [](const SceneGraphs &g) {
                     SetDrawClipRect(20, 15, 200, 120);
                     DrawGraphAtPoint(5, 0, g.Picture[0], 1);
                     DrawGraphAtPoint(180, 100, g.Picture[1], 0);
                     ChangeBlendMode(BlendMultiply, 0);
                     DrawGraphStretched(190, 10, 100, 130, g.Picture[2], 1);
                     DrawGraphAtPoint(-40, -30, g.Picture[2], 0);
                     // This clip reaches far past the 320 × 240 area, so only the corner from
                     // (300, 200) on can change.
                     SetDrawClipRect(300, 200, 900, 900);
                     DrawGraphAtPoint(290, 210, g.Picture[0], 0);
                 }});
    s.push_back({"quad", [](const SceneGraphs &g) {
                     // The corners are fractional and uneven; the second quad is an axis-aligned
                     // 100 × 60 rectangle blended at 150.
                     DrawGraphQuad(20.7f, 10.2f, 140.f, 30.f, 120.5f, 100.9f, 10.f, 80.f, g.Picture[0], 1);
                     ChangeBlendMode(BlendAlpha, 150);
                     DrawGraphQuad(200.f, 20.f, 300.f, 20.f, 300.f, 80.f, 200.f, 80.f, g.Picture[1], 0);
                 }});
    return s;
}

class DrawScenes : public DrawTest {
protected:
    SceneGraphs Graphs;

    // The seed picks the pattern; the Widths graphs use seeds 1 to 4 and are all 9 high.
    int PatternGraph(int width, int height, unsigned seed)
    {
        TestImage image(width, height);
        image.FillPattern(seed);
        return GraphOf(image.g);
    }

    void LoadGraphs()
    {
        for (int i = 0; i < 3; i++) Graphs.Picture[i] = LoadGraph(PictureFiles[i]);
        Graphs.Alpha = LoadGraph(AlphaPictureFile);
        // The magenta key is set only around the two keyed loads and then set back to 0, so the
        // other graphs load with a value of 0.
        Draw.NewGraph.TransColor = 0xFF00FF;
        for (int i = 0; i < 2; i++) Graphs.Keyed[i] = LoadGraph(KeyedBmpFiles[i]);
        Draw.NewGraph.TransColor = 0;
        TestImage blend(48, 40);
        blend.FillPattern(3);
        Graphs.Blend = BlendGraphOf(blend.g);
        const int widths[4] = {7, 100, 33, 5};
        for (int i = 0; i < 4; i++) Graphs.Widths[i] = PatternGraph(widths[i], 9, i + 1);
        // Only the two blank graphs are made drawable.
        SetNewGraphDrawable(1);
        Graphs.Drawable = CreateBlankGraph(96, 64, 0);
        Graphs.Capture = CreateBlankGraph(40, 30, 0);
        SetNewGraphDrawable(0);
        // ASSERT_GT returns only from LoadGraphs, so DrawAll checks HasFatalFailure after the
        // call.
        for (int g : {Graphs.Picture[0], Graphs.Picture[1], Graphs.Picture[2], Graphs.Alpha, Graphs.Keyed[0],
                      Graphs.Keyed[1], Graphs.Blend, Graphs.Drawable, Graphs.Capture})
            ASSERT_GT(g, 0);
    }

    // Every scene's back screen, and the window after the flip for every
    // fourth scene.
    std::vector<RgbPixels> DrawAll(Render render, const std::vector<Scene> &scenes)
    {
        std::vector<RgbPixels> shots;
        StartIn(render);
        // An early empty vector fails the size check in the test unless the other rendering
        // stopped too.
        if (HasFatalFailure()) return shots;
        SetVSyncWait(0);
        LoadGraphs();
        if (HasFatalFailure()) return shots;
        for (size_t i = 0; i < scenes.size(); i++) {
            // Scenes leave their blend mode, bright, clip, blend graph and draw screen as they set
            // them, so each starts after ResetDrawing.
            ResetDrawing();
            scenes[i].Draw(Graphs);
            shots.push_back(BackRgb(Area));
            // Scenes 0, 4, 8 and so on are flipped. The window is then checked against the back
            // screen as it was read before the flip.
            if (i % 4 == 0) {
                FlipScreen();
                EXPECT_TRUE(WindowShowsPixels(Area, shots.back())) << RenderName(render) << ": " << scenes[i].Name;
            }
        }
        return shots;
    }
};

}  // namespace

TEST_F(DrawScenes, SoftwareAndDirectDrawGiveTheSamePicture)
{
    WriteDrawFixtures();
    std::vector<Scene> scenes = Scenes();
    std::vector<RgbPixels> software = DrawAll(Render::Software, scenes);
    std::vector<RgbPixels> hardware = DrawAll(Render::DirectDraw, scenes);
    // The sizes differ only if one rendering stopped early.
    ASSERT_EQ(software.size(), hardware.size());
    int width = Area.right - Area.left;
    for (size_t i = 0; i < scenes.size(); i++) {
        PixelDiff d = ComparePixels(software[i], hardware[i], width);
        EXPECT_EQ(0, d.Count) << scenes[i].Name << ":" << d.First;
        // A scene that drew nothing would prove nothing.
        EXPECT_NE(software[i], RgbPixels(software[i].size(), 0x1E3C5A)) << scenes[i].Name;
    }
}

// Software triangles weigh the texels by the vertex colours, the triangles on
// DirectDraw surfaces by the bright: the one difference the two renderings
// keep.
TEST_F(DrawScenes, PolygonsTakeVertexColoursInSoftwareAndTheBrightOnDirectDraw)
{
    // The fields follow the V helper of the draw operations tests: blue 50, green 100, red 200,
    // alpha 255, so the vertex colour is 0xC86432.
    PolygonVertex v[3] = {{10, 10, 0, 0, 50, 100, 200, 255}, {200, 10, 0, 0, 50, 100, 200, 255},
                          {10, 200, 0, 0, 50, 100, 200, 255}};
    // The outer index is the enum's value, which the expectations read as Software 0 and
    // DirectDraw 1. The inner index is before and after the bright.
    uint32_t seen[2][2];
    for (Render r : {Render::Software, Render::DirectDraw}) {
        StartIn(r);
        ResetDrawing();
        DrawPolygonPrimitive(v, 3, PolygonTriangleList, UntexturedPolygon, 0);
        seen[(int)r][0] = BackAt(30, 30);
        SetBrightRGB(128, 64, 255);
        DrawPolygonPrimitive(v, 3, PolygonTriangleList, UntexturedPolygon, 0);
        seen[(int)r][1] = BackAt(30, 30);
    }
    // Software: white texels times the vertex colour (itself times the bright).
    EXPECT_EQ(0xC76331u, seen[0][0]);
    // With bright (128, 64, 255), red becomes 200 × 128 / 255 ≈ 100 and then 99, green 100 × 64 /
    // 255 ≈ 25 and then 24, and blue stays 49.
    EXPECT_EQ(0x631831u, seen[0][1]);
    // DirectDraw: white texels times the bright alone.
    EXPECT_EQ(0xFFFFFFu, seen[1][0]);
    // Without vertex colours the texel is white, so the bright itself shows: 128, 64, 255.
    EXPECT_EQ(0x8040FFu, seen[1][1]);
}

namespace {

// Each test of this fixture runs once in each rendering, started and reset fresh in SetUp.
class EachRendering : public DrawTest, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        WriteDrawFixtures();
        StartIn(GetParam());
        ResetDrawing();
    }
};

INSTANTIATE_TEST_SUITE_P(Software, EachRendering, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, EachRendering, testing::Values(Render::DirectDraw));

// Counts pixels exactly equal to rgb; near colours are not counted.
int Count(const RgbPixels &p, uint32_t rgb)
{
    int n = 0;
    for (uint32_t v : p) n += v == rgb;
    return n;
}

}  // namespace

// Magenta-keyed 24- and 16-bit BMPs in 32-bit graphs, drawn transparent plain,
// blended and stretched, lose their magenta; drawn opaque they keep it.
TEST_P(EachRendering, KeyedBmpsLoseTheirMagenta)
{
    // The key applies only to graphs loaded while it is set, so it goes back to 0 straight after.
    Draw.NewGraph.TransColor = 0xFF00FF;
    int keyed[2] = {LoadGraph(KeyedBmpFiles[0]), LoadGraph(KeyedBmpFiles[1])};
    Draw.NewGraph.TransColor = 0;
    const IntRect area = {0, 0, 300, 200};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(KeyedBmpFiles[i]);
        ASSERT_GT(keyed[i], 0);
        ClearDrawTarget();
        DrawGraphAtPoint(0, 0, keyed[i], 1);
        DrawGraphStretched(60, 0, 200, 100, keyed[i], 1);
        ChangeBlendMode(BlendAlpha, 254);
        DrawGraphAtPoint(0, 50, keyed[i], 1);
        ChangeBlendMode(BlendNone, 0);
        RgbPixels drawn = BackRgb(area);
        EXPECT_EQ(0, Count(drawn, 0xFF00FF));
        // Background may cover fewer than 60000 − 3840 = 56160 pixels. The 48 × 40 size appears
        // here as the picture's size, so at least 3841 pixels must be drawn over.
        EXPECT_LT(Count(drawn, 0x1E3C5A), 300 * 200 - 48 * 40 * 2);
        DrawGraphAtPoint(220, 100, keyed[i], 0);
        // Drawn without transparency, the graph's top left texel keeps the key colour.
        EXPECT_EQ(0xFF00FFu, BackAt(220, 100));
    }
}

// Draws on the front screen show in the window at once, without a flip.
TEST_P(EachRendering, FrontScreenDrawsShowAtOnce)
{
    TestImage image(32, 24);
    image.FillPattern(5);
    int picture = GraphOf(image.g);
    // All of the draws below go to the front screen, and no flip follows.
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenFront));
    ClearDrawTarget();
    DrawGraphAtPoint(20, 30, picture, 0);
    ChangeBlendMode(BlendAdd, 255);
    DrawGraphAtPoint(100, 30, picture, 0);
    ChangeBlendMode(BlendNone, 0);
    DrawGraphStretched(150, 20, 250, 70, picture, 1);
    IntRect r = {0, 0, 260, 80};
    RgbPixels front = FrontRgb(r);
    // Row 30, column 20 of the 260-wide capture is where the picture's first texel lands.
    EXPECT_EQ(image.Rgb(0, 0), front[30 * 260 + 20]);
    // The whole captured region must already show in the window.
    EXPECT_TRUE(WindowShowsPixels(r, front));
}
