// Texture graphs drawn at a point and stretched into a rectangle: six vertices
// per piece into the current device's batch, so that a run of graphs of one
// texture and state reaches Direct3D as one DrawPrimitive. Also the blend
// graph's texture, which the blend state compiles into a second stage.
#include "d3d/d3d_graph_draw.h"
#include "core/routines.h"
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_run.h"
#include "d3d/d3d_tiles.h"
#include "graphics/draw_state.h"
#include <string.h>

// Batched vertices drawn under the old blend texture go first.
void StoreBlendTexture(D3DDeviceRecord *d, IDirectDrawSurface7 *texture, int threshold, int range)
{
    FlushDevice(d);
    d->BlendTexture = texture;
    if (threshold != -1) d->BlendThreshold = threshold;
    if (range != -1) d->BlendBorderRange = range;
    d->BlendDirty = 1;
}

int G_D3D_SetBlendGraphTexture(const GraphRecord *graph, int threshold, int range)
{
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!graph) {
        if (d && (d->ForceResend || d->BlendTexture)) StoreBlendTexture(d, nullptr, threshold, range);
        return 0;
    }
    GraphPieces g;
    GetGraphPieces(graph, &g);
    const Surface3DData *piece = g.PartCount > 0 ? GetSurface3DData(g.Parts[0]) : nullptr;
    if (!piece) return -1;
    PieceTexture t = {};
    if (GetPieceTexture(piece, &t) != 0) t = {};
    if (d) {
        bool same = t.Surface ? t.Surface == d->BlendTexture && threshold == d->BlendThreshold &&
                                    range == d->BlendBorderRange
                              : !d->BlendTexture;
        if (d->ForceResend || !same) StoreBlendTexture(d, t.Surface, threshold, range);
    }
    // The size is kept even when nothing changed: the draws read it.
    D3D.BlendTextureWidth = (float)t.Width;
    D3D.BlendTextureHeight = (float)t.Height;
    D3D.BlendTextureInvWidth = t.Width > 0 ? 1.0f / D3D.BlendTextureWidth : 0.0f;
    D3D.BlendTextureInvHeight = t.Height > 0 ? 1.0f / D3D.BlendTextureHeight : 0.0f;
    return 0;
}

const Surface3DData *UsePieceTexture(D3DDeviceRecord *d, int handle, PieceTexture *t)
{
    const Surface3DData *piece = GetSurface3DData(handle);
    if (!piece || GetPieceTexture(piece, t) != 0) return nullptr;
    if (t->Surface != d->Texture) G_D3D_SetDeviceTexture(t->Surface, D3D.CurrentDevice);
    return piece;
}

