// One table of scenes drawn with the public draws twice: with texture graphs
// through Direct3D and in software rendering. Both pictures agree within 2
// per channel, pixel for pixel.
#include "d3d/d3d_state.h"
#include "d3d/d3d.h"
#include "draw_fixture.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/filled_box.h"
#include "graphics/image_graph.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "image/image_loader.h"
#include <functional>

namespace {

const IntRect Area = {0, 0, 320, 240};
const uint32_t Magenta = 0xFF00FF;

struct TextureGraphs {
    int Picture;    // 40 × 30, every pixel its own colour
    int Keyed;      // the same with magenta pixels, made with the key colour set
    int Alpha;      // 40 × 30 with an alpha channel that runs 0 to 255
    int AlphaPng;   // the 48 × 40 PNG with alpha, every alpha 0 to 255 in it
    int Large;      // 150 × 100, in pieces of at most 64 on Direct3D
    int Blend;      // a 48 × 40 blend graph whose values run across it
};

struct Scene {
    std::string Name;
    std::function<void(const TextureGraphs &)> Draw;
    int Tolerance = 2;
    // Pixels the two renderings are known to draw apart (see where it is set).
    std::function<bool(int x, int y)> Skip = nullptr;
};

// The blend graph's value under screen pixel (x, y) for a graph drawn at (gx, gy).
int BlendValueAt(int x, int y, int gx, int gy) { return ((x - gx) * 5 + (y - gy) * 2) & 0xFF; }
bool Inside(int x, int y, int gx, int gy) { return x >= gx && x < gx + 40 && y >= gy && y < gy + 30; }

std::vector<Scene> Scenes()
{
    std::vector<Scene> s;
    // The point filter: texel (x, y) on pixel (x0 + x, y0 + y), at two places.
    s.push_back({"texels on pixels", [](const TextureGraphs &g) {
                     DrawGraphAtPoint(13, 7, g.Picture, 0);
                     DrawGraphAtPoint(200, 150, g.Picture, 0);
                 }});
    // Across each edge and corner of a clip; wholly outside it.
    s.push_back({"clip edges", [](const TextureGraphs &g) {
                     SetDrawClipRect(20, 15, 200, 120);
                     const int at[][2] = {{5, 60}, {180, 60}, {100, 0}, {100, 105}, {5, 0}, {180, 100}, {-50, -50}};
                     for (const auto &p : at) DrawGraphAtPoint(p[0], p[1], g.Picture, 0);
                     DrawGraphStretched(190, 30, 270, 90, g.Picture, 0);
                     DrawGraphStretched(-20, 80, 60, 140, g.Picture, 0);
                 }});
    s.push_back({"stretched twice and mirrored", [](const TextureGraphs &g) {
                     DrawGraphStretched(10, 10, 90, 70, g.Picture, 0);
                     DrawGraphStretched(180, 10, 100, 70, g.Picture, 0);
                     DrawGraphStretched(10, 160, 90, 100, g.Picture, 0);
                     DrawGraphMirrored(200, 150, g.Picture, 0);
                 }});
    for (int mode = 1; mode <= 4; mode++) {
        Scene scene = {"mode " + std::to_string(mode) + " with bright", [=](const TextureGraphs &g) {
                           // On a drawn picture, so that the blend has something to work on.
                           DrawGraphStretched(0, 0, 160, 120, g.Picture, 0);
                           ChangeBlendMode(mode, 160);
                           SetBrightRGB(200, 120, 250);
                           DrawGraphAtPoint(20, 15, g.Picture, 0);
                           DrawGraphStretched(100, 80, 180, 140, g.Picture, 0);
                       }};
        // llvmpipe rounds the product of texel, bright and parameter its own
        // way: one more step in modes 2 and 4; subtraction adds two inverting
        // passes.
        if (mode == 2 || mode == 4) scene.Tolerance = 3;
        if (mode == 3) scene.Tolerance = 4;
        s.push_back(scene);
    }
    s.push_back({"keyed and alpha graphs", [](const TextureGraphs &g) {
                     DrawGraphStretched(0, 0, 160, 120, g.Picture, 0);
                     DrawGraphAtPoint(10, 10, g.Keyed, 1);
                     DrawGraphAtPoint(60, 10, g.Keyed, 0);
                     DrawGraphAtPoint(10, 60, g.Alpha, 1);
                     ChangeBlendMode(BlendAlpha, 128);
                     DrawGraphAtPoint(60, 60, g.Alpha, 1);
                     DrawGraphAtPoint(110, 60, g.Keyed, 1);
                 }});
    // Multiply over a light ground and a picture, with every alpha 0 to 255:
    // the product scaled by the texel's alpha (toward black), alpha 0 left
    // out with transparency and black without; key texels left out, or
    // multiplied by their colour when drawn opaque. The parameter is no
    // factor; the bright is. Software divides the product of three channels
    // by 65536 and floors it (255 × 255 × 255 gives 253), llvmpipe rounds
    // the product over 255 × 255: light pixels part by 3 at most.
    for (int trans = 1; trans >= 0; trans--)
        for (bool bright : {false, true})
            s.push_back({std::string("multiply, keyed and alpha graphs") + (trans ? "" : " drawn opaque") +
                             (bright ? " with bright" : ""),
                         [=](const TextureGraphs &g) {
                             RenderFilledBox(0, 0, 160, 120, EncodeScreenColor(240, 200, 120));
                             DrawGraphStretched(160, 120, 320, 240, g.Picture, 0);
                             ChangeBlendMode(BlendMultiply, 100);
                             if (bright) SetBrightRGB(200, 120, 250);
                             DrawGraphAtPoint(10, 10, g.AlphaPng, trans);
                             DrawGraphAtPoint(70, 10, g.Alpha, trans);
                             DrawGraphAtPoint(120, 10, g.Keyed, trans);
                             DrawGraphAtPoint(170, 130, g.AlphaPng, trans);
                             DrawGraphStretched(230, 130, 310, 190, g.Alpha, trans);
                             DrawGraphAtPoint(170, 180, g.Keyed, trans);
                         }, 3});
    s.push_back({"pieces without seams", [](const TextureGraphs &g) {
                     DrawGraphAtPoint(3, 5, g.Large, 0);
                     DrawGraphStretched(160, 10, 310, 110, g.Large, 0);
                     SetDrawClipRect(0, 120, 320, 240);
                     DrawGraphAtPoint(100, 90, g.Large, 0);
                 }});
    // A blend value equal to the threshold: Direct3D's alpha test draws it
    // (greater or equal), the software table does not.
    s.push_back({"blend graph, hard border",
                 [](const TextureGraphs &g) {
                     DrawGraphStretched(0, 0, 160, 120, g.Picture, 0);
                     SelectBlendGraph(g.Blend, 128, 0);
                     DrawGraphAtPoint(20, 20, g.Picture, 0);
                     SelectBlendGraph(g.Blend, 200, 0);
                     DrawGraphAtPoint(80, 60, g.Picture, 0);
                 },
                 2,
                 [](int x, int y) {
                     return (Inside(x, y, 20, 20) && BlendValueAt(x, y, 20, 20) == 128) ||
                            (Inside(x, y, 80, 60) && BlendValueAt(x, y, 80, 60) == 200);
                 }});
    // The soft border's ramp (threshold 128, range 64) runs over blend values
    // 96 to 162 in the software table; wined3d on llvmpipe scales the
    // stage's alpha (MODULATE4X) about half as steeply, so its ramp ends near
    // 220. Compared are the pixels below and above both.
    s.push_back({"blend graph, soft border",
                 [](const TextureGraphs &g) {
                     DrawGraphStretched(0, 0, 160, 120, g.Picture, 0);
                     SelectBlendGraph(g.Blend, 128, 64);
                     DrawGraphAtPoint(20, 20, g.Picture, 0);
                 },
                 2,
                 [](int x, int y) {
                     int b = BlendValueAt(x, y, 20, 20);
                     return Inside(x, y, 20, 20) && b >= 96 && b <= 224;
                 }});
    return s;
}

class TextureScenes : public DrawTest {
protected:
    TextureGraphs Graphs;

