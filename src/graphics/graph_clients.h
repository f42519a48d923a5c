// What graphics asks of the subsystems that sit above it and draw into
// graphs: the fonts and the movies. Each fills its table in its own file.
#pragma once
#include "image/graph_image.h"
#include <stdint.h>

struct IDirectDrawSurface7;

// A movie's frame as the renderers copy it into the movie's graph.
struct MovieFrame {
    const GraphImage *Image;          // the frame's pixels; null while there are none
    IDirectDrawSurface7 *YuvSurface;  // the Theora player's YUV surface, null without one
    int Width, Height;                // the movie's size
    int HalveWidth;                   // the left half is the picture, the right half alpha
    int RenderKind;                   // a movie render kind: 2 (24-bit RGB) is always converted
};

// The fonts keep their caches in graphs and draw through the renderers. Graph
// management's start, end and reload call the font system through this
// table, and the renderers' text twins draw the string through it.
struct GraphFontCalls {
    // Start: the font table cleared, then the font system started; end: the
    // font system ended; after the graphs' reload: every font made again.
    void (*ResetTable)();
    int (*StartSystem)();
    int (*EndSystem)();
    int (*RecreateAll)();
    // The string draw of the DirectDraw and software twin, and that of the
    // Direct3D twin (from the font's texture cache).
    int (*DrawSoftwareString)(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                              int vertical);
    int (*DrawTextureString)(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                             int vertical);
};

extern const GraphFontCalls *GraphFonts;

// A movie plays into a graph: graph deletion, the draws and the restore call
// the movie through this table.
struct GraphMovieCalls {
    // The movie of a graph that is deleted: closed. 0, or -1.
    int (*CloseGraphMovie)(int graph);
    // The graph's movie brought to the frame of the current time.
    int (*RefreshFrame)(int graph, int force);
    // The movie (a handle) placed on the screen at (x, y), scaled, when it is
    // an overlay and overlays are allowed: 1; else 0.
    int (*PlaceOverlay)(int movie, int allowed, int x, int y, int scale);
    // The movie's lost surfaces restored. 0.
    int (*RestoreSurfaces)(int movie);
};

extern const GraphMovieCalls *GraphMovies;
