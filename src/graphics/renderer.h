// The two renderers behind one record. The DirectDraw/software renderer owns
// the screens and the 2D graphs, the Direct3D renderer the texture graphs; a
// graph's operations go to the renderer of its format, and the draw screen's
// settings go to both (Direct3D's first, while graph management found it).
// Each Direct3D entry answers for itself while Direct3D is not started.
#pragma once
#include "graphics/draw_state.h"
#include "core/rect.h"
#include "memimg/screen_vertex.h"
#include <stdint.h>

struct DDPixelFormatRecord;
struct GraphFormat;
struct GraphImage;
struct GraphRecord;
struct MovieFrame;
struct PixelFormat;

struct Renderer {
    // A graph's pieces made, derived, deleted, written (bitmaps are HBITMAPs),
    // restored after a loss and filled; a movie's frame brought into them;
    // the draw screen's rectangle copied into them.
    int (*CreateGraph)(GraphRecord *graph);
    int (*DeriveGraph)(GraphRecord *graph, int x, int y, int width, int height, const GraphRecord *parent);
    int (*DeleteGraph)(GraphRecord *graph);
    int (*TransferImage)(const PixelFormat *format, void *bitmap, void *alphaBitmap, int sourceX, int sourceY,
                         GraphRecord *graph, int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage);
    int (*TransferImageRect)(const PixelFormat *format, void *bitmap, void *alphaBitmap, const IntRect *source,
                             int destX, int destY, GraphRecord *graph, int bitmapFlag, const GraphImage *image,
                             const GraphImage *alphaImage);
    int (*RestoreGraph)(GraphRecord *graph);
    int (*CopyMovieFrame)(const MovieFrame *frame, GraphRecord *graph);
    int (*FillGraph)(GraphRecord *graph, int red, int green, int blue, int alpha);
    int (*CaptureDrawScreen)(int x1, int y1, int x2, int y2, GraphRecord *graph, int flag);

    // The draws. coordKind 1: integer positions; 0: the ints carry floats'
    // bits. Quad corners top-left, top-right, bottom-left, bottom-right.
    int (*DrawGraphAtPoint)(int x, int y, GraphRecord *graph, int transparent, int coordKind);
    int (*DrawGraphStretched)(int x1, int y1, int x2, int y2, GraphRecord *graph, int transparent, int coordKind);
    int (*DrawGraphQuad)(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                         GraphRecord *graph, int transparent);
    int (*DrawPolygonList)(ScreenVertex *triangles, int count, GraphRecord *graph, int transparent, int uvMode,
                           int zFlag);
    int (*DrawFontString)(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                          int vertical);

    // The draw screen and the draw state; 0 where the renderer has nothing
    // to do for a setting.
    int (*SelectDrawScreen)(int screen, int previous);
    int (*ClearDrawTarget)();
    int (*SetViewportFromRect)(const IntRect *rect);
    int (*SetMaskTarget)(int flag);
    int (*SetWorldTransform)(const Matrix4 *m, int index);
    int (*SetViewTransform)(const Matrix4 *m);
    int (*SetProjectionTransform)(const Matrix4 *m);
    int (*SetZWriteEnabled)(int flag);
    int (*SetZCompareFunction)(int function);
    int (*SetDrawFilter)(int mode);
    int (*RefreshDiffuseColor)();
    int (*SetBlendGraphTexture)(const GraphRecord *graph, int borderParam, int borderRange);

    // What a renderer has pending: sent, and the scene ended, before another
    // touches a surface.
    int (*FlushBatch)();
    int (*EndScene)();

    // The software renderer's own (null in Direct3D's record): the mask
    // screen's capture and write-back around a draw on the current target,
    // and one 2D surface drawn unscaled with its top-left at (x, y) (a font's
    // work surface, which is no graph).
    int (*BeginMaskedDraw)(int x1, int y1, int x2, int y2);
    int (*EndMaskedDraw)(int x1, int y1, int x2, int y2);
    int (*DrawSurface2D)(int x, int y, int surface, int transparent);

    // Direct3D's own (null in the software record): graph management's start
    // (-1: not usable), the end of Direct3D, a filled box in the current blend
    // mode (colour a screen pixel value), whether a device exists, the texture
    // formats (an index 0 to 8; empty until Direct3D starts), and where a
    // texture graph's first piece lies: its surface data and offset, -1 when
    // it has none.
    int (*InitGraphSystem)();
    int (*EndSystem)();
    int (*DrawFilledRect)(int x1, int y1, int x2, int y2, uint32_t colour);
    int (*HasDevice)();
    int (*ChooseTextureFormat)(const GraphFormat *format);
    const PixelFormat *(*SelectTexturePixelFormat)(int alphaChannel, int alphaTest, int is32, int renderTarget);
    const DDPixelFormatRecord *(*GetTextureDDPixelFormat)(int index);
    const PixelFormat *(*GetTexturePixelFormat)(int index);
    const DDPixelFormatRecord *(*GetZBufferDDPixelFormat)();
    int (*GetGraphPieceTarget)(const GraphRecord *graph, int *surfaceData, int *offsetX, int *offsetY);
};

// Filled by each back end: the software record in graphics, Direct3D's in its
// own folder.
extern const Renderer SoftRenderer;
extern const Renderer Direct3DRenderer;

// The renderer that owns the graph: Direct3D for a texture graph.
const Renderer *GraphRenderer(const GraphRecord *graph);
