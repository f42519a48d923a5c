/*
 * Keeps the table of texture-graph pieces in D3D.Pieces. Each record holds its place in the graph,
 * its place in a texture, four prebuilt corner vertices and a surface-data handle, either its own
 * or shared with a parent piece. It plans how a graph is cut into pieces along each axis, from the
 * device's texture size limits and the screen width, then into squares where the device needs
 * them. Deleting a piece ends all draw runs before its texture reference is released.
 */
#include "d3d/d3d_tiles.h"
#include "core/log.h"
#include "core/memory.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_run.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_values.h"

Surface3DData *GetSurface3DData(int handle) { return (Surface3DData *)LookupHandle(&D3D.Pieces, handle); }

int EndSurface3DDataAccess() { return 0; }

int G_D3D_InitGraphSystem() { return DeleteAllSurface3DData(); }

// Corners in graph coordinates, texture coordinates over the texture's size.
static void BuildCorners(Surface3DData *p, int textureWidth, int textureHeight)
{
    // A piece at TextureX 0 that is 300 wide, on a 512-wide texture, spans u from 0 to 300/512,
    // about 0.586.
    float left = p->X, top = p->Y, right = (float)(p->X + p->Width), bottom = (float)(p->Y + p->Height);
    float u0 = (float)p->TextureX / textureWidth, u1 = (float)(p->TextureX + p->Width) / textureWidth;
    float v0 = (float)p->TextureY / textureHeight, v1 = (float)(p->TextureY + p->Height) / textureHeight;
    const float x[4] = {left, right, left, right}, y[4] = {top, top, bottom, bottom};
    const float u[4] = {u0, u1, u0, u1}, v[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; i++) {
        ScreenVertex &c = p->Corners[i];
        c.x = x[i];
        c.y = y[i];
        c.z = 0.0f;
        c.rhw = 1.0f;
        // Corners start opaque white.
        c.b = c.g = c.r = c.a = 0xFF;
        c.u = u[i];
        c.v = v[i];
    }
}

int AddSurface3DData(int textureWidth, int textureHeight, int x, int y, int width, int height, int sourceX,
                     int sourceY, int owner, const Surface3DData *parent, int textureX, int textureY,
                     const GraphFormat *format)
{
    if (!D3D.Direct3D) return WriteLogText("３Ｄグラフィックエンジンが初期化されていません\n");
    int slot = ChooseHandleSlot(&D3D.Pieces);
    if (slot < 0) return WriteLogText("３Ｄグラフィックの数が許容量を越えました。\n");
    Surface3DData *p = (Surface3DData *)MV_ALLOC_ZEROED(sizeof(Surface3DData));
    if (!p) return WriteLogText("メモリの確保に失敗しました in AddSurface3DData \n");
    int texW = 0, texH = 0;
    // A derived piece only takes a reference on its parent's texture. The reported size must be
    // positive, or the piece is undone and freed.
    p->Data = AcquirePieceTexture(textureWidth, textureHeight, format, parent ? parent->Data : -1, &texW, &texH);
    if (p->Data < 0 || texW <= 0 || texH <= 0) {
        if (p->Data >= 0) ReleasePieceTexture(p->Data);
        MV_FREE(p);
        return -1;
    }
    // Offsets add up along a chain of derived pieces: a child at textureX 10 of a parent at
    // TextureX 256 sits at 266.
    if (parent) {
        textureX += parent->TextureX;
        textureY += parent->TextureY;
        sourceX += parent->SourceX;
        sourceY += parent->SourceY;
    }
    p->X = (int16_t)x;
    p->Y = (int16_t)y;
    p->TextureX = (uint16_t)textureX;
    p->TextureY = (uint16_t)textureY;
    p->SourceX = (int16_t)sourceX;
    p->SourceY = (int16_t)sourceY;
    p->Width = (int16_t)width;
    p->Height = (int16_t)height;
    // A derived piece inherits its parent's used size rather than its own.
    p->UsedWidth = parent ? parent->UsedWidth : (int16_t)width;
    p->UsedHeight = parent ? parent->UsedHeight : (int16_t)height;
    p->Owner = owner;
    BuildCorners(p, texW, texH);
    return AddHandleRecord(&D3D.Pieces, slot, p);
}

int DeleteSurface3DData(int handle)
{
    Surface3DData *p = GetSurface3DData(handle);
    if (!p) return -1;
    // A run of draws of this piece ends with it.
    ForgetAllDrawRuns();
    ReleasePieceTexture(p->Data);
    MV_FREE(RemoveHandleRecord(&D3D.Pieces, HandleSlot(handle)));
    return 0;
}

int DeleteAllSurface3DData()
{
    if (!D3D.Direct3D) return -1;
    // The mark is read once. Each live slot's handle is rebuilt from its slot and counter, so
    // DeleteSurface3DData accepts it.
    int top = D3D.Pieces.Mark;
    for (int slot = 0; slot < top; slot++) {
        HandleRecordHead *r = D3D.PieceRecords[slot];
        if (r) DeleteSurface3DData(MakeResourceHandle(slot, r->Counter, HandleKindSurface3D));
    }
    return 0;
}