namespace {

// One rectangle draw: the graph's pieces placed by a scale and an origin,
// and, when the rectangle crosses the clip, the bounds every vertex is
// clamped to.
struct RectPlacement {
    float X0, Y0;   // the graph's top-left, half a pixel up and left, offset added
    float Sx, Sy;   // screen pixels per graph pixel (negative: mirrored)
    bool Clamp;
    float Left, Top, Right, Bottom;
};

// One corner as written: position, texture coordinates, blend coordinates.
struct Corner {
    float x, y, u, v, bu, bv;
};

// A coordinate past a bound moves onto it, its texture coordinates with it.
inline void ClampAxis(float *p, float *t, float *b, float low, float high, float dt, float db)
{
    if (*p < low) {
        *t += (low - *p) * dt;
        *b += (low - *p) * db;
        *p = low;
    } else if (*p > high) {
        *t -= (*p - high) * dt;
        *b -= (*p - high) * db;
        *p = high;
    }
}

void PlaceCorners(const RectPlacement &p, const Surface3DData *piece, const PieceTexture &t, Corner c[4])
{
    const ScreenVertex *k = piece->Corners;
    float left = p.X0 + p.Sx * k[CornerTopLeft].x, right = p.X0 + p.Sx * k[CornerTopRight].x;
    float top = p.Y0 + p.Sy * k[CornerTopLeft].y, bottom = p.Y0 + p.Sy * k[CornerBottomLeft].y;
    float bl = (k[CornerTopLeft].x + D3D.BlendTextureOffsetX) * D3D.BlendTextureInvWidth;
    float br = (k[CornerTopRight].x + D3D.BlendTextureOffsetX) * D3D.BlendTextureInvWidth;
    float bt = (k[CornerTopLeft].y + D3D.BlendTextureOffsetY) * D3D.BlendTextureInvHeight;
    float bb = (k[CornerBottomLeft].y + D3D.BlendTextureOffsetY) * D3D.BlendTextureInvHeight;
    float ul = k[CornerTopLeft].u, ur = k[CornerTopRight].u, vt = k[CornerTopLeft].v, vb = k[CornerBottomLeft].v;
    c[0] = {left, top, ul, vt, bl, bt};
    c[1] = {right, top, ur, vt, br, bt};
    c[2] = {left, bottom, ul, vb, bl, bb};
    c[3] = {right, bottom, ur, vb, br, bb};
    if (!p.Clamp) return;
    float du = 1.0f / (p.Sx * (float)t.Width), dv = 1.0f / (p.Sy * (float)t.Height);
    float dbu = 1.0f / (p.Sx * D3D.BlendTextureWidth), dbv = 1.0f / (p.Sy * D3D.BlendTextureHeight);
    for (int i = 0; i < 4; i++) {
        ClampAxis(&c[i].x, &c[i].u, &c[i].bu, p.Left, p.Right, du, dbu);
        ClampAxis(&c[i].y, &c[i].v, &c[i].bv, p.Top, p.Bottom, dv, dbv);
    }
}

// Vertices 0 to 3 are the corners, 4 and 5 repeat 2 and 1: two triangles on
// the top-right to bottom-left diagonal. Flat shading takes a triangle's
// colour from its first vertex, so only 0 and 3 get one.
const int CornerOfVertex[6] = {0, 1, 2, 3, 2, 1};

void WriteScreenVertices(ScreenVertex *v, const Corner c[4], float z, uint32_t colour)
{
    for (int i = 0; i < 6; i++) {
        const Corner &k = c[CornerOfVertex[i]];
        v[i].x = k.x, v[i].y = k.y, v[i].z = z, v[i].u = k.u, v[i].v = k.v;
    }
    SetScreenVertexColour(&v[0], colour);
    SetScreenVertexColour(&v[3], colour);
}

void WriteBlendVertices(BlendVertex *v, const Corner c[4], float z, uint32_t colour)
{
    for (int i = 0; i < 6; i++) {
        const Corner &k = c[CornerOfVertex[i]];
        v[i].x = k.x, v[i].y = k.y, v[i].z = z;
        v[i].BlendU = k.bu, v[i].BlendV = k.bv, v[i].u = k.u, v[i].v = k.v;
    }
    v[0].Diffuse = v[3].Diffuse = colour;
}

// The common case of a sprite: a piece wholly inside the clip, no blend
// graph. Written field by field, without the corner records.
MORVA_BATCH_INLINE void WriteUnclippedScreenVertices(ScreenVertex *v, const RectPlacement &p,
                                                     const Surface3DData *piece, float z, uint32_t colour)
{
    const ScreenVertex *k = piece->Corners;
    float l = p.X0 + p.Sx * k[CornerTopLeft].x, r = p.X0 + p.Sx * k[CornerTopRight].x;
    float t = p.Y0 + p.Sy * k[CornerTopLeft].y, b = p.Y0 + p.Sy * k[CornerBottomLeft].y;
    float ul = k[CornerTopLeft].u, ur = k[CornerTopRight].u, vt = k[CornerTopLeft].v, vb = k[CornerBottomLeft].v;
    v[0].x = l, v[0].y = t, v[0].z = z, v[0].u = ul, v[0].v = vt;
    v[1].x = r, v[1].y = t, v[1].z = z, v[1].u = ur, v[1].v = vt;
    v[2].x = l, v[2].y = b, v[2].z = z, v[2].u = ul, v[2].v = vb;
    v[3].x = r, v[3].y = b, v[3].z = z, v[3].u = ur, v[3].v = vb;
    v[4].x = l, v[4].y = b, v[4].z = z, v[4].u = ul, v[4].v = vb;
    v[5].x = r, v[5].y = t, v[5].z = z, v[5].u = ur, v[5].v = vt;
    SetScreenVertexColour(&v[0], colour);
    SetScreenVertexColour(&v[3], colour);
}

inline float FloatOfBits(int bits)
{
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// The piece 0 of a draw with its texture: the set-up of the whole draw
// follows it.
struct FirstPiece {
    const Surface3DData *Piece;
    PieceTexture Texture;
};

// The opening both draws share once their rectangle is known; 1 when the
// pieces are to be written, else the result.
int OpenRectDraw(D3DDeviceRecord *d, const GraphPieces &g, int flags, FirstPiece *first)
{
    if (!d->InScene) G_D3D_BeginDeviceScene(D3D.CurrentDevice);
    first->Piece = g.PartCount > 0 ? GetSurface3DData(g.Parts[0]) : nullptr;
    if (!first->Piece) return -1;
    PieceTexture &t = first->Texture;
    if (GetPieceTexture(first->Piece, &t) != 0) return -1;  // its surface data is gone
    // A run of draws of one state costs the compare only.
    if (!NeedsInForce(d, WorkOutNeeds(t.Surface, t.AlphaTest, t.AlphaChannel, flags)))
        SetupDrawStateFor(t.Surface, t.AlphaTest, t.AlphaChannel, flags);
    return 1;
}

// A piece across the clip, or through a blend graph: its corners placed,
// clamped and written in the batch's layout. Kept out of the sprite loop.
__attribute__((noinline)) void WritePlacedPiece(void *room, int format, const RectPlacement &p,
                                                const Surface3DData *piece, const PieceTexture &t, float z,
                                                uint32_t colour)
{
    Corner c[4];
    PlaceCorners(p, piece, t, c);
    if (format == VertexFormatScreen)
        WriteScreenVertices((ScreenVertex *)room, c, z, colour);
    else
        WriteBlendVertices((BlendVertex *)room, c, z, colour);
}

// One piece into the batch in the layout it holds, with the device's states
// in force.
MORVA_BATCH_INLINE void QueuePiece(D3DDeviceRecord *d, const RectPlacement &p, const Surface3DData *piece,
                                   const PieceTexture &t)
{
    int format = d->Batch.Format;
    if (format != VertexFormatScreen && format != VertexFormatBlend) return;
    void *room = MakeBatchRoom(d);
    if (format == VertexFormatScreen && !p.Clamp)
        WriteUnclippedScreenVertices((ScreenVertex *)room, p, piece, Draw.DrawZValue2D, D3D.DiffuseColor);
    else
        WritePlacedPiece(room, format, p, piece, t, Draw.DrawZValue2D, D3D.DiffuseColor);
    AdvanceBatch(d, 6);
}

int DrawPlacedPieces(D3DDeviceRecord *d, const GraphPieces &g, const RectPlacement &p, const FirstPiece &first,
                     int flags)
{
    int format = d->Batch.Format;
    if (format == VertexFormatScreen || format == VertexFormatBlend) {
        PieceTexture other;
        for (int i = 0; i < g.PartCount; i++) {
            const PieceTexture *t = &first.Texture;
            const Surface3DData *piece = first.Piece;
            if (i > 0) {
                piece = UsePieceTexture(d, g.Parts[i], &other);
                if (!piece) return -1;
                t = &other;
            } else if (t->Surface != d->Texture) {
                G_D3D_SetDeviceTexture(t->Surface, D3D.CurrentDevice);
            }
            if (d->BlendDirty || d->TextureDirty) G_D3D_ApplyBlendState(D3D.CurrentDevice);
            // A texture change can recompile the layout; write what the batch holds.
            QueuePiece(d, p, piece, *t);
        }
        // A graph of one piece whose states all stand starts a run.
        const PieceTexture &t = first.Texture;
        if (g.PartCount == 1 && d->InScene &&
            NeedsInForce(d, WorkOutNeeds(t.Surface, t.AlphaTest, t.AlphaChannel, flags)))
            BeginDrawRun(d, g.Parts[0], first.Piece, t.Width, t.Height, flags);
    }
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}

// Where the destination lies against the clip: 0 inside, 1 across an edge,
// 2 wholly outside.
int ClipCase(int left, int top, int right, int bottom)
{
    const IntRect &c = Draw.DrawClipRect;
    if (left >= c.left && right <= c.right && top >= c.top && bottom <= c.bottom) return 0;
    if (left >= c.right || right <= c.left || top >= c.bottom || bottom <= c.top) return 2;
    return 1;
}

// A draw that begins a run, or takes no part in one.
__attribute__((noinline)) int SetUpRect(D3DDeviceRecord *d, const GraphPieces &g, int flags, int clip,
                                        const RectPlacement &p)
{
    FirstPiece first;
    int open = OpenRectDraw(d, g, flags, &first);
    if (open != 1) return open;
    if (clip == 2) return 0;
    return DrawPlacedPieces(d, g, p, first, flags);
}

// Both rectangle draws once the destination is placed: a graph of one piece
// that continues the device's run is written at once, anything else is set
// up piece by piece.
MORVA_BATCH_INLINE int DrawRect(D3DDeviceRecord *d, const GraphPieces &g, int flags, int clip,
                                const RectPlacement &p)
{
    if (g.PartCount != 1 || !ContinuesDrawRun(d, g.Parts[0], flags)) return SetUpRect(d, g, flags, clip, p);
    if (clip == 2) return 0;
    const DrawRun &r = d->Run;
    QueuePiece(d, p, r.Piece, {d->Texture, 0, 0, r.TextureWidth, r.TextureHeight});
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}

// The whole point draw: every check, the set-up unless it continues the
// device's run, clipping, each piece.
__attribute__((noinline)) int DrawGraphAtPointSetUp(int x, int y, GraphRecord *graph, int transparent, int coordKind)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;
    float fx = coordKind == 1 ? (float)x : FloatOfBits(x), fy = coordKind == 1 ? (float)y : FloatOfBits(y);
    if (coordKind != 1) x = TruncToInt32(fx), y = TruncToInt32(fy);
    GraphPieces g;
    GetGraphPieces(graph, &g);
    int flags = (transparent == 1 ? DrawFlagTransparent : 0) | (Draw.ZEnable ? DrawFlagZ : 0) |
                (coordKind == 1 ? DrawFlagWholePixels : 0);
    int clip = ClipCase(x, y, x + g.Width, y + g.Height);
    RectPlacement p = {fx - 0.5f + (float)Draw.DrawOffsetRect.left, fy - 0.5f + (float)Draw.DrawOffsetRect.top,
                       1.0f, 1.0f, clip == 1, 0, 0, 0, 0};
    if (p.Clamp) {
        const float *c = Draw.DrawClipRectF;
        float ox = (float)Draw.DrawOffsetRect.left, oy = (float)Draw.DrawOffsetRect.top;
        p.Left = c[0] + ox, p.Top = c[1] + oy, p.Right = c[2] + ox, p.Bottom = c[3] + oy;
    }
    return DrawRect(d, g, flags, clip, p);
}

} // namespace

