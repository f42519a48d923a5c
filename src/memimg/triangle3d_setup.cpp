// The triangle set-up. Floating-point intermediates are doubles, rounded to
// float wherever a stored value is a float, so that the 32-bit build (SSE2,
// no contraction) and the native build give the same fixed-point values.
#include "memimg/triangle3d_setup.h"
#include "core/kernel_settings.h"
#include "core/routines.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"
#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

SpanTableRow SpanTable[SpanTableRows];

namespace {

constexpr double Fix18 = 262144.0;  // 14.18 fixed point
constexpr int32_t Half18 = 1 << 17;

// The order of three values, least first. A comparison with a NaN counts as
// not greater; of equal least values the earliest becomes the least.
void SortThree(float first, float second, float third, int order[3])
{
    auto set = [&](int a, int b, int c) { order[0] = a, order[1] = b, order[2] = c; };
    if (first > second) {
        if (second > third) set(2, 1, 0);
        else if (third > first) set(1, 0, 2);
        else set(1, 2, 0);
    } else {
        if (first > third) set(2, 0, 1);
        else if (third > second) set(0, 1, 2);
        else set(0, 2, 1);
    }
}

// A segment of a side: its start point and its change of x per row.
struct Segment {
    float X, Y, Slope;
};

Segment MakeSegment(float sx, float sy, float ex, float ey)
{
    return {sx, sy, (float)(((double)ex - sx) / ((double)ey - sy))};
}

// The 14.18 x of a segment on the row whose centre is at yc.
int32_t SegmentX(const Segment &s, double yc)
{
    return TruncToInt32((float)((s.X + (yc - s.Y) * s.Slope) * Fix18));
}

struct Side {
    int32_t X, Step;
    int Bends;        // a lower segment is still ahead
    int32_t SwitchY;  // 14.18 y of the middle vertex
    Segment Lower;
};

// The plane's value at the origin, truncated in 64 bits and reduced modulo
// 2^32: the plane extended to (0, 0) leaves the int32 range for small
// triangles far from that corner, while every value inside them still fits,
// and the span arithmetic wraps. Beyond ±2^63, infinities and NaN: INT_MIN.
// Inside the int32 range the 32-bit conversion gives the same value more cheaply.
int32_t WrapTruncDouble(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0) return TruncToInt32(v);
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT32_MIN;
    return (int32_t)(uint32_t)(uint64_t)(int64_t)v;
}

// The value of each interpolant at a vertex, unscaled: the first four, or all.
void VertexValues(const ScreenVertex &p, int planes, double out[TriInterpolants])
{
    out[TriQ] = p.rhw;
    out[TriUQ] = (double)p.u * p.rhw;
    out[TriVQ] = (double)p.v * p.rhw;
    out[TriZ] = p.z;
    if (planes <= TriR) return;
    out[TriR] = p.r;
    out[TriG] = p.g;
    out[TriB] = p.b;
    out[TriA] = p.a;
}

alignas(16) const double PlaneScales[TriInterpolants] = {67108864.0, 67108864.0, 67108864.0, 16777216.0,
                                                         16384.0,    16384.0,    16384.0,    16384.0};

// The edges from A, rounded to float as the set-up stores them, and the
// inverse of their determinant.
struct PlaneBasis {
    float xB, yB, xC, yC, inv;
};

// One plane at a time: the rules the paired planes must match.
void MakePlanesScalar(TriangleSetup *ts, const ScreenVertex &a, const double va[], const double vb[],
                      const double vc[], const PlaneBasis &e, int planes)
{
    for (int i = 0; i < planes; i++) {
        const float d1 = (float)(vb[i] - va[i]), d2 = (float)(vc[i] - va[i]);
        const float gx = (float)(((double)d1 * e.yC - (double)d2 * e.yB) * e.inv);
        const float gy = (float)(((double)d2 * e.xB - (double)d1 * e.xC) * e.inv);
        const float v0 = (float)(va[i] - (double)gx * a.x - (double)gy * a.y);
        ts->P[i].StepX = TruncToInt32((double)gx * PlaneScales[i]);
        ts->P[i].StepY = TruncToInt32((double)gy * PlaneScales[i]);
        ts->P[i].Row = WrapTruncDouble((double)v0 * PlaneScales[i]);  // the origin until the first row is known
    }
}

