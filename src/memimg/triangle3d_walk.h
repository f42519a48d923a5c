// The walk of a perspective span up to its texels: the depth test and write,
// the perspective divide, the texel coordinates and their range, pixel by
// pixel (Triangle3DWalk) and for a chunk of pixels at once, four to an SSE2
// register where the build has it (WalkTriangle3DChunk). Each lane computes
// what the pixel computes alone: the same wrapping int32 steps, a double
// divide whose truncation equals the int32 division for every 32-bit operand,
// and the same wrapping products, so the two walks agree bit for bit.
#pragma once
#include "memimg/blit_simd.h"
#include "memimg/triangle3d_setup.h"
#include <string.h>

// z16 of a span value of z: bits 8 to 23, saturated at 0 below the near plane
// and at 0xFFFF from the far plane on.
inline uint32_t SaturatedDepth16(int32_t z)
{
    return z < 0 ? 0 : z >= (1 << 24) ? 0xFFFF : (uint32_t)z >> 8;
}

// A texel coordinate: (uq >> 10) × size × w' in wrapping 32 bits, shifted as
// an unsigned number; 0 to 8191.
inline uint32_t TexelCoordinate(int32_t uq, uint32_t sizeTimesW)
{
    return ((uint32_t)(uq >> 10) * sizeTimesW) >> 19;
}

// w' of a nonzero q: 2^29 / q truncated.
inline uint32_t Triangle3DW(int32_t q) { return (uint32_t)(0x20000000 / q); }

// One pixel at a time. ConstantW: q does not change along the span (rhw equal
// at the three vertices), so w' is divided out once.
template <bool ConstantW>
struct Triangle3DWalk {
    int32_t Q, UQ, VQ, Z;
    int32_t StepQ, StepU, StepV, StepZ;
    uint32_t Width, Height, UW, VW;  // texture size, and size × w'
    uint8_t *ZPos;

    // w: for ConstantW, w' of the span's q (Triangle3DW), which the caller
    // keeps from span to span while q stays the same.
    Triangle3DWalk(const TriangleSetup &ts, const int32_t s[TriInterpolants], uint8_t *zp, uint32_t w = 0)
        : StepQ(ts.P[TriQ].StepX), StepU(ts.P[TriUQ].StepX), StepV(ts.P[TriVQ].StepX), StepZ(ts.P[TriZ].StepX),
          Width((uint32_t)ts.TexWidth), Height((uint32_t)ts.TexHeight)
    {
        Start(s, zp, w);
    }
    // The walk of another span of the same triangle.
    void Start(const int32_t s[TriInterpolants], uint8_t *zp, uint32_t w = 0)
    {
        Q = s[TriQ], UQ = s[TriUQ], VQ = s[TriVQ], Z = s[TriZ];
        UW = Width * w, VW = Height * w;
        ZPos = zp;
    }
    void Divide()
    {
        const uint32_t w = Triangle3DW(Q);
        UW = Width * w, VW = Height * w;
    }
    // Whether the current pixel reaches its texel (*u, *v).
    bool Reach(int zGiven, int zWrite, uint32_t *u, uint32_t *v)
    {
        if (zGiven) {
            const uint32_t z16 = SaturatedDepth16(Z);
            uint16_t stored;
            memcpy(&stored, ZPos, 2);
            if (z16 > stored) return false;
            if (zWrite) {
                const uint16_t v16 = (uint16_t)z16;
                memcpy(ZPos, &v16, 2);
            }
        }
        if (!ConstantW) {
            if (Q == 0) return false;
            Divide();
        }
        *u = TexelCoordinate(UQ, UW);
        *v = TexelCoordinate(VQ, VW);
        return *u < Width && *v < Height;
    }
    void Next(int zGiven)
    {
        if (!ConstantW) Q = WrapAdd(Q, StepQ);
        UQ = WrapAdd(UQ, StepU);
        VQ = WrapAdd(VQ, StepV);
        if (zGiven) {
            Z = WrapAdd(Z, StepZ);
            ZPos += 2;
        }
    }
    // Past k pixels at once.
    void Skip(int k, int zGiven)
    {
        if (!ConstantW) Q = WrapAdd(Q, WrapMul(StepQ, k));
        UQ = WrapAdd(UQ, WrapMul(StepU, k));
        VQ = WrapAdd(VQ, WrapMul(StepV, k));
        if (zGiven) {
            Z = WrapAdd(Z, WrapMul(StepZ, k));
            ZPos += 2 * k;
        }
    }
};