// A sprite of the device's run (one piece, integer position, wholly inside
// the clip, ScreenVertexes with room in the batch) is written at once; any
// other draw goes the whole way.
int G_D3D_DrawGraphAtPoint(int x, int y, GraphRecord *graph, int transparent, int coordKind)
{
    if (coordKind != 1 || !RunDevice()) return DrawGraphAtPointSetUp(x, y, graph, transparent, coordKind);
    GraphPieces g;
    GetGraphPieces(graph, &g);
    // The device found usable above; taken after the call, which keeps fewer
    // values alive across it.
    D3DDeviceRecord *d = &D3D.Devices[D3D.CurrentDevice & 0xFFFF];
    const IntRect &c = Draw.DrawClipRect;
    bool inside = x >= c.left && y >= c.top && x + g.Width <= c.right && y + g.Height <= c.bottom;
    int flags = (transparent == 1 ? DrawFlagTransparent : 0) | (Draw.ZEnable ? DrawFlagZ : 0) | DrawFlagWholePixels;
    if (!inside || g.PartCount != 1 || d->Batch.Format != VertexFormatScreen || !RunHasRoom(d, ScreenVertexCapacity) ||
        !ContinuesDrawRun(d, g.Parts[0], flags))
        return DrawGraphAtPointSetUp(x, y, graph, transparent, coordKind);
    RectPlacement p = {(float)x - 0.5f + (float)Draw.DrawOffsetRect.left,
                       (float)y - 0.5f + (float)Draw.DrawOffsetRect.top, 1.0f, 1.0f, false, 0, 0, 0, 0};
    WriteUnclippedScreenVertices((ScreenVertex *)d->Batch.WritePointer, p, d->Run.Piece, Draw.DrawZValue2D,
                                 D3D.DiffuseColor);
    d->Batch.WritePointer += 6 * sizeof(ScreenVertex);
    d->Batch.Count += 6;
    return 0;
}

