// 32 × 32 sprites of one texture graph through the Direct3D point draw over a
// device that does nothing (the renderer's own cost: state checks, the clip
// test, six vertices into the batch), timed in turn with a plain loop writing
// the same six vertices (bench/compare.h). Frames of 10,000 sprites, sent at
// the end of the scene; plain and through the alpha channel. Natively only:
// the graph and its piece are the benchmark's own.
#ifdef MORVA_HOST
#include "compare.h"
#include "d3d/d3d.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_tiles.h"
#include "d3d/d3d_vertex.h"
#include "d3d/host/d3d_host.h"
#include "frame_boxes.h"
#include "graphics/draw_state.h"
#include "idle_device.h"
#include <benchmark/benchmark.h>

namespace {

const int SpritesPerFrame = 10000;
int TextureObject;
int AlphaChannel;

int SpriteTexture(const Surface3DData *, PieceTexture *out)
{
    *out = {(IDirectDrawSurface7 *)&TextureObject, 0, AlphaChannel, 32, 32};
    return 0;
}

// Six textured vertices per sprite, nothing else.
void PlainSpriteFrame(const std::vector<IntRect> &places)
{
    PlainFrame<ScreenVertex, ScreenVertexCapacity>(places, [](ScreenVertex *v, const IntRect &r) {
        float l = (float)r.left - 0.5f, t = (float)r.top - 0.5f, rt = l + 32, b = t + 32;
        const float x[6] = {l, rt, l, rt, l, rt}, y[6] = {t, t, b, b, b, t};
        const float u[6] = {0, 1, 0, 1, 0, 1}, tv[6] = {0, 0, 1, 1, 1, 0};
        for (int i = 0; i < 6; i++) v[i].x = x[i], v[i].y = y[i], v[i].z = 0.2f, v[i].u = u[i], v[i].v = tv[i];
        SetScreenVertexColour(&v[0], 0xFFFFFFFF);
        SetScreenVertexColour(&v[3], 0xFFFFFFFF);
    });
}

// alpha: 0 plain, 1 the graph's alpha channel blended.
void RunSprites(benchmark::State &state, int alpha)
{
    StartIdleDevice();
    AlphaChannel = alpha;
    HostPieceTexture = SpriteTexture;
    static Surface3DData piece;
    const float cx[4] = {0, 32, 0, 32}, cy[4] = {0, 0, 32, 32};
    for (int k = 0; k < 4; k++) piece.Corners[k] = {cx[k], cy[k], 0, 1, 0, 0, 0, 0, cx[k] / 32, cy[k] / 32};
    HostGraph graph = {};
    graph.Width = graph.Height = 32;
    graph.Parts[graph.PartCount++] = AddHandleRecord(&D3D.Pieces, ChooseHandleSlot(&D3D.Pieces), &piece);
    static const std::vector<IntRect> places = FrameBoxes(SpritesPerFrame, 12345);
    DrawPrimitiveCalls = 0;
    int frames = 0;
    std::vector<benchcompare::Side> sides = {
        {"morva",
         [&] {
             for (const IntRect &r : places) G_D3D_DrawGraphAtPoint(r.left, r.top, (GraphRecord *)&graph, 1, 1);
             G_D3D_EndScene();
             frames++;
         }},
        {"loop", [] { PlainSpriteFrame(places); }},
    };
    benchcompare::RunSides(state, sides, SpritesPerFrame);
    ReportAgainstLoop(state, frames);
    RemoveHandleRecord(&D3D.Pieces, HandleSlot(graph.Parts[0]));
    HostPieceTexture = nullptr;
    StopIdleDevice();
}

const bool Registered = [] {
    benchcompare::Register("d3d/sprites/plain", [](benchmark::State &s) { RunSprites(s, 0); });
    benchcompare::Register("d3d/sprites/alpha", [](benchmark::State &s) { RunSprites(s, 1); });
    return true;
}();

} // namespace
#endif