// Whether the n pixels from the walk's place all reach consecutive texels of
// one row, from (*u, *v) on, told from the span's ends alone; for w' and v/q
// constant along the span. Pixel i reads u_i = ((uq_i >> 10) × UW) >> 19.
// While uq_i stays in 0..2^31 − 1 and uq_i × UW below 2^42 nothing wraps, and
// (uq_i >> 10) × UW × 2^10 lies in (uq_i × UW − UW × 2^10, uq_i × UW]; so
// when D_i = uq_i × UW − (u + i) × 2^29 lies in [UW × 2^10, 2^29), u_i is
// u + i. D_i is linear in i: holding at both ends, it holds throughout.
template <bool ConstantW>
inline bool Triangle3DSpanIsRow(const Triangle3DWalk<ConstantW> &walk, int n, uint32_t *u, uint32_t *v)
{
    const int64_t first = walk.UQ, last = first + (int64_t)walk.StepU * (n - 1);
    if (first < 0 || last < 0 || last > INT32_MAX) return false;
    const uint64_t uw = walk.UW, t0 = (uint64_t)first * uw, t1 = (uint64_t)last * uw;
    const uint64_t limit = (uint64_t)1 << 42;
    if (t0 >= limit || t1 >= limit) return false;
    *u = TexelCoordinate(walk.UQ, walk.UW);
    *v = TexelCoordinate(walk.VQ, walk.VW);
    if (*v >= walk.Height || *u + (uint64_t)(n - 1) >= walk.Width) return false;
    const int64_t low = (int64_t)(uw << 10), high = (int64_t)1 << 29;
    const int64_t d0 = (int64_t)t0 - ((int64_t)*u << 29), d1 = (int64_t)t1 - (((int64_t)*u + n - 1) << 29);
    return d0 >= low && d0 < high && d1 >= low && d1 < high;
}

// What a chunk's walk leaves: bit i of Reach for each pixel that reaches its
// texel (U[i], V[i]); Row when every pixel reaches and they read consecutive
// texels of one row, from (U[0], V[0]) on.
enum { Triangle3DChunk = 64 };
struct Triangle3DChunkTexels {
    uint64_t Reach;
    bool Row;
    uint32_t U[Triangle3DChunk], V[Triangle3DChunk];
};

#ifdef MORVA_BLIT_SIMD
namespace tri3dlanes {

// The low 32 bits of each lane's product, in wrapping arithmetic.
inline __m128i MulLow32(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
// The same by b's value in every lane.
inline __m128i MulLow32BySplat(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), b);
    return _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
}

// 0x20000000 / q truncated, per lane (q nonzero where the result is used).
// Both operands are exact doubles and the quotient's rounding error stays
// below the gap to the next integer, so the truncation is the int32 quotient.
inline __m128i DivideW(__m128i q)
{
    const __m128d top = _mm_set1_pd(536870912.0);
    const __m128i low = _mm_cvttpd_epi32(_mm_div_pd(top, _mm_cvtepi32_pd(q)));
    const __m128i high = _mm_cvttpd_epi32(_mm_div_pd(top, _mm_cvtepi32_pd(_mm_shuffle_epi32(q, _MM_SHUFFLE(1, 0, 3, 2)))));
    return _mm_unpacklo_epi64(low, high);
}

