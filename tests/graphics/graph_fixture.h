// Graph tests: the library started for real (software rendering or DirectDraw
// in window mode) with new graphs kept 2D, images made by the tests, and the
// pixels of a graph read back through its SurfaceData as colours.
#pragma once
#include "display_fixture.h"
#include "graphics/graph_table.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/graph_image.h"
#include <stdint.h>
#include <string>
#include <vector>

enum class Render { Software, DirectDraw };


// An XRGB8888 or ARGB8888 image that frees itself.
struct TestImage {
    GraphImage g = {};
    TestImage() = default;
    TestImage(int width, int height, bool alpha = false);
    ~TestImage() { FreeGraphImage(&g); }
    TestImage(const TestImage &) = delete;
    void Set(int x, int y, uint32_t rgb, int alpha = 255);
    uint32_t Rgb(int x, int y) const;
    // Every pixel a colour of its own: red from x, green from y, blue from both.
    void FillPattern(unsigned seed = 0);
};

// The library stays started from one graph test to the next that asks for the
// same start, each test finding it as the start left it (no graphs, the
// settings of new graphs and of drawing as they were); a test that asks for
// another start ends it first, and the program's end ends the last.
class GraphTest : public DisplayTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts in window mode and keeps new graphs 2D.
    void StartIn(Render render, int depth = 32);
    // Ends the library, also when an earlier test left it started.
    void Stop();
    Render Mode = Render::Software;

    SurfaceData *DataOf(int graph) const;
    Surface2DRecord *PartOf(int graph) const;
    // The graph's pixel as 0x00RRGGBB (a palette index through the palette
    // that holds it), and its alpha (255 without an alpha channel).
    uint32_t GraphRgb(int graph, int x, int y);
    int GraphAlpha(int graph, int x, int y);
    // The colour as the graph's pixel format keeps it.
    uint32_t Kept(int graph, uint32_t rgb);
    // Counts the pixels of the graph's rectangle (x, y, w, h) that differ from
    // the image's at (sx + x, sy + y), as the graph's format keeps them.
    int Mismatches(int graph, const GraphImage &image, int sx, int sy, int x, int y, int w, int h);
    int Mismatches(int graph, const GraphImage &image, int sx = 0, int sy = 0);
    // The image written into a new 2D graph of its size; the handle.
    int GraphOf(const GraphImage &image);
    void FillGraph(int graph, uint32_t rgb);

private:
    uint32_t ReadPixel(int graph, int x, int y, const PixelFormat **format, const MEMIMG **image);
};
