#include "memimg/triangle2d_setup.h"
#include "core/routines.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"

namespace {

// The three corners' numbers ordered by key (signed), lowest first: an
// exchange sort of (first, second), (first, third), (second, third) that
// swaps only on a strictly greater key, so that among equal keys the lower
// corner number comes first.
void OrderCorners(const uint32_t key[3], int o[3])
{
    o[0] = 0, o[1] = 1, o[2] = 2;
    auto exchange = [&](int a, int b) {
        if ((int32_t)key[o[a]] > (int32_t)key[o[b]]) {
            const int t = o[a];
            o[a] = o[b];
            o[b] = t;
        }
    };
    exchange(0, 1);
    exchange(0, 2);
    exchange(1, 2);
}

void MakeEdge(FlatTriangleEdge *e, uint32_t startX, uint32_t startY, uint32_t endX, uint32_t endY)
{
    e->startX = startX;
    e->startY = startY;
    e->rows = FixedWhole(endY) - FixedWhole(startY);
    e->stepX = e->rows > 0 ? (int32_t)(endX - startX) / e->rows : 0;
}

// a·b − c·d of whole-pixel or whole-texel differences, wrapping.
int32_t CrossDifference(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return (int32_t)((uint32_t)a * (uint32_t)b - (uint32_t)c * (uint32_t)d);
}

// trunc(2^18 · numerator / det) computed in double; values outside the int
// range give INT_MIN.
int32_t Gradient(int32_t numerator, int32_t det)
{
    const double g = 262144.0 * (double)numerator / (double)det;
    return TruncToInt32(g);
}

int32_t Difference(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a - (uint32_t)b);
}

// The colour with the bright applied through the bright rows, channel by
// channel; a 16-bit colour is taken as its low 16 bits.
uint32_t PrepareColour(const FlatTriangleSetup &s, int kind, uint32_t colour)
{
    if (kind == MemImgColor16) {
        colour &= 0xFFFF;
        return (uint32_t)s.brightRowRed[colour >> 11] << 11 | (uint32_t)s.brightRowGreen[(colour & 0x7E0) >> 5] << 5 |
               (uint32_t)s.brightRowBlue[colour & 0x1F];
    }
    return (colour & 0xFF000000u) | (uint32_t)s.brightRowRed[colour >> 16 & 0xFF] << 16 |
           (uint32_t)s.brightRowGreen[colour >> 8 & 0xFF] << 8 | (uint32_t)s.brightRowBlue[colour & 0xFF];
}

}  // namespace

