// Texture graphs onto free quadrilaterals, and lists of the caller's
// triangles. A blend graph's texture is placed by the graph's own pixels, so
// a quad through one is drawn as two affine triangles per piece, at once;
// without one each piece is mapped bilinearly and drawn as a quad.
#include "core/log.h"
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_graph_draw.h"
#include "d3d/d3d_tiles.h"
#include "graphics/draw_state.h"

namespace {

// Graph pixels to the screen along two edges of the quad: from the top-left
// corner by the top and left edges, or from the bottom-right corner by the
// bottom and right edges.
struct AffineFrame {
    float X, Y;       // where the frame's origin corner lands, offset and half-pixel shift included
    float OriginX, OriginY;  // the origin in graph pixels
    float XByPx, XByPy, YByPx, YByPy;

    void Map(float px, float py, float *x, float *y) const
    {
        float e = px - OriginX, f = py - OriginY;
        *x = X + e * XByPx + f * XByPy;
        *y = Y + e * YByPx + f * YByPy;
    }
};

// Vertices of a strip in the order top-left, top-right, bottom-left,
// bottom-right: the middle two exchanged when the quad turns the other way,
// so that a mirrored quad is not culled.
template <typename V> void KeepWinding(V v[4])
{
    float n = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    float m = (v[2].x - v[3].x) * (v[1].y - v[3].y) - (v[1].x - v[3].x) * (v[2].y - v[3].y);
    if (n < 0 || (n == 0 && m <= 0)) {
        V t = v[1];
        v[1] = v[2];
        v[2] = t;
    }
}

} // namespace

int G_D3D_DrawGraphQuadInt(int tlx, int tly, int trx, int try_, int blx, int bly, int brx, int bry,
                           GraphRecord *graph, int transparent)
{
    if (tlx == blx && trx == brx && tly == try_ && bly == bry)
        return G_D3D_DrawGraphStretched(tlx, tly, brx, bry, graph, transparent, 1);
    if (Draw.BlendGraph == -1 && !D3D.QuadFlag)
        return G_D3D_DrawGraphQuad((float)tlx, (float)tly, (float)trx, (float)try_, (float)blx, (float)bly,
                                   (float)brx, (float)bry, graph, transparent);
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;
    int device = D3D.CurrentDevice;
    // Drawn directly: what the batch holds goes first.
    FlushDevice(d);
    if (!d->InScene) G_D3D_BeginDeviceScene(device);
    GraphPieces g;
    GetGraphPieces(graph, &g);
    const Surface3DData *first = g.PartCount > 0 ? GetSurface3DData(g.Parts[0]) : nullptr;
    if (!first) return -1;
    G_D3D_SetupDrawState(first, (transparent == 1 ? DrawFlagTransparent : 0) | DrawFlagWholePixels |
                                    (Draw.ZEnable ? DrawFlagZ : 0));

    float w = (float)g.Width, h = (float)g.Height;
    float ox = (float)Draw.DrawOffsetRect.left - 0.5f, oy = (float)Draw.DrawOffsetRect.top - 0.5f;
    const AffineFrame frames[2] = {
        {(float)tlx + ox, (float)tly + oy, 0, 0, (float)(trx - tlx) / w, (float)(blx - tlx) / h,
         (float)(try_ - tly) / w, (float)(bly - tly) / h},
        {(float)brx + ox, (float)bry + oy, w, h, (float)(blx - brx) / -w, (float)(trx - brx) / -h,
         (float)(bly - bry) / -w, (float)(try_ - bry) / -h},
    };
    float z = Draw.DrawZValue2D;
    uint32_t colour = D3D.DiffuseColor;
    for (int i = 0; i < g.PartCount; i++) {
        PieceTexture t = {};
        IDirectDrawSurface7 *before = d->Texture;
        const Surface3DData *piece = UsePieceTexture(d, g.Parts[i], &t);
        if (!piece) return -1;
        if (d->Texture != before) G_D3D_ApplyBlendState(device);
        float x[4], y[4];
        for (int c = 0; c < 4; c++) {
            const ScreenVertex &k = piece->Corners[c];
            frames[piece->DiagonalFlags[c] == 1 ? 0 : 1].Map(k.x, k.y, &x[c], &y[c]);
        }
        int format = d->Batch.Format;
        if (format == VertexFormatBlend) {
            BlendVertex v[4];
            for (int c = 0; c < 4; c++) {
                const ScreenVertex &k = piece->Corners[c];
                v[c] = {x[c], y[c], z, 1.0f, colour, 0xFFFFFFFFu,
                        (k.x + D3D.BlendTextureOffsetX) * D3D.BlendTextureInvWidth,
                        (k.y + D3D.BlendTextureOffsetY) * D3D.BlendTextureInvHeight, k.u, k.v};
            }
            KeepWinding(v);
            D3DCalls->DrawPrimitive(d->Device, PrimitiveTriangleStrip, BlendVertexFvf, v, 4, 0);
        } else if (format == VertexFormatScreen) {
            ScreenVertex v[4];
            for (int c = 0; c < 4; c++) {
                v[c] = piece->Corners[c];
                v[c].x = x[c], v[c].y = y[c], v[c].z = z;
                SetScreenVertexColour(&v[c], colour);
            }
            KeepWinding(v);
            D3DCalls->DrawPrimitive(d->Device, PrimitiveTriangleStrip, ScreenVertexFvf, v, 4, 0);
        }
    }
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}