#if defined(__SSE2__)
// The values of the interpolants at a vertex, two to a register, the lower
// interpolant in the low lane: as VertexValues gives them.
template <int Planes>
inline void VertexPairs(const ScreenVertex &p, __m128d out[Planes / 2])
{
    out[0] = _mm_set_pd((double)p.u * p.rhw, p.rhw);
    out[1] = _mm_set_pd(p.z, (double)p.v * p.rhw);
    if (Planes > TriR) out[2] = _mm_set_pd(p.g, p.r), out[3] = _mm_set_pd(p.a, p.b);
}

// Two planes to a register, every pair in straight-line code. Each lane
// performs the scalar planes' operations in the same order, every one
// correctly rounded (no contraction into fused multiply-adds), and the
// truncating conversion gives INT_MIN out of range as the scalar one does:
// the fixed-point values agree bit for bit, while the chains of dependent
// operations run side by side. The edges and the inverse determinant are the
// basis's in float arithmetic: a float difference or quotient of floats is
// the double one rounded to float (a double holds more than twice a float's
// digits), one rounding shorter on the path every plane waits for.
template <int Planes>
int MakePlanesPaired(TriangleSetup *ts, const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c)
{
    const float exB = b.x - a.x, eyB = b.y - a.y, exC = c.x - a.x, eyC = c.y - a.y;
    const float det = (float)((double)exB * eyC - (double)exC * eyB);
    if (!(det != 0.0f)) return 0;
    const float einv = 1.0f / det;

    auto toFloat = [](__m128d x) { return _mm_cvtps_pd(_mm_cvtpd_ps(x)); };
    const __m128d xB = _mm_set1_pd(exB), yB = _mm_set1_pd(eyB), xC = _mm_set1_pd(exC), yC = _mm_set1_pd(eyC);
    const __m128d inv = _mm_set1_pd(einv), ax = _mm_set1_pd(a.x), ay = _mm_set1_pd(a.y);
    const __m128d low = _mm_set1_pd(-2147483649.0), high = _mm_set1_pd(2147483648.0);
    __m128d va[Planes / 2], vb[Planes / 2], vc[Planes / 2];
    VertexPairs<Planes>(a, va);
    VertexPairs<Planes>(b, vb);
    VertexPairs<Planes>(c, vc);
    for (int k = 0; k < Planes / 2; k++) {
        const int i = 2 * k;
        const __m128d pa = va[k], scale = _mm_load_pd(PlaneScales + i);
        const __m128d d1 = toFloat(_mm_sub_pd(vb[k], pa));
        const __m128d d2 = toFloat(_mm_sub_pd(vc[k], pa));
        const __m128d gx = toFloat(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, yC), _mm_mul_pd(d2, yB)), inv));
        const __m128d gy = toFloat(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, xB), _mm_mul_pd(d1, xC)), inv));
        const __m128d v0 = toFloat(_mm_sub_pd(_mm_sub_pd(pa, _mm_mul_pd(gx, ax)), _mm_mul_pd(gy, ay)));
        const __m128i stepX = _mm_cvttpd_epi32(_mm_mul_pd(gx, scale));
        const __m128i stepY = _mm_cvttpd_epi32(_mm_mul_pd(gy, scale));
        const __m128d origin = _mm_mul_pd(v0, scale);
        ts->P[i].StepX = _mm_cvtsi128_si32(stepX), ts->P[i + 1].StepX = _mm_cvtsi128_si32(_mm_srli_si128(stepX, 4));
        ts->P[i].StepY = _mm_cvtsi128_si32(stepY), ts->P[i + 1].StepY = _mm_cvtsi128_si32(_mm_srli_si128(stepY, 4));
        // The origin's value wraps from the int32 range on: those lanes alone take the long way.
        if (__builtin_expect(_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(origin, low), _mm_cmplt_pd(origin, high))) == 3, 1)) {
            const __m128i row = _mm_cvttpd_epi32(origin);
            ts->P[i].Row = _mm_cvtsi128_si32(row), ts->P[i + 1].Row = _mm_cvtsi128_si32(_mm_srli_si128(row, 4));
        } else {
            ts->P[i].Row = WrapTruncDouble(_mm_cvtsd_f64(origin));
            ts->P[i + 1].Row = WrapTruncDouble(_mm_cvtsd_f64(_mm_unpackhi_pd(origin, origin)));
        }
    }
    for (int i = Planes; i < TriInterpolants; i++) ts->P[i] = Triangle3DPlane{};
    return 1;
}
#endif

