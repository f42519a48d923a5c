// Draw tests: graph tests that read what the draws left on the screens, from
// the back screen (its MEMIMG in software rendering, a lock of its surface on
// DirectDraw), from the front screen and from the window itself.
#pragma once
#include "core/rect.h"
#include "graph_fixture.h"
#include <stdint.h>
#include <string>
#include <vector>

inline const char *RenderName(Render r) { return r == Render::Software ? "software" : "DirectDraw"; }

// Pixels as 0x00RRGGBB, row by row.
typedef std::vector<uint32_t> RgbPixels;

class DrawTest : public GraphTest {
protected:
    void TearDown() override;
    // The back screen selected, the whole screen as clip, plain drawing, the
    // background of the screens and the back screen cleared to it.
    void ResetDrawing();
    // The rectangle of the back screen, and of the front screen.
    RgbPixels BackRgb(const IntRect &r);
    RgbPixels FrontRgb(const IntRect &r);
    uint32_t BackAt(int x, int y) { return BackRgb({x, y, x + 1, y + 1})[0]; }
    // The whole graph's pixels (a 2D graph without palette), read in one lock.
    RgbPixels GraphPixels(int graph);
    // The rectangle of the window's client area as the desktop shows it.
    RgbPixels WindowRgb(const IntRect &r);
    // Waits (a second at most) until the window shows the pixels.
    bool WindowShowsPixels(const IntRect &r, const RgbPixels &expected);
    // The file read by the loaders into a new graph of its size.
    int LoadGraph(const char *file);
    // The image into a new graph whose pixels are a blend graph (one channel,
    // from the image's red).
    int BlendGraphOf(const GraphImage &image);
};

// Pixels that differ (by more than the tolerance in some channel), with the
// first few named.
struct PixelDiff {
    int Count = 0;
    std::string First;
};
PixelDiff ComparePixels(const RgbPixels &a, const RgbPixels &b, int width, int tolerance = 0);

// Writes the fixture files of the draw tests into the working directory once:
// a 48 × 40 picture as PNG, JPEG and 24-bit BMP; the same picture as a PNG
// with alpha; magenta-keyed 24- and 16-bit BMPs.
void WriteDrawFixtures();
extern const char *const PictureFiles[3];  // PNG, JPEG, BMP
extern const char *const AlphaPictureFile;
extern const char *const KeyedBmpFiles[2];  // 24-bit, 16-bit
