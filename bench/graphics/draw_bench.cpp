// The graph draw beside the software renderer's bare blit, in one run with
// the same draw state: per call, a 32 × 32 sprite drawn at a point in
// software rendering (mode 0 keyed, mode 1 at 128); per frame, how many such
// sprites a frame of clear, draws and present holds at 60 frames a second,
// in software rendering and (reported only) with DirectDraw output.
#include "bench_library.h"
#include "compare.h"
#include "core/lock.h"
#include "graphics/display.h"
#include "graphics/display_mode.h"
#include "graphics/draw_ops.h"
#include "graphics/image_graph.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/graph_image.h"
#include "memimg/blit.h"
#include "morva/morva.h"
#include "window/message_step.h"
#include "window/system_state.h"

namespace {

const int SpriteSize = 32;

// The library started in a window, drawing to the back screen with the
// vertical-sync wait off, its lock held as a program's calls hold it.
struct DrawLibrary {
    int Sprite = -1;
    bool Started = false;

    bool Start(bool software)
    {
        if (!StartBenchLibrary(software, 32)) return false;
        Started = true;
        SelectDrawScreen(DrawScreenBack);
        SetVSyncWait(0);
        // A sprite with a keyed (black) ring around it.
        GraphImage image;
        CreateXRGB8888GraphImage(SpriteSize, SpriteSize, &image);
        for (int y = 0; y < SpriteSize; y++)
            for (int x = 0; x < SpriteSize; x++) {
                bool ring = x < 3 || y < 3 || x >= SpriteSize - 3 || y >= SpriteSize - 3;
                SetGraphImagePixel(&image, x, y, ring ? 0 : 40 + x * 6, ring ? 0 : 30 + y * 7, ring ? 0 : 200, 255);
            }
        Sprite = ConvertGraphImageToGraphDefault(&image);
        FreeGraphImage(&image);
        return Sprite != -1;
    }

    const MEMIMG *SpriteImage()
    {
        Surface2DRecord *part = GetSurface2D(GetGraphRecord(Sprite)->Parts[0]);
        return &GetSurfaceData(part->Data)->Image;
    }

    void End()
    {
        if (Started) EndBenchLibrary();
        Started = false;
    }
};

// Spread over the screen, partly overlapping.
int SpriteX(int i) { return (i * 37) % (640 - SpriteSize); }
int SpriteY(int i) { return (i * 53) % (480 - SpriteSize); }

const int CallsPerPass = 256;

void PerCall(benchmark::State &state, int mode, int parameter)
{
    DrawLibrary library;
    if (!library.Start(true)) {
        library.End();
        return state.SkipWithError("the library did not start");
    }
    ChangeBlendMode(mode, parameter);
    const MEMIMG *sprite = library.SpriteImage();
    MEMIMG *back = &Screen.BackImage;
    benchcompare::RunSides(state,
                           {{"RenderMEMIMGAt",
                             [&] {
                                 for (int i = 0; i < CallsPerPass; i++)
                                     RenderMEMIMGAt(back, sprite, SpriteX(i), SpriteY(i), 1, nullptr);
                             }},
                            {"DrawGraphAtPoint",
                             [&] {
                                 for (int i = 0; i < CallsPerPass; i++)
                                     DrawGraphAtPoint(SpriteX(i), SpriteY(i), library.Sprite, 1);
                             }}},
                           CallsPerPass);
    library.End();
}

// Frames of clear, the sprites and present, with the graph draw and with the
// bare blit, and the empty frame: the sprites that fit in 1/60 s follow from
// the time per sprite above the empty frame's.
const int SpritesPerFrame = 1000;

void PerFrame(benchmark::State &state, bool software)
{
    DrawLibrary library;
    if (!library.Start(software)) {
        library.End();
        return state.SkipWithError("the library did not start");
    }
    const MEMIMG *sprite = software ? library.SpriteImage() : nullptr;
    MEMIMG *back = &Screen.BackImage;
    auto frame = [](const std::function<void()> &draws) {
        ProcessMessage();
        ClearDrawTarget();
        draws();
        FlipScreen();
    };
    std::vector<benchcompare::Side> sides = {
        {"DrawGraphAtPoint",
         [&] {
             frame([&] {
                 for (int i = 0; i < SpritesPerFrame; i++)
                     DrawGraphAtPoint(SpriteX(i), SpriteY(i), library.Sprite, 1);
             });
         }},
        {"empty_frame", [&] { frame([] {}); }}};
    if (software)
        sides.insert(sides.begin() + 1, {"RenderMEMIMGAt", [&] {
                                             frame([&] {
                                                 for (int i = 0; i < SpritesPerFrame; i++)
                                                     RenderMEMIMGAt(back, sprite, SpriteX(i), SpriteY(i), 1, nullptr);
                                             });
                                         }});
    benchcompare::RunSides(state, sides, 1);
    // Each side's counter is frames per second at its median frame.
    auto fits = [&](const std::string &side) {
        double frameTime = 1 / state.counters[side], empty = 1 / state.counters["empty_frame"];
        return frameTime > empty ? SpritesPerFrame * (1.0 / 60 - empty) / (frameTime - empty) : 0;
    };
    state.counters["sprites_at_60fps"] = fits("DrawGraphAtPoint");
    if (software) {
        state.counters["bare_sprites_at_60fps"] = fits("RenderMEMIMGAt");
        state.counters["sprites/bare_sprites"] = fits("DrawGraphAtPoint") / fits("RenderMEMIMGAt");
    }
    library.End();
}

const bool Registered = [] {
    benchcompare::Register("DrawGraphAtPoint/software/mode0_keyed", [](benchmark::State &s) { PerCall(s, 0, 0); });
    benchcompare::Register("DrawGraphAtPoint/software/mode1_128", [](benchmark::State &s) { PerCall(s, 1, 128); });
    benchcompare::Register("SpritesPerFrame/software", [](benchmark::State &s) { PerFrame(s, true); }, 2.0);
    benchcompare::Register("SpritesPerFrame/directdraw", [](benchmark::State &s) { PerFrame(s, false); }, 2.0);
    return true;
}();

}  // namespace