// The plane gradients of the first `planes` interpolants (4 or 8), measured
// from A, the others 0: one at a time, or two to a register when paired. 0
// when the determinant is 0 or a NaN.
int MakePlanes(TriangleSetup *ts, const ScreenVertex *v, const int xOrder[3], int paired, int planes)
{
    const ScreenVertex &a = v[xOrder[0]], &b = v[xOrder[1]], &c = v[xOrder[2]];
#if defined(__SSE2__)
    if (paired) return planes > TriR ? MakePlanesPaired<TriInterpolants>(ts, a, b, c) : MakePlanesPaired<TriR>(ts, a, b, c);
#endif
    (void)paired;
    PlaneBasis e;
    e.xB = (float)((double)b.x - a.x), e.yB = (float)((double)b.y - a.y);
    e.xC = (float)((double)c.x - a.x), e.yC = (float)((double)c.y - a.y);
    const float det = (float)((double)e.xB * e.yC - (double)e.xC * e.yB);
    if (!(det != 0.0f)) return 0;
    e.inv = (float)(1.0 / det);

    double va[TriInterpolants], vb[TriInterpolants], vc[TriInterpolants];
    VertexValues(a, planes, va);
    VertexValues(b, planes, vb);
    VertexValues(c, planes, vc);
    for (int i = planes; i < TriInterpolants; i++) ts->P[i].Row = ts->P[i].StepX = ts->P[i].StepY = 0;
    MakePlanesScalar(ts, a, va, vb, vc, e, planes);
    return 1;
}

// The two sides of the triangle on its first row, from the vertices in y order.
void MakeSides(const ScreenVertex &top, const ScreenVertex &mid, const ScreenVertex &bot, double yc, Side *left,
               Side *right)
{
    Segment l, r;
    *left = *right = Side{};
    if (TruncToInt32(top.y) == TruncToInt32(mid.y)) {
        // Flat top: each side from its own top point.
        const ScreenVertex *lt = &top, *rt = &mid;
        if (top.x > mid.x) lt = &mid, rt = &top;
        l = MakeSegment(lt->x, lt->y, bot.x, bot.y);
        r = MakeSegment(rt->x, rt->y, bot.x, bot.y);
    } else if (TruncToInt32(mid.y) == TruncToInt32(bot.y)) {
        // Flat bottom: both sides from the top vertex.
        const ScreenVertex *le = &mid, *re = &bot;
        if (mid.x > bot.x) le = &bot, re = &mid;
        l = MakeSegment(top.x, top.y, le->x, le->y);
        r = MakeSegment(top.x, top.y, re->x, re->y);
    } else {
        const double s1 = ((double)mid.x - top.x) / ((double)mid.y - top.y);
        const double s2 = ((double)bot.x - top.x) / ((double)bot.y - top.y);
        Side *bending;
        if (s2 > s1) {
            // The middle vertex on the left; its lower segment starts at the vertex.
            l = MakeSegment(top.x, top.y, mid.x, mid.y);
            r = MakeSegment(top.x, top.y, bot.x, bot.y);
            bending = left;
            bending->Lower = MakeSegment(mid.x, mid.y, bot.x, bot.y);
        } else {
            // On the right (or a NaN slope): the lower segment starts one pixel right of it.
            l = MakeSegment(top.x, top.y, bot.x, bot.y);
            r = MakeSegment(top.x, top.y, mid.x, mid.y);
            bending = right;
            const float lx = mid.x + 1.0f;
            bending->Lower = MakeSegment(lx, mid.y, bot.x, bot.y);
        }
        bending->Bends = 1;
        bending->SwitchY = TruncToInt32(mid.y * 262144.0f);
    }
    left->X = SegmentX(l, yc);
    left->Step = TruncToInt32(l.Slope * 262144.0f);
    right->X = SegmentX(r, yc);
    right->Step = TruncToInt32(r.Slope * 262144.0f);
}

