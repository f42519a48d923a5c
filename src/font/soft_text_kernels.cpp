#include "font/soft_text_kernels.h"
#include "font/font_state.h"
#include "font/soft_text_avx2.h"
#include "memimg/blit_simd.h"
#include <array>
#include <type_traits>
#include <string.h>
#include <utility>

namespace {

// t = (b × 4096) / (16b + (15 - b)e), 256 without edge, for b = 1..14.
struct MixTable {
    uint16_t T[16][16];
    constexpr MixTable() : T()
    {
        for (int b = 1; b < 15; b++)
            for (int e = 0; e < 16; e++) T[b][e] = (uint16_t)(e == 0 ? 256 : b * 4096 / (16 * b + (15 - b) * e));
    }
};
constexpr MixTable Mix;

inline void Store16(uint8_t *p, uint32_t v)
{
    uint16_t w = (uint16_t)v;
    memcpy(p, &w, 2);
}
inline void Store32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }

// The colour channels of a pixel value: 5, 6 and 5 bits at depth 16, 8 bits at 32.
struct Channels {
    int R, G, B;
};
template <int D>
Channels Split(uint32_t v)
{
    if (D == 1) return {(int)(v >> 11 & 31), (int)(v >> 5 & 63), (int)(v & 31)};
    return {(int)(v >> 16 & 255), (int)(v >> 8 & 255), (int)(v & 255)};
}

template <int D, int T>
struct PixelRule {
    static constexpr int Bytes = D == 0 ? 1 : D == 2 || T >= 2 ? 4 : 2;
    uint32_t Body, Edge;
    Channels C, E;
    explicit PixelRule(const SoftTextJob &j) : Body(j.Body), Edge(j.Edge), C(Split<D>(j.Body)), E(Split<D>(j.Edge)) {}

    static void Write(uint8_t *p, uint32_t v)
    {
        if (Bytes == 1) *p = (uint8_t)v;
        else if (Bytes == 2) Store16(p, v);
        else Store32(p, v);
    }

    // Writes the body where set is nonzero, else keeps the pixel (trans) or clears it.
    inline void Choose(uint8_t *p, unsigned set, int trans) const
    {
        if (Bytes == 1) *p = set ? (uint8_t)Body : trans ? *p : 0;
        else if (Bytes == 2) {
            uint16_t v;
            memcpy(&v, p, 2);
            v = set ? (uint16_t)Body : trans ? v : 0;
            memcpy(p, &v, 2);
        } else {
            uint32_t v;
            memcpy(&v, p, 4);
            v = set ? Body : trans ? v : 0;
            memcpy(p, &v, 4);
        }
    }

    // N (4 or 8) pixels from the low N bits of a mono row, most significant first.
    template <int N>
    inline void Several(uint8_t *p, unsigned bits, int trans) const
    {
        if (!bits) {
            if (!trans) memset(p, 0, N * Bytes);
            return;
        }
#if defined(MORVA_BLIT_SIMD)
        if (Bytes == 2) {
            const __m128i lanes = N == 8 ? _mm_setr_epi16(0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1) : _mm_setr_epi16(8, 4, 2, 1, 0, 0, 0, 0);
            const __m128i set = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((short)bits), lanes), lanes);
            const __m128i old = !trans ? _mm_setzero_si128()
                                : N == 8 ? _mm_loadu_si128((const __m128i *)p)
                                         : _mm_loadl_epi64((const __m128i *)p);
            const __m128i v = blitsimd::Select(set, blitsimd::Splat16(Body), old);
            if (N == 8) _mm_storeu_si128((__m128i *)p, v);
            else _mm_storel_epi64((__m128i *)p, v);
            return;
        }
        if (Bytes == 4) {
            const __m128i all = _mm_set1_epi32((int)bits);
            for (int g = 0; g < N / 4; g++) {
                // Bits 7..4 of a byte for its first four pixels, 3..0 for the last (or only) four.
                const __m128i lanes = g == 0 && N == 8 ? _mm_setr_epi32(0x80, 0x40, 0x20, 0x10) : _mm_setr_epi32(8, 4, 2, 1);
                __m128i *q = (__m128i *)(p + 16 * g);
                const __m128i set = _mm_cmpeq_epi32(_mm_and_si128(all, lanes), lanes);
                const __m128i old = trans ? _mm_loadu_si128(q) : _mm_setzero_si128();
                _mm_storeu_si128(q, blitsimd::Select(set, blitsimd::Splat32(Body), old));
            }
            return;
        }