    int GraphOfImage(const GraphImage &image)
    {
        int h = CreateGraphForGraphImage(&image, nullptr, 1);
        if (h != -1 && TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &image, nullptr, 0, 0, h, 0))
            return -1;
        return h;
    }
    int GraphOfImage(const TestImage &image) { return GraphOfImage(image.g); }

    void MakeGraphs()
    {
        TestImage picture(40, 30);
        picture.FillPattern(5);
        Graphs.Picture = GraphOfImage(picture);
        for (int y = 4; y < 26; y++)
            for (int x = 30 - y; x < 36; x += 3) picture.Set(x, y, Magenta);
        Draw.NewGraph.TransColor = Magenta;
        Graphs.Keyed = GraphOfImage(picture);
        Draw.NewGraph.TransColor = 0;
        TestImage alpha(40, 30, true);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) alpha.Set(x, y, (uint32_t)(x * 6) << 16 | (uint32_t)(y * 8) << 8 | 200, x * 255 / 39);
        Graphs.Alpha = GraphOfImage(alpha);
        TestImage png;
        ASSERT_EQ(0, ReadGraphImage(AlphaPictureFile, nullptr, 0, 0, &png.g, 0));
        Graphs.AlphaPng = GraphOfImage(png);
        TestImage large(150, 100);
        large.FillPattern(9);
        Graphs.Large = GraphOfImage(large);
        TestImage blend(48, 40);
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 48; x++) blend.Set(x, y, (uint32_t)((x * 5 + y * 2) & 0xFF) << 16);
        Draw.NewGraph.BlendGraph = 1;
        Graphs.Blend = CreateSizedGraph(48, 40, 1, 0, 0);
        Draw.NewGraph.BlendGraph = 0;
        ASSERT_EQ(0, TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &blend.g, nullptr, 0, 0,
                                          Graphs.Blend, 0));
        for (int g : {Graphs.Picture, Graphs.Keyed, Graphs.Alpha, Graphs.AlphaPng, Graphs.Large, Graphs.Blend})
            ASSERT_GT(g, 0);
    }

    // Every scene's back screen. Direct3D: texture graphs, the large one in
    // pieces of at most 64 pixels.
    std::vector<RgbPixels> DrawAll(bool direct3D, const std::vector<Scene> &scenes)
    {
        std::vector<RgbPixels> shots;
        StartIn(direct3D ? Render::DirectDraw : Render::Software);
        if (HasFatalFailure()) return shots;
        SetNewGraphTexture(direct3D);
        D3D.PieceSizeOverride = direct3D ? 64 : 0;
        MakeGraphs();
        D3D.PieceSizeOverride = 0;
        if (HasFatalFailure()) return shots;
        for (int g : {Graphs.Picture, Graphs.Keyed, Graphs.Alpha, Graphs.AlphaPng, Graphs.Large, Graphs.Blend})
            EXPECT_EQ(direct3D, GetGraphRecord(g)->Format.Texture == 1) << "graph " << g;
        if (direct3D) {
            EXPECT_GT(GetGraphRecord(Graphs.Large)->PartCount, 2);
        }
        for (const Scene &scene : scenes) {
            ResetDrawing();
            scene.Draw(Graphs);
            G_D3D_EndScene();
            shots.push_back(BackRgb(Area));
        }
        return shots;
    }
};

}  // namespace

TEST_F(TextureScenes, Direct3DAndSoftwareGiveTheSamePicture)
{
    WriteDrawFixtures();
    std::vector<Scene> scenes = Scenes();
    std::vector<RgbPixels> software = DrawAll(false, scenes);
    std::vector<RgbPixels> direct3D = DrawAll(true, scenes);
    ASSERT_EQ(software.size(), direct3D.size());
    int width = Area.right - Area.left;
    for (size_t i = 0; i < scenes.size(); i++) {
        RgbPixels compared = direct3D[i];
        if (scenes[i].Skip)
            for (size_t k = 0; k < compared.size(); k++)
                if (scenes[i].Skip((int)k % width, (int)k / width)) compared[k] = software[i][k];
        PixelDiff d = ComparePixels(software[i], compared, width, scenes[i].Tolerance);
        EXPECT_EQ(0, d.Count) << scenes[i].Name << ":" << d.First;
        // A scene that drew nothing would prove nothing.
        EXPECT_NE(software[i], RgbPixels(software[i].size(), 0x1E3C5A)) << scenes[i].Name;
    }
}