void SetPieceDiagonalFlags(Surface3DData *piece, int width, int height)
{
    // With y growing down, a corner is flagged when y ≤ height·(1 − x/width). For 100 × 50, corner
    // (0, 0) gives 1 and (100, 50) gives 0.
    double slope = (double)height / width;
    for (int i = 0; i < 4; i++) {
        double x = piece->Corners[i].x, y = piece->Corners[i].y;
        piece->DiagonalFlags[i] = height - x * slope >= y ? 1 : 0;
    }
}

int G_D3D_PlanPieceSizes(int length, int *sizes, int capacity, int single)
{
    if (!D3D.Direct3D || capacity < 1) return -1;
    // m, at least 32, is the smallest size planned. A length that fits in m takes one texture,
    // halved while the length fits in half and the size stays above the device minimum: length 10
    // with minimum 8 gives 16.
    int smallest = D3D.MinTextureSize, m = smallest > 32 ? smallest : 32;
    if (length <= m) {
        int s = m;
        while (s > smallest && length <= s / 2) s /= 2;
        sizes[0] = s;
        return 1;
    }
    int screenWidth = PieceScreenWidth();
    int oneTexture = D3D.SinglePieceSetting || single;
    int c;
    // c, the largest piece, is chosen in this order. It is the override when set, and the device
    // maximum for one-texture graphs or when the screen is wider than that maximum. Otherwise it
    // is the least power of two from 8 that reaches the screen width (640 gives 1024).
    if (D3D.PieceSizeOverride)
        c = D3D.PieceSizeOverride;
    else if (oneTexture || D3D.MaxTextureSize < screenWidth)
        c = D3D.MaxTextureSize;
    else
        for (c = 8; c < screenWidth; c *= 2) {}
    // e halves from c to the largest size not above the length, but never below m.
    int e = c;
    while (e > m && e > length) e /= 2;
    // A length that fits in 2e becomes one texture when 2e fits c: length 300 with c 1024 gives e
    // 256 and one size of 512.
    if (c >= 2 * e && (oneTexture || (D3D.PieceSizeOverride == 0 && length < screenWidth))) {
        sizes[0] = length > e ? 2 * e : e;
        return 1;
    }
    // Otherwise sizes are laid out greedily, and a remainder over three quarters of e takes a
    // doubled size. Length 1500 with c 1024 gives 1024 first; e then falls to 256 for the 476
    // left, and 220 > 192 turns it into 512.
    int r = length, k = 0;
    for (;;) {
        // A long graph needs more pieces than a graph may list: refuse before writing past them.
        if (k >= capacity) return -1;
        sizes[k] = e;
        r -= e;
        if (r <= 0) break;
        if (r > 3 * e / 4 && e < c) {
            sizes[k] = 2 * e;
            break;
        }
        if (e > r)
            while (e > r && e > m) e /= 2;
        k++;
    }
    // Two equal last sizes merge into one of double size when c allows it.
    if (k > 0 && sizes[k - 1] == sizes[k] && c >= 2 * sizes[k - 1]) sizes[--k] *= 2;
    return k + 1;
}

int PlanGraphPieces(int width, int height, int single, PiecePlace *out)
{
    if (!D3D.Direct3D) return -1;
    int across[PieceListLimit], down[PieceListLimit];
    int nx = G_D3D_PlanPieceSizes(width, across, PieceListLimit, single);
    int ny = G_D3D_PlanPieceSizes(height, down, PieceListLimit, single);
    if (nx < 0 || ny < 0 || nx * ny > PieceListLimit) return -2;
    // On a square-only device each cell first gets a square of its shorter side.
    int squareOnly = D3D.ChosenDevice.TriCaps.TextureCaps & TextureCapsSquareOnly;
    // Past the limit only counted, never written.
    int listed = 0;
    auto put = [&](int x, int y, int w, int h) {
        if (listed < PieceListLimit) out[listed] = {x, y, w, h};
        listed++;
    };
    for (int j = 0, y = 0; j < ny; y += down[j++])
        for (int i = 0, x = 0; i < nx; x += across[i++]) {
            int side = across[i] < down[j] ? across[i] : down[j];
            if (squareOnly)
                put(x, y, side, side);
            else
                put(x, y, across[i], down[j]);
        }
    // The rest of each oblong's squares, except those wholly past the graph's edge.
    for (int j = 0, y = 0; squareOnly && j < ny; y += down[j++])
        for (int i = 0, x = 0; i < nx; x += across[i++]) {
            int wide = across[i] > down[j], side = wide ? down[j] : across[i];
            // A 512 × 256 oblong has q 2: its second square, at x + 256, is added only if it
            // starts inside the graph.
            int q = (wide ? across[i] : down[j]) / side;
            for (int n = 1; n < q; n++) {
                int sx = wide ? x + n * side : x, sy = wide ? y : y + n * side;
                if (sx < width && sy < height) put(sx, sy, side, side);
            }
        }
    // -2 when the count passed the limit, even though only the first PieceListLimit entries were
    // written.
    return listed > PieceListLimit ? -2 : listed;
}