#endif
        for (int m = 0; m < N; m++) Choose(p + m * Bytes, bits >> (N - 1 - m) & 1, trans);
    }

    // Eight type 2 pixels from eight cache bytes (levels 0 to 15): the colour
    // with alpha 16 × level, kept (or cleared) where the level is 0.
    inline void Levels8(uint8_t *p, uint64_t levels, int trans) const
    {
        if (!levels) {
            if (!trans) memset(p, 0, 32);
            return;
        }
#if defined(MORVA_BLIT_SIMD)
        // The alpha byte is byte 2 at depth 16 and byte 3 at depth 32.
        const int shift = D == 1 ? 16 : 24;
        const __m128i colour = blitsimd::Splat32(D == 1 ? Body & 0xFFFF : Body & 0xFFFFFF);
        const __m128i alphaMask = blitsimd::Splat32(0xFFu << shift), zero = _mm_setzero_si128();
        const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)&levels), zero);
        for (int g = 0; g < 2; g++) {
            const __m128i v = g ? _mm_unpackhi_epi16(words, zero) : _mm_unpacklo_epi16(words, zero);
            const __m128i value = _mm_or_si128(colour, _mm_and_si128(_mm_slli_epi32(v, 4 + shift), alphaMask));
            const __m128i none = _mm_cmpeq_epi32(v, zero);
            __m128i *q = (__m128i *)(p + 16 * g);
            _mm_storeu_si128(q, blitsimd::Select(none, trans ? _mm_loadu_si128(q) : zero, value));
        }
#else
        for (int m = 0; m < 8; m++)
            if (!Put(p + 4 * m, (uint32_t)(levels >> 8 * m & 0xFF)) && !trans) memset(p + 4 * m, 0, 4);
#endif
    }

    // Writes the pixel of cache value v; false where it keeps its value.
    inline bool Put(uint8_t *p, uint32_t v) const
    {
        if (T == 0) {
            if (!v) return false;
            Write(p, Body);
        } else if (T == 1) {
            if (!v) return false;
            Write(p, v == 1 ? Body : D == 2 ? Edge & 0xFFFFFF : Edge);
        } else if (T == 2) {
            if (!v) return false;
            const uint32_t a = v * 16 & 0xFF;
            Store32(p, D == 1 ? (Body & 0xFFFF) | a << 16 : (Body & 0xFFFFFF) | a << 24);
        } else {
            const int b = (int)(v & 15), e = (int)(v >> 4 & 15);
            if (b == 15) {
                Store32(p, D == 1 ? (Body & 0xFFFF) | 0xFF0000 : (Body & 0xFFFFFF) | 0xFF000000);
            } else if (b > 0) {
                const int a = 16 * b + (15 - b) * e, t = Mix.T[b][e];
                const int r = E.R + ((C.R - E.R) * t >> 8), g = E.G + ((C.G - E.G) * t >> 8),
                          bl = E.B + ((C.B - E.B) * t >> 8);
                if (D == 1) {
                    // Colour and alpha; byte 3 keeps its value.
                    Store16(p, (uint32_t)(r << 11 | g << 5 | bl));
                    p[2] = (uint8_t)a;
                } else {
                    Store32(p, (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)bl);
                }
            } else if (e > 0) {
                const uint32_t a = (uint32_t)e * 16;
                Store32(p, D == 1 ? (Edge & 0xFFFF) | a << 16 : (Edge & 0xFFFFFF) | a << 24);
            } else {
                return false;
            }
        }
        return true;
    }
};

// The type 3 table for the rule's colours, made again when they, the depth
// or the transparency changed: each value's pixel from Put itself, written
// over all-zero and all-one bytes, so the bytes Put keeps show.
template <int D>
const EdgedPixelTable &EdgedPixelsFor(const PixelRule<D, 3> &rule, int trans)
{
    EdgedPixelTable &t = Fonts.EdgedPixels;
    if (t.Ready && t.Body == rule.Body && t.Edge == rule.Edge && t.DepthIndex == D && t.Trans == trans) return t;
    for (int v = 0; v < 256; v++) {
        uint32_t zeros = 0, ones = ~0u;
        if (!rule.Put((uint8_t *)&zeros, (uint32_t)v)) {
            t.Keep[v] = trans ? ~0u : 0;
            t.Value[v] = 0;
            continue;
        }
        rule.Put((uint8_t *)&ones, (uint32_t)v);
        t.Keep[v] = zeros ^ ones;
        t.Value[v] = zeros;
    }
    t.Body = rule.Body;
    t.Edge = rule.Edge;
    t.DepthIndex = D;
    t.Trans = trans;
    t.Ready = 1;
    t.Generation++;
    return t;
}