int G_D3D_DrawGraphQuad(float tlx, float tly, float trx, float try_, float blx, float bly, float brx, float bry,
                        GraphRecord *graph, int transparent)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    if (Draw.BlendGraph != -1)
        return G_D3D_DrawGraphQuadInt((int)tlx, (int)tly, (int)trx, (int)try_, (int)blx, (int)bly, (int)brx,
                                      (int)bry, graph, transparent);
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;
    if (!d->InScene) G_D3D_BeginDeviceScene(D3D.CurrentDevice);
    GraphPieces g;
    GetGraphPieces(graph, &g);
    const Surface3DData *first = g.PartCount > 0 ? GetSurface3DData(g.Parts[0]) : nullptr;
    if (!first) return -1;
    G_D3D_SetupDrawState(first, (transparent == 1 ? DrawFlagTransparent : 0) | (Draw.ZEnable ? DrawFlagZ : 0));

    float ox = (float)Draw.DrawOffsetRect.left, oy = (float)Draw.DrawOffsetRect.top;
    tlx += ox, trx += ox, blx += ox, brx += ox;
    tly += oy, try_ += oy, bly += oy, bry += oy;
    if (g.PartCount == 1) {
        G_D3D_DrawPieceQuad(tlx, tly, trx, try_, blx, bly, brx, bry, g.Parts[0]);
    } else {
        double w = g.Width, h = g.Height;
        for (int i = 0; i < g.PartCount; i++) {
            const Surface3DData *piece = GetSurface3DData(g.Parts[i]);
            if (!piece) return -1;
            float x[4], y[4];
            for (int c = 0; c < 4; c++) {
                // Down the left and right edges by the corner's row, then across.
                double s = piece->Corners[c].y / h, t = piece->Corners[c].x / w;
                double lx = tlx + ((double)blx - tlx) * s, ly = tly + ((double)bly - tly) * s;
                double rx = trx + ((double)brx - trx) * s, ry = try_ + ((double)bry - try_) * s;
                x[c] = (float)(lx + (rx - lx) * t);
                y[c] = (float)(ly + (ry - ly) * t);
            }
            G_D3D_DrawPieceQuad(x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], g.Parts[i]);
        }
    }
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}

int G_D3D_DrawPolygonList(ScreenVertex *triangles, int count, GraphRecord *graph, int transparent, int uvMode,
                          int zFlag)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;
    if (count <= 0) return 0;
    GraphPieces g = {};
    if (graph) {
        GetGraphPieces(graph, &g);
        // The caller's u, v run across the whole graph; one list of triangles
        // draws through one texture.
        if (g.PartCount > 1) return WriteLogText("分割されたグラフィックはポリゴンとして描画できません\n");
    }
    int device = D3D.CurrentDevice;
    if (!d->InScene) G_D3D_BeginDeviceScene(device);
    // The triangles carry no blend-texture coordinates.
    if (d->ForceResend || d->BlendTexture) StoreBlendTexture(d, nullptr, -1, -1);
    const Surface3DData *first = nullptr;
    if (graph) {
        PieceTexture t = {};
        first = g.PartCount > 0 ? UsePieceTexture(d, g.Parts[0], &t) : nullptr;
        if (!first) return -1;
    } else {
        G_D3D_SetDeviceTexture(nullptr, device);
    }
    int flags = (transparent == 1 ? DrawFlagTransparent : 0) | (zFlag == 1 ? DrawFlagZ : 0);
    // The vertices' own colours and alpha, smoothly shaded.
    if (uvMode != 1) flags |= DrawFlagGouraud | DrawFlagPerspective | DrawFlagDiffuse | DrawFlagVertexAlpha;
    G_D3D_SetupDrawState(first, flags);
    FlushDevice(d);
    if (first) {
        const ScreenVertex *k = first->Corners;
        float l = k[CornerTopLeft].u, t = k[CornerTopLeft].v, r = k[CornerBottomRight].u, b = k[CornerBottomRight].v;
        if (uvMode == 1) {
            // Each pair of triangles shows piece 0 whole; an odd last one keeps its own.
            const float u[6] = {l, r, l, r, l, r}, v[6] = {t, t, b, b, b, t};
            for (int pair = 0; pair < count / 2; pair++)
                for (int i = 0; i < 6; i++) {
                    triangles[pair * 6 + i].u = u[i];
                    triangles[pair * 6 + i].v = v[i];
                }
        } else {
            // 0..1 across the graph onto the graph's part of its texture, as
            // the piece's own corners place it.
            for (int i = 0; i < count * 3; i++) {
                triangles[i].u = l + triangles[i].u * (r - l);
                triangles[i].v = t + triangles[i].v * (b - t);
            }
        }
    }
    // The caller's pixel centres lie at +0.5, as the software triangles take
    // them; the device's lie on whole coordinates. Moved by the graph draws'
    // half pixel, each pixel samples the texel software samples there.
    for (int i = 0; i < count * 3; i++) {
        triangles[i].x -= 0.5f;
        triangles[i].y -= 0.5f;
    }
    D3DCalls->DrawPrimitive(d->Device, PrimitiveTriangleList, ScreenVertexFvf, triangles, (uint32_t)count * 3, 0);
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}