int SetupFlatTriangle(FlatTriangleSetup *s, MEMIMG *dest, const MEMIMG *src, const TexturedTriangle2D *tri,
                      const MEMIMG *blend, int p, int colour)
{
    // Corners at pixel centres; texel coordinates without a half-texel offset.
    uint32_t X[3], Y[3], U[3], V[3];
    for (int i = 0; i < 3; i++) {
        X[i] = ((uint32_t)tri->v[i].x << 18) + (1u << 17);
        Y[i] = ((uint32_t)tri->v[i].y << 18) + (1u << 17);
        U[i] = (uint32_t)tri->v[i].u << 18;
        V[i] = (uint32_t)tri->v[i].v << 18;
    }
    int byX[3], byY[3];
    OrderCorners(X, byX);
    OrderCorners(Y, byY);

    // Gradients from the leftmost corner l to the middle m and the right r.
    const TriangleVertex2D &l = tri->v[byX[0]], &m = tri->v[byX[1]], &r = tri->v[byX[2]];
    const int32_t dx1 = Difference(m.x, l.x), dy1 = Difference(m.y, l.y), du1 = Difference(m.u, l.u),
                  dv1 = Difference(m.v, l.v);
    const int32_t dx2 = Difference(r.x, l.x), dy2 = Difference(r.y, l.y), du2 = Difference(r.u, l.u),
                  dv2 = Difference(r.v, l.v);
    const int32_t det = CrossDifference(dx2, dy1, dx1, dy2);
    if (det == 0) return -1;
    s->dUdx = Gradient(CrossDifference(du2, dy1, du1, dy2), det);
    s->dUdy = Gradient(CrossDifference(du1, dx2, du2, dx1), det);
    s->dVdx = Gradient(CrossDifference(dv2, dy1, dv1, dy2), det);
    s->dVdy = Gradient(CrossDifference(dv1, dx2, dv2, dx1), det);
    s->refX = FixedWhole(X[byX[0]]);
    s->refY = FixedWhole(Y[byX[0]]);
    s->refU = U[byX[0]];
    s->refV = V[byX[0]];

    // The edges, top to bottom.
    const int top = byY[0], mid = byY[1], bot = byY[2];
    FlatTriangleEdge *le = s->leftEdges, *re = s->rightEdges;
    le[0] = re[0] = FlatTriangleEdge{};
    if (Y[top] == Y[mid]) {
        // Flat top: one edge a side, both ending at the bottom corner.
        const bool topLeft = (int32_t)X[top] <= (int32_t)X[mid];
        const int a = topLeft ? top : mid, b = topLeft ? mid : top;
        MakeEdge(&le[1], X[a], Y[a], X[bot], Y[bot]);
        MakeEdge(&re[1], X[b], Y[b], X[bot], Y[bot]);
        s->leftIndex = s->rightIndex = 1;
    } else if (Y[bot] == Y[mid]) {
        // Flat bottom: one edge a side, both starting at the top corner.
        const bool botLeft = (int32_t)X[mid] > (int32_t)X[bot];
        const int a = botLeft ? bot : mid, b = botLeft ? mid : bot;
        MakeEdge(&le[1], X[top], Y[top], X[a], Y[a]);
        MakeEdge(&re[1], X[top], Y[top], X[b], Y[b]);
        s->leftIndex = s->rightIndex = 1;
    } else {
        // The side of the middle corner has two edges. Rows are in whole
        // pixels, which strictly increase here, so no denominator is 0.
        const double toMid = (double)Difference((int32_t)X[mid], (int32_t)X[top]) /
                             (double)(FixedWhole(Y[mid]) - FixedWhole(Y[top]));
        const double toBot = (double)Difference((int32_t)X[bot], (int32_t)X[top]) /
                             (double)(FixedWhole(Y[bot]) - FixedWhole(Y[top]));
        if (toMid < toBot) {
            MakeEdge(&le[0], X[top], Y[top], X[mid], Y[mid]);
            MakeEdge(&le[1], X[mid], Y[mid], X[bot], Y[bot]);
            MakeEdge(&re[1], X[top], Y[top], X[bot], Y[bot]);
            s->leftIndex = 0;
            s->rightIndex = 1;
        } else {
            // The lower right edge starts one unit right of the middle corner.
            MakeEdge(&le[1], X[top], Y[top], X[bot], Y[bot]);
            MakeEdge(&re[0], X[top], Y[top], X[mid], Y[mid]);
            MakeEdge(&re[1], X[mid] + 1, Y[mid], X[bot], Y[bot]);
            s->leftIndex = 1;
            s->rightIndex = 0;
        }
    }
    const FlatTriangleEdge &firstLeft = le[s->leftIndex], &firstRight = re[s->rightIndex];
    s->row = FixedWhole(firstLeft.startY);
    s->curLeftX = firstLeft.startX;
    s->curRightX = firstRight.startX;
    s->leftRowsLeft = firstLeft.rows;
    s->rightRowsLeft = firstRight.rows;

    // The clip, which the draw state keeps inside the draw screen, also kept
    // inside the destination.
    const IntRect &c = PixelDraw.DrawClipRect;
    s->clipLeft = c.left > 0 ? c.left : 0;
    s->clipTop = c.top > 0 ? c.top : 0;
    s->clipRight = c.right < dest->Width ? c.right : dest->Width;
    s->clipBottom = c.bottom < dest->Height ? c.bottom : dest->Height;

    s->source = {};
    if (src) {
        s->source.pixels = src->Pixels;
        s->source.pitch = src->Pitch;
        s->source.widthFix = (uint32_t)src->Width << 18;
        s->source.heightFix = (uint32_t)src->Height << 18;
        s->source.transColor = src->TransColor;
        s->source.palette = src->Palette;
    }
    s->destPixels = dest->Pixels;
    s->destPitch = dest->Pitch;
    s->blendPixels = blend ? blend->Pixels : nullptr;
    s->blendPitch = blend ? blend->Pitch : 0;

    const uint32_t bright = PixelDraw.Bright & 0xFFFFFF;
    s->param = p;
    s->bright = bright;
    s->parameterRow = Mul255Table[p];
    s->signedParameterRow = &SignedMul255Table[p][255];
    s->brightRowRed = Mul255Table[bright >> 16];
    s->brightRowGreen = Mul255Table[bright >> 8 & 0xFF];
    s->brightRowBlue = Mul255Table[bright & 0xFF];
    s->colour = PrepareColour(*s, dest->Kind, (uint32_t)colour);
    return 0;
}