int G_D3D_DrawGraphStretched(int x1, int y1, int x2, int y2, GraphRecord *graph, int transparent, int coordKind)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;
    float fx1 = (float)x1, fy1 = (float)y1, fx2 = (float)x2, fy2 = (float)y2;
    if (coordKind != 1) {
        fx1 = FloatOfBits(x1), fy1 = FloatOfBits(y1), fx2 = FloatOfBits(x2), fy2 = FloatOfBits(y2);
        x1 = TruncToInt32(fx1), y1 = TruncToInt32(fy1), x2 = TruncToInt32(fx2), y2 = TruncToInt32(fy2);
    }
    if (x1 == x2 || y1 == y2) return -1;
    GraphPieces g;
    GetGraphPieces(graph, &g);
    int flags = (transparent == 1 ? DrawFlagTransparent : 0) | (Draw.ZEnable ? DrawFlagZ : 0) |
                (coordKind == 1 && Draw.Filter != 1 ? DrawFlagWholePixels : 0);
    int clip = ClipCase(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
    float ox = (float)Draw.DrawOffsetRect.left, oy = (float)Draw.DrawOffsetRect.top;
    RectPlacement p = {fx1 - 0.5f + ox, fy1 - 0.5f + oy, (fx2 - fx1) / (float)g.Width, (fy2 - fy1) / (float)g.Height,
                       clip == 1, 0, 0, 0, 0};
    if (p.Clamp) {
        // The stretched draw clamps half a pixel before the edge, where its
        // vertices sit.
        const float *c = Draw.DrawClipRectF;
        p.Left = c[0] - 0.5f + ox, p.Top = c[1] - 0.5f + oy, p.Right = c[2] - 0.5f + ox, p.Bottom = c[3] - 0.5f + oy;
    }
    return DrawRect(d, g, flags, clip, p);
}