// ((uq >> 10) × sizeTimesW) >> 19 per lane; Splat: sizeTimesW the same in
// every lane.
template <bool Splat>
inline __m128i Coordinates(__m128i uq, __m128i sizeTimesW)
{
    const __m128i a = _mm_srai_epi32(uq, 10);
    return _mm_srli_epi32(Splat ? MulLow32BySplat(a, sizeTimesW) : MulLow32(a, sizeTimesW), 19);
}

// The depth test of four pixels at zp, and the write where it passes: the
// lanes that pass.
inline __m128i DepthTest(__m128i z, uint8_t *zp, int zWrite)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i below = _mm_cmplt_epi32(z, zero), far = _mm_cmpgt_epi32(z, _mm_set1_epi32((1 << 24) - 1));
    const __m128i z16 = blitsimd::Select(far, _mm_set1_epi32(0xFFFF), _mm_andnot_si128(below, _mm_srli_epi32(z, 8)));
    const __m128i stored = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i *)zp), zero);
    const __m128i pass = _mm_xor_si128(_mm_cmpgt_epi32(z16, stored), _mm_set1_epi32(-1));
    if (zWrite) {
        // Packed to 16 bits through the signed range and back.
        const __m128i bias = _mm_set1_epi32(0x8000);
        const __m128i kept = _mm_sub_epi32(blitsimd::Select(pass, z16, stored), bias);
        _mm_storel_epi64((__m128i *)zp, _mm_xor_si128(_mm_packs_epi32(kept, kept), _mm_set1_epi16((short)0x8000)));
    }
    return pass;
}

}  // namespace tri3dlanes
#endif

// The depth test and write of the next m pixels alone, for a span whose
// texels are known: bit i for each pixel that passes. The walk ends past them.
template <bool ConstantW>
inline uint64_t DepthTestTriangle3DChunk(Triangle3DWalk<ConstantW> &walk, int m, int zWrite)
{
    uint64_t pass = 0;
    int i = 0;
#ifdef MORVA_BLIT_SIMD
    __m128i z = _mm_add_epi32(_mm_set1_epi32(walk.Z),
                              _mm_setr_epi32(0, walk.StepZ, WrapMul(walk.StepZ, 2), WrapMul(walk.StepZ, 3)));
    const __m128i z4 = _mm_set1_epi32(WrapMul(walk.StepZ, 4));
    for (; i + 4 <= m; i += 4) {
        pass |= (uint64_t)_mm_movemask_ps(_mm_castsi128_ps(tri3dlanes::DepthTest(z, walk.ZPos + 2 * i, zWrite))) << i;
        z = _mm_add_epi32(z, z4);
    }
    walk.Skip(i, 1);
#endif
    for (; i < m; i++) {
        const uint32_t z16 = SaturatedDepth16(walk.Z);
        uint16_t stored;
        memcpy(&stored, walk.ZPos, 2);
        if (z16 <= stored) {
            pass |= (uint64_t)1 << i;
            if (zWrite) {
                const uint16_t v16 = (uint16_t)z16;
                memcpy(walk.ZPos, &v16, 2);
            }
        }
        walk.Next(1);
    }
    return pass;
}

