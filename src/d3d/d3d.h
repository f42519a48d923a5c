// What the rest of the library may call of Direct3D: its entries, which the
// draw operations reach through the renderer record (d3d_renderer.cpp), and
// the restore of the piece textures that the window's restore steps call.
// Each entry answers -1 (or does nothing) while Direct3D is not started,
// unless said otherwise.
#pragma once
#include "core/rect.h"
#include "graphics/draw_state.h"
#include "memimg/screen_vertex.h"
#include <stdint.h>

struct DDPixelFormatRecord;
struct GraphFormat;
struct GraphImage;
struct GraphRecord;
struct IDirect3DDevice7;
struct MovieFrame;
struct PixelFormat;

// Start, end and restore around the display's DirectDraw objects.
int G_D3D_InitSystem();
int G_D3D_EndSystem();
int G_D3D_InitGraphSystem();
int G_D3D_ReleaseObject();
int G_D3D_ReacquireObject();

// The batch and the scene: every 2D path sends the batch and ends the scene
// before it touches a surface.
int G_D3D_FlushBatch();
int G_D3D_EndScene();

// The twins of the draw state's operations.
int G_D3D_SelectDrawScreen(int screen);
// 1 while the selected draw screen cannot be a render target (started or not).
int IsDrawScreenUnrenderable();
int G_D3D_ClearDrawTarget();
int G_D3D_SetViewportFromRect(const IntRect *rect);
int G_D3D_SetMaskTarget(int flag);
int G_D3D_SetDrawFilter(int mode);
// Always 0: the diffuse colour of the draws follows the blend mode, its
// parameter and the bright, started or not.
int G_D3D_RefreshDiffuseColor();
int G_D3D_SetWorldTransform(const Matrix4 *matrix, int index);
int G_D3D_SetViewTransform(const Matrix4 *matrix);
int G_D3D_SetProjectionTransform(const Matrix4 *matrix);
// 0 always; the value is not used.
int G_D3D_FlushBeforeZStateChange(int value);

// A filled box in the current blend mode, parameter and bright; the colour is
// a pixel value of the screen format. A draw screen Direct3D cannot render to
// takes the software box.
int G_D3D_DrawFilledRect(int x1, int y1, int x2, int y2, uint32_t colour);

// The current IDirect3DDevice7; null when there is none.
IDirect3DDevice7 *G_D3D_GetCurrentDeviceInterface();

// Texture formats, as chosen at start. A graph format picks its entry 0 to 8;
// an index must be 0 to 8. Until Direct3D starts every entry is empty.
int G_D3D_ChooseTextureFormat(const GraphFormat *format);
const PixelFormat *G_D3D_GetGraphTexturePixelFormat(const GraphFormat *format);
const DDPixelFormatRecord *G_D3D_GetTextureDDPixelFormat(int index);
const PixelFormat *G_D3D_GetTexturePixelFormat(int index);
const DDPixelFormatRecord *G_D3D_GetZBufferDDPixelFormat();

// The graph twins of texture graphs (bitmaps are HBITMAPs): the graph's
// pieces made, derived, deleted, filled and restored, and a movie's frame
// brought into them (always 0). The blend texture is not made yet (-1); it
// notes its name in a trace that tests read.
int G_D3D_SetBlendGraphTexture(const GraphRecord *graph, int borderParam, int borderRange);
int G_D3D_CreateGraphSurface(GraphRecord *graph);
int G_D3D_DeriveGraphSurface(GraphRecord *graph, int x, int y, int width, int height, const GraphRecord *parent);
int G_D3D_DeleteGraphSurface(GraphRecord *graph);
int G_D3D_TransferImageToGraph(const PixelFormat *format, void *bitmap, void *alphaBitmap, int sourceX, int sourceY,
                               GraphRecord *graph, int bitmapFlag, const GraphImage *image,
                               const GraphImage *alphaImage);
int G_D3D_TransferImageRectToGraph(const PixelFormat *format, void *bitmap, void *alphaBitmap, const IntRect *source,
                                   int destX, int destY, GraphRecord *graph, int bitmapFlag, const GraphImage *image,
                                   const GraphImage *alphaImage);
int G_D3D_RestoreGraphSurface(GraphRecord *graph);
int G_D3D_CopyMovieFrameToGraph(const MovieFrame *movie, GraphRecord *graph);

// The draw twins of texture graphs: 0, or -1 when Direct3D is not started or
// a piece is invalid; 0 without drawing while the draw screen cannot be
// rendered to. coordKind 1: integer positions; 0: the ints carry floats' bits.
int G_D3D_DrawGraphAtPoint(int x, int y, GraphRecord *graph, int transparent, int coordKind);
int G_D3D_DrawGraphStretched(int x1, int y1, int x2, int y2, GraphRecord *graph, int transparent, int coordKind);
// Corners top-left, top-right, bottom-left, bottom-right.
int G_D3D_DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        GraphRecord *graph, int transparent);
// Three vertices per triangle; uvMode 1 rewrites their u and v to show piece 0
// whole on each pair of triangles, any other mode takes them 0..1 across the
// graph. The positions, pixel centres at +0.5, are moved in place onto the
// device's whole-number centres. A graph cut into several pieces is refused
// (-1, logged).
int G_D3D_DrawPolygonList(ScreenVertex *triangles, int count, GraphRecord *graph, int transparent, int uvMode,
                          int zFlag);
int G_D3D_GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphRecord *graph, int flag);
int G_D3D_FillGraphColor(GraphRecord *graph, int red, int green, int blue, int alpha);
int G_D3D_DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                         int vertical);

// Restores every lost piece texture (empty, until the graphs are reloaded). 0.
int RestoreAllSurface3DData();