inline uint64_t Load8(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

template <int T>
inline uint32_t CacheValue(const uint8_t *row, int i)
{
    if (T == 0) return row[i >> 3] >> (7 - (i & 7)) & 1;
    return row[i];
}

template <int D, int T, int V, int Trans>
struct SoftTextLoop {
    static void Run(const SoftTextJob &job)
    {
        if (D == 2 && T == 0 && !V && DrawMonoRows32(job, Trans)) return;
        // For the anti-aliased loops a copy the pixel stores cannot alias, so
        // its fields stay in registers (the mono loops do better without).
        std::conditional_t<(T >= 2), const SoftTextJob, const SoftTextJob &> j = job;
        const PixelRule<D, T> rule(j);
        const EdgedPixelTable *edged = nullptr;
        if constexpr (T == 3 && D > 0 && !V) edged = &EdgedPixelsFor(rule, Trans);
        const int bytes = PixelRule<D, T>::Bytes, columns = j.Columns, rows = j.Rows;
        for (int k = 0; k < rows; k++) {
            uint8_t *d = j.Dst + (intptr_t)k * j.DstPitch;
            if (!V && T == 0) {
                // Mono rows a byte (8 pixels) at a time once the source is on
                // a byte; each pixel chosen without a branch.
                const uint8_t *row = j.Cell + (intptr_t)(j.R0 + k) * j.CellPitch;
                int c = 0, i = j.I0;
                for (; c < columns && (i & 7); c++, i++, d += bytes)
                    if (!rule.Put(d, CacheValue<T>(row, i)) && !Trans) memset(d, 0, bytes);
                for (; c + 8 <= columns; c += 8, i += 8, d += 8 * bytes) rule.template Several<8>(d, row[i >> 3], Trans);
                unsigned bits = c < columns ? row[i >> 3] : 0;
                if (Trans && c < columns && c + 8 <= j.Room) {
                    // The last pixels as a whole byte: those past the glyph
                    // are written with their own values, inside the row.
                    rule.template Several<8>(d, bits & 0xFF00u >> (columns - c), 1);
                    continue;
                }
                if (c + 4 <= columns) {
                    rule.template Several<4>(d, bits >> 4, Trans);
                    c += 4, bits <<= 4, d += 4 * bytes;
                }
                for (; c < columns; c++, bits <<= 1, d += bytes) rule.Choose(d, bits & 0x80, Trans);
            } else if (!V) {
                const uint8_t *row = j.Cell + (intptr_t)(j.R0 + k) * j.CellPitch;
                int c = 0, i = j.I0;
                if constexpr (T == 2) {
                    for (; c + 8 <= columns; c += 8, i += 8, d += 8 * bytes) rule.Levels8(d, Load8(row + i), Trans);
                    if (Trans && c > 0 && c < columns && c + 8 <= j.Room) {
                        // The last pixels as eight, from the row's last eight
                        // bytes: those past the glyph read as level 0 and keep
                        // their values, inside the target's row.
                        rule.Levels8(d, Load8(row + i + (columns - c) - 8) >> 8 * (8 - (columns - c)), 1);
                        continue;
                    }
                } else if constexpr (T == 3 && D > 0) {
                    // Every pixel through the table, without a branch; runs
                    // without ink keep their pixels.
                    auto put = [edged](uint8_t *p, uint8_t v) {
                        uint32_t pixel;
                        memcpy(&pixel, p, 4);
                        pixel = (pixel & edged->Keep[v]) | edged->Value[v];
                        memcpy(p, &pixel, 4);
                    };
                    for (; c + 8 <= columns; c += 8, i += 8, d += 8 * bytes) {
                        if (Trans && !Load8(row + i)) continue;
                        for (int m = 0; m < 8; m++) put(d + 4 * m, row[i + m]);
                    }
                    for (; c < columns; c++, i++, d += bytes) put(d, row[i]);
                }
                for (; c < columns; c++, i++, d += bytes)
                    if (!rule.Put(d, CacheValue<T>(row, i)) && !Trans) memset(d, 0, bytes);
            } else {
                // Target columns walk up the glyph's rows.
                const int i = j.I0 + k;
                for (int c = 0; c < columns; c++, d += bytes) {
                    const uint8_t *row = j.Cell + (intptr_t)(j.R0 - c) * j.CellPitch;
                    if (!rule.Put(d, CacheValue<T>(row, i)) && !Trans) memset(d, 0, bytes);
                }
            }
        }
    }
};

// Key = ((depth × 4 + type) × 2 + vertical) × 2 + trans.
constexpr int KeyCount = 3 * 4 * 2 * 2;

template <int Key>
constexpr SoftTextKernel Entry()
{
    constexpr int D = Key / 16, T = Key / 4 % 4, V = Key / 2 % 2, Trans = Key % 2;
    if constexpr (D == 0 && T >= 2) return nullptr;  // 8-bit screens have no anti-aliased text
    else return &SoftTextLoop<D, T, V, Trans>::Run;
}

template <int... Keys>
constexpr std::array<SoftTextKernel, sizeof...(Keys)> MakeTable(std::integer_sequence<int, Keys...>)
{
    return {Entry<Keys>()...};
}

}  // namespace

const uint32_t *EdgedPixelValues(int depthIndex, uint32_t body, uint32_t edge)
{
    // Value does not depend on the transparency: the table of either serves.
    const int trans = Fonts.EdgedPixels.Ready ? Fonts.EdgedPixels.Trans : 1;
    SoftTextJob j = {};
    j.Body = body;
    j.Edge = edge;
    if (depthIndex == 1) return EdgedPixelsFor(PixelRule<1, 3>(j), trans).Value;
    return EdgedPixelsFor(PixelRule<2, 3>(j), trans).Value;
}

SoftTextKernel ChooseSoftTextKernel(int depthIndex, int type, int vertical, int trans)
{
    static constexpr auto Table = MakeTable(std::make_integer_sequence<int, KeyCount>());
    if (depthIndex < 0 || depthIndex > 2 || type < 0 || type > 3) return nullptr;
    return Table[((depthIndex * 4 + type) * 2 + (vertical ? 1 : 0)) * 2 + (trans ? 1 : 0)];
}