// Fills SpanTable from the first row on; returns the number of rows.
int WalkEdges(const ScreenVertex &top, const ScreenVertex &mid, const ScreenVertex &bot, const IntRect &clip,
              int32_t firstRow)
{
    // Rows from 8191 on are never drawn: clip bottoms from 8192 on would wrap in 14.18.
    const int32_t clipBottom = clip.bottom < SpanTableRows - 1 ? clip.bottom : SpanTableRows - 1;
    int32_t end = TruncToInt32(bot.y * 262144.0f);
    if (clipBottom * 262144 < end) end = clipBottom * 262144;
    if (firstRow >= SpanTableRows - 1) return 0;

    Side left, right;
    MakeSides(top, mid, bot, firstRow + 0.5, &left, &right);
    int32_t centre = firstRow * 262144 + Half18;
    int rows = 0;
    // At most one side bends, once.
    Side *bending = left.Bends ? &left : right.Bends ? &right : nullptr;
    while (centre < end && rows < SpanTableRows) {
        if (bending && bending->SwitchY <= centre) {
            bending->X = SegmentX(bending->Lower, centre / Fix18);
            bending->Step = TruncToInt32(bending->Lower.Slope * 262144.0f);
            bending = nullptr;
        }
        // The columns from firstX to lastX, cut to the clip (both lie
        // within ±8192, so nothing overflows).
        int32_t firstX = WrapAdd(left.X, Half18) / 262144;
        const int32_t lastX = WrapAdd(right.X, -Half18) / 262144;
        if (firstX < clip.left) firstX = clip.left;
        const int32_t endX = lastX < clip.right ? lastX + 1 : clip.right;
        const int32_t count = endX > firstX ? endX - firstX : 0;
        SpanTable[rows].FirstX = (int16_t)firstX;
        SpanTable[rows].Count = (int16_t)count;
        rows++;
        left.X = WrapAdd(left.X, left.Step);
        right.X = WrapAdd(right.X, right.Step);
        centre += 262144;
    }
    return rows;
}

}  // namespace

int SetupTriangle3D(TriangleSetup *ts, const ScreenVertex *v, const IntRect &clip, const MEMIMG *dest,
                    const MEMIMG *zBuffer, const MEMIMG *texture, const MEMIMG *blendGraph, int param, uint32_t bright,
                    int planes)
{
    int xo[3], yo[3], zo[3];
    SortThree(v[0].x, v[1].x, v[2].x, xo);
    SortThree(v[0].y, v[1].y, v[2].y, yo);
    SortThree(v[0].z, v[1].z, v[2].z, zo);
    const double minX = v[xo[0]].x, maxX = v[xo[2]].x, minY = v[yo[0]].y, maxY = v[yo[2]].y;
    const double minZ = v[zo[0]].z, maxZ = v[zo[2]].z;
    const double least = 1.1f;

    if (clip.left > maxX) return 0;
    if (!(minX < clip.right)) return 0;
    if (clip.top > maxY) return 0;
    if (!(minY < clip.bottom)) return 0;
    if (!(maxZ >= 0.0)) return 0;
    if (minZ >= 1.0) return 0;
    if (!(maxY - minY >= least)) return 0;
    if (!(maxX - minX >= least)) return 0;
    // The plain path computes every plane; the others the first four alone
    // where the loop reads no more.
    planes = Kernels.Reference || planes > TriR ? TriInterpolants : TriR;
    if (!MakePlanes(ts, v, xo, !Kernels.Reference, planes)) return 0;

    const ScreenVertex &top = v[yo[0]], &mid = v[yo[1]], &bot = v[yo[2]];
    int32_t firstRow = WrapAdd(TruncToInt32(top.y * 262144.0f), Half18) / 262144;
    if (clip.top > firstRow) firstRow = clip.top;
    ts->FirstRow = firstRow;
    ts->RowCount = WalkEdges(top, mid, bot, clip, firstRow);

    for (int i = 0; i < planes; i++) {
        Triangle3DPlane &p = ts->P[i];
        p.Row = WrapAdd(WrapAdd(WrapMul(p.StepY, firstRow), p.Row), p.StepY / 2);
    }
    ts->DstRow = dest->Pixels + (intptr_t)firstRow * dest->Pitch;
    ts->DstPitch = dest->Pitch;
    ts->ZRow = zBuffer ? zBuffer->Pixels + (intptr_t)firstRow * zBuffer->Pitch : nullptr;
    ts->ZPitch = zBuffer ? zBuffer->Pitch : 0;
    ts->TexPixels = texture->Pixels;
    ts->TexPitch = texture->Pitch;
    ts->TexWidth = texture->Width;
    ts->TexHeight = texture->Height;
    ts->TexPalette = texture->Palette;
    ts->TexKey = texture->TransColor;
    ts->BlendPixels = blendGraph ? blendGraph->Pixels : nullptr;
    ts->BlendPitch = blendGraph ? blendGraph->Pitch : 0;
    ts->Param = param;
    ts->Bright = bright & 0xFFFFFF;
    ts->MulP = Mul255Table[param];
    ts->SignedP = &SignedMul255Table[param][255];
    ts->BrightRow[0] = Mul255Table[bright >> 16 & 0xFF];
    ts->BrightRow[1] = Mul255Table[bright >> 8 & 0xFF];
    ts->BrightRow[2] = Mul255Table[bright & 0xFF];
    return 1;
}