// The next m pixels (at most Triangle3DChunk) of the walk into *out; the walk
// ends past them. Level: w' and v/q are both constant along the span (a quad
// drawn level), so v is the first pixel's throughout.
template <bool ConstantW, bool Level>
inline void WalkTriangle3DChunk(Triangle3DWalk<ConstantW> &walk, int m, int zGiven, int zWrite,
                                Triangle3DChunkTexels *out)
{
    uint64_t reach = 0;
    uint32_t rowBreaks = 0;  // nonzero once a texel leaves the first one's row or order
    int i = 0;
#ifdef MORVA_BLIT_SIMD
    using namespace tri3dlanes;
    if (m >= 4) {
        const __m128i ramp = _mm_setr_epi32(0, 1, 2, 3);
        auto lanes = [&](int32_t start, int32_t step) {
            return _mm_add_epi32(_mm_set1_epi32(start), MulLow32BySplat(ramp, _mm_set1_epi32(step)));
        };
        __m128i q = lanes(walk.Q, walk.StepQ), uq = lanes(walk.UQ, walk.StepU), vq = lanes(walk.VQ, walk.StepV);
        __m128i z = lanes(walk.Z, walk.StepZ);
        const __m128i q4 = _mm_set1_epi32(WrapMul(walk.StepQ, 4)), u4 = _mm_set1_epi32(WrapMul(walk.StepU, 4));
        const __m128i v4 = _mm_set1_epi32(WrapMul(walk.StepV, 4)), z4 = _mm_set1_epi32(WrapMul(walk.StepZ, 4));
        const __m128i width = _mm_set1_epi32((int)walk.Width), height = _mm_set1_epi32((int)walk.Height);
        __m128i uw = _mm_set1_epi32((int)walk.UW), vw = _mm_set1_epi32((int)walk.VW);
        // The texels a row would read from the first one on.
        __m128i expectU = _mm_setzero_si128(), expectV = _mm_setzero_si128(), breaks = _mm_setzero_si128();
        const __m128i firstV = Level ? _mm_shuffle_epi32(Coordinates<true>(vq, vw), 0) : _mm_setzero_si128();
        for (; i + 4 <= m; i += 4) {
            __m128i in = _mm_set1_epi32(-1), u, v;
            if (zGiven) in = DepthTest(z, walk.ZPos + 2 * i, zWrite);
            if (ConstantW) {
                u = Coordinates<true>(uq, uw);
                v = Level ? firstV : Coordinates<true>(vq, vw);
            } else {
                in = _mm_andnot_si128(_mm_cmpeq_epi32(q, _mm_setzero_si128()), in);
                const __m128i w = DivideW(q);
                u = Coordinates<false>(uq, MulLow32BySplat(w, width));
                v = Coordinates<false>(vq, MulLow32BySplat(w, height));
            }
            in = _mm_and_si128(in, _mm_and_si128(_mm_cmplt_epi32(u, width), _mm_cmplt_epi32(v, height)));
            _mm_storeu_si128((__m128i *)(out->U + i), u);
            _mm_storeu_si128((__m128i *)(out->V + i), v);
            reach |= (uint64_t)_mm_movemask_ps(_mm_castsi128_ps(in)) << i;
            if (i == 0) expectU = _mm_add_epi32(_mm_shuffle_epi32(u, 0), ramp), expectV = _mm_shuffle_epi32(v, 0);
            __m128i off = _mm_xor_si128(u, expectU);
            if (!Level) off = _mm_or_si128(off, _mm_xor_si128(v, expectV));
            breaks = _mm_or_si128(breaks, off);
            expectU = _mm_add_epi32(expectU, _mm_set1_epi32(4));
            uq = _mm_add_epi32(uq, u4);
            if (!Level) vq = _mm_add_epi32(vq, v4);
            if (!ConstantW) q = _mm_add_epi32(q, q4);
            if (zGiven) z = _mm_add_epi32(z, z4);
        }
        rowBreaks = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi32(breaks, _mm_setzero_si128())) ^ 0xFFFF;
        walk.Skip(i, zGiven);
    }
#endif
    for (; i < m; i++) {
        uint32_t u = 0, v = 0;
        if (walk.Reach(zGiven, zWrite, &u, &v)) {
            reach |= (uint64_t)1 << i;
            rowBreaks |= i ? (u - out->U[0] - (uint32_t)i) | (v - out->V[0]) : 0;
        }
        out->U[i] = u, out->V[i] = v;
        walk.Next(zGiven);
    }
    out->Reach = reach;
    out->Row = reach == (m == 64 ? ~(uint64_t)0 : ((uint64_t)1 << m) - 1) && rowBreaks == 0;
}
