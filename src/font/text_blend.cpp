#include "font/text_blend.h"
#include "font/soft_text_avx2.h"
#include <array>
#include <string.h>
#include <utility>

// The block loads stay inside the span loop; a block past the glyph is rare.
#define MORVA_TEXT_BLOCK inline __attribute__((always_inline))
#define MORVA_TEXT_RARE __attribute__((noinline, cold))

namespace {

// A glyph row read as the blit reads a source row: pixel i of the span is
// what the software text path writes over zero for glyph pixel I0 + i (the
// rules of soft_text.h with transparency 0), in the work image's layout.
// Types 0 to 2: type 3 glyphs are blitted from their kept pixels.
template <int T, bool C16>
struct CacheRowAccess {
    static constexpr bool Contiguous = true;
    const uint8_t *Row;
    int I0;
    int Count;  // pixels of the glyph in the span; those past it read as 0
    uint32_t Body, Edge;
    // Type 0 spans of up to WindowPixels: the span's bits from bit 63 down,
    // 0 past it.
    uint64_t Window;

    static constexpr int WindowPixels = 56;
    // Called once per row when type 0 and Count <= WindowPixels.
    MORVA_TEXT_BLOCK void FillWindow()
    {
        const int first = I0 >> 3, last = (I0 + Count - 1) >> 3;
        uint64_t w = 0;
        for (int b = first; b <= last; b++) w |= (uint64_t)Row[b] << (56 - 8 * (b - first));
        Window = (w << (I0 & 7)) & ~(~0ull >> Count);
    }

    // The alpha goes to byte 2 at 16 bits and byte 3 at 32.
    static constexpr int AlphaShift = C16 ? 16 : 24;
    static constexpr uint32_t ColourMask = C16 ? 0xFFFF : 0xFFFFFF;

    // n (at most 8) mono pixels from column c, the first in bit n − 1. The
    // next byte is read only when the pixels reach into it.
    MORVA_TEXT_BLOCK unsigned Bits(int c, int n) const
    {
        const int first = c >> 3, shift = c & 7;
        unsigned w = (unsigned)Row[first] << 8;
        if (shift + n > 8) w |= Row[first + 1];
        return (w << shift >> (16 - n)) & ((1u << n) - 1);
    }

    inline uint32_t Value(int i) const
    {
        if (i >= Count) return 0;
        const int c = I0 + i;
        if (T == 0) return Bits(c, 1) ? Body : 0;
        const uint32_t v = Row[c];
        if (T == 1) return v == 0 ? 0 : v == 1 ? Body : C16 ? Edge : Edge & 0xFFFFFF;
        return v == 0 ? 0 : (Body & ColourMask) | (v * 16 & 0xFF) << AlphaShift;
    }
    template <int Bytes>
    uint32_t Raw(int i) const
    {
        return Value(i);
    }
    uint32_t BlendValue(int) const { return 0; }
    const uint8_t *Ptr(int) const { return nullptr; }

#ifdef MORVA_BLIT_SIMD
    // A block reaching past the glyph: its pixels one by one.
    template <int N>
    MORVA_TEXT_RARE __m128i Partial(int i) const
    {
        alignas(16) uint32_t wide[4];
        alignas(16) uint16_t narrow[8];
        for (int m = 0; m < N; m++) {
            if (N == 4) wide[m] = Value(i + m);
            else narrow[m] = (uint16_t)Value(i + m);
        }
        return _mm_load_si128(N == 4 ? (const __m128i *)wide : (const __m128i *)narrow);
    }

    MORVA_TEXT_BLOCK __m128i Load4x32(int i) const
    {
        using namespace blitsimd;
        if (T == 0 && Count <= WindowPixels) {
            const __m128i lanes = _mm_setr_epi32(8, 4, 2, 1);
            const unsigned bits = (unsigned)(Window >> (60 - i)) & 15;
            return _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(Splat32(bits), lanes), lanes), Splat32(Body));
        }
        if (i + 4 > Count) return Partial<4>(i);
        const int c = I0 + i;
        if (T == 0) {
            const __m128i lanes = _mm_setr_epi32(8, 4, 2, 1);
            const __m128i set = _mm_cmpeq_epi32(_mm_and_si128(Splat32(Bits(c, 4)), lanes), lanes);
            return _mm_and_si128(set, Splat32(Body));
        }
        uint32_t four;
        memcpy(&four, Row + c, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)four), zero), zero);
        const __m128i none = _mm_cmpeq_epi32(v, zero);
        if (T == 1) {
            const __m128i body = _mm_cmpeq_epi32(v, Splat32(1));
            return _mm_andnot_si128(none, Select(body, Splat32(Body), Splat32(Edge & 0xFFFFFF)));
        }
        const __m128i value = _mm_or_si128(Splat32(Body & ColourMask),
                                           _mm_and_si128(_mm_slli_epi32(v, 4 + AlphaShift), Splat32(0xFFu << AlphaShift)));
        return _mm_andnot_si128(none, value);
    }
    // Types 0 and 1 at 16 bits.
    MORVA_TEXT_BLOCK __m128i Load8x16(int i) const
    {
        using namespace blitsimd;
        const __m128i lanes8 = _mm_setr_epi16(0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1);
        if (T == 0 && Count <= WindowPixels) {
            const unsigned bits = (unsigned)(Window >> (56 - i)) & 0xFF;
            return _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(Splat16(bits), lanes8), lanes8), Splat16(Body));
        }
        if (i + 8 > Count) return Partial<8>(i);
        const int c = I0 + i;
        if (T == 0) {
            const __m128i lanes = lanes8;
            const __m128i set = _mm_cmpeq_epi16(_mm_and_si128(Splat16(Bits(c, 8)), lanes), lanes);
            return _mm_and_si128(set, Splat16(Body));
        }
        uint64_t eight;
        memcpy(&eight, Row + c, 8);
        const __m128i zero = _mm_setzero_si128();
        const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)&eight), zero);
        const __m128i body = _mm_cmpeq_epi16(v, Splat16(1));
        return _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), Select(body, Splat16(Body), Splat16(Edge)));
    }
#endif
};

template <int Key, int T>
struct TextBlendLoop {
    static void Run(const TextBlendJob &job)
    {
        using Op = BlitOp<Key>;
        // A copy the pixel stores cannot alias, so its constants stay in registers.
        const TextBlendJob j = job;
        const SoftTextJob &g = j.Glyph;
        // The last pixels as a whole block where the target's row has room:
        // those past the glyph read as the key or alpha 0, which every
        // kernel leaves as they are.
        const int block = Op::HasBlock ? Op::PerBlock : 1;
        const int padded = (g.Columns + block - 1) / block * block;
        const int count = padded <= g.Room ? padded : g.Columns;
        for (int k = 0; k < g.Rows; k++) {
            CacheRowAccess<T, Op::C16> row = {g.Cell + (intptr_t)(g.R0 + k) * g.CellPitch, g.I0, g.Columns, g.Body,
                                              g.Edge, 0};
            if (T == 0 && g.Columns <= row.WindowPixels) row.FillWindow();
            DrawSpan<Op>(j.K, row, g.Dst + (intptr_t)k * g.DstPitch, count);
        }
    }
};

// Type 3 glyphs: the kernel itself over the glyph's kept pixels, as it
// would draw them from the work image.
template <int Key>
struct KeptEdgedLoop {
    static void Run(const TextBlendJob &job)
    {
        const SoftTextJob &g = job.Glyph;
        BlitJob b = {};
        b.K = job.K;
        b.Src = (const uint8_t *)(job.Kept + (intptr_t)g.R0 * job.KeptPitch + g.I0);
        b.SrcPitch = 4 * job.KeptPitch;
        b.Dst = g.Dst;
        b.DstPitch = g.DstPitch;
        b.Width = g.Columns;
        b.Height = g.Rows;
        job.Blit(b);
    }
};

// The lanes of a block of N pixels (4 or 8) whose bits are set, the first
// pixel in the top bit.
template <int N>
struct InkMaskTable {
    alignas(16) uint8_t Lanes[1 << N][16];
    constexpr InkMaskTable() : Lanes()
    {
        for (int bits = 0; bits < 1 << N; bits++)
            for (int b = 0; b < 16; b++) Lanes[bits][b] = bits >> (N - 1 - b / (16 / N)) & 1 ? 0xFF : 0;
    }
};
template <int N>
constexpr InkMaskTable<N> InkMasks;

// Mono glyphs (types 0 and 1) onto a kernel of a keyed plain source: every
// source pixel with ink is the body or the edge colour, so a block's result
// is the kernel's block rule on that colour (the lanes are independent, and
// what depends on the colour alone is worked out once for the draw), kept
// where the glyph has ink of that colour and the target's pixel elsewhere,
// as the key keeps it. Blocks without ink are left untouched.
template <int Key, int T>
struct MonoBlendLoop {
    static void Run(const TextBlendJob &job)
    {
        using Op = BlitOp<Key>;
        constexpr bool C16 = Op::C16;
        const TextBlendJob j = job;
        const SoftTextJob &g = j.Glyph;
        // The 32-bit average (alpha 128) of a mono body: eight pixels at a time.
        if constexpr (T == 0 && !C16 && Op::Mode == 1 && Op::Form == BlitFormAverage)
            if (AverageMonoRows32(g)) return;
        const uint32_t body = C16 ? g.Body & 0xFFFF : g.Body, edge = C16 ? g.Edge & 0xFFFF : g.Edge & 0xFFFFFF;
        int count = g.Columns;
#ifdef MORVA_BLIT_SIMD
        using namespace blitsimd;
        constexpr int N = Op::PerBlock;
        // The last pixels as a whole block where the target's row has room:
        // the pixels past the glyph have no ink and are stored as they were.
        const int padded = (g.Columns + N - 1) / N * N;
        if (padded <= g.Room) count = padded;
        const __m128i bodies = C16 ? Splat16(body) : Splat32(body), edges = C16 ? Splat16(edge) : Splat32(edge);
        const __m128i zero = _mm_setzero_si128();
#endif
        for (int k = 0; k < g.Rows; k++) {
            CacheRowAccess<T, C16> row = {g.Cell + (intptr_t)(g.R0 + k) * g.CellPitch, g.I0, g.Columns, g.Body, g.Edge,
                                          0};
            uint8_t *d = g.Dst + (intptr_t)k * g.DstPitch;
            int x = 0;
#ifdef MORVA_BLIT_SIMD
            // The block at p from its lanes of body and edge ink.
            auto blend = [&](__m128i *p, __m128i isBody, __m128i isEdge) {
                const __m128i old = _mm_loadu_si128(p);
                __m128i out = Select(isBody, Op::template ComputeBlock<false>(j.K, bodies, zero, old), old);
                if (T == 1) out = Select(isEdge, Op::template ComputeBlock<false>(j.K, edges, zero, old), out);
                _mm_storeu_si128(p, out);
            };
            auto inked = [](unsigned bits) { return _mm_load_si128((const __m128i *)InkMasks<N>.Lanes[bits]); };
            if (T == 0 && g.Columns <= row.WindowPixels) {
                // The row's bits shift out of the window a block at a time.
                row.FillWindow();
                for (uint64_t w = row.Window; x + N <= count; x += N, w <<= N) {
                    if (!w) {
                        x = count;
                        break;
                    }
                    const unsigned bits = (unsigned)(w >> (64 - N));
                    if (bits) blend((__m128i *)(d + (intptr_t)x * Op::DstBytes), inked(bits), zero);
                }
            } else if (T == 0) {
                for (; x + N <= count; x += N) {
                    const int n = g.Columns - x < N ? g.Columns - x : N;
                    const unsigned bits = n > 0 ? row.Bits(g.I0 + x, n) << (N - n) : 0;
                    if (bits) blend((__m128i *)(d + (intptr_t)x * Op::DstBytes), inked(bits), zero);
                }
            } else {
                for (; x + N <= count; x += N) {
                    const __m128i s = C16 ? row.Load8x16(x) : row.Load4x32(x);
                    const __m128i isBody = C16 ? _mm_cmpeq_epi16(s, bodies) : _mm_cmpeq_epi32(s, bodies);
                    const __m128i isEdge = C16 ? _mm_cmpeq_epi16(s, edges) : _mm_cmpeq_epi32(s, edges);
                    if (_mm_movemask_epi8(_mm_or_si128(isBody, isEdge)))
                        blend((__m128i *)(d + (intptr_t)x * Op::DstBytes), isBody, isEdge);
                }
            }
#endif
            for (; x < count; x++) {
                const uint32_t v = row.Value(x);
                if (!v) continue;
                uint8_t *p = d + (intptr_t)x * Op::DstBytes;
                const uint32_t out = Op::Pixel(j.K, v, 0, LoadPixel<Op::DstBytes>(p));
                memcpy(p, &out, Op::DstBytes);
            }
        }
    }
};

// Index = ((((kind × 2 + alpha source) × 5 + mode) × 3 + form) × 2 + MMX) × 4 + type: the
// unscaled kernels with transparency, no blend image and the white bright.
constexpr int EntryCount = 2 * 2 * 5 * 3 * 2 * 4;

constexpr int BlitKeyOf(int i)
{
    const int rest = i / 4;
    return EncodeBlitKey({BlitUnscaled, rest / 60, rest / 30 % 2 ? BlitSourceAlpha : BlitSourcePlain, rest / 6 % 5, 0, 0, 1,
                          rest / 2 % 3, rest % 2});
}

template <int I>
constexpr TextBlendKernel Entry()
{
    constexpr int Key = BlitKeyOf(I), T = I % 4;
    constexpr BlitKernelKey K = DecodeBlitKey(Key);
    // The 16-bit forms that take pixels in pairs pair them from the left of
    // the work image's box, across glyphs: those draws keep the work image.
    if constexpr (!IsBlitKernel(K) || (T >= 2) != (K.Source == BlitSourceAlpha)) return nullptr;
    else if constexpr (BlitOp<Key>::Pairs) return nullptr;
    else if constexpr (T < 2) return &MonoBlendLoop<Key, T>::Run;
    else if constexpr (T == 3) return &KeptEdgedLoop<Key>::Run;
    else return &TextBlendLoop<Key, T>::Run;
}

template <int... Is>
constexpr std::array<TextBlendKernel, sizeof...(Is)> MakeTable(std::integer_sequence<int, Is...>)
{
    return {Entry<Is>()...};
}

}  // namespace

TextBlendKernel ChooseTextBlendKernel(int blitKey, int type)
{
    static constexpr auto Table = MakeTable(std::make_integer_sequence<int, EntryCount>());
    if (blitKey < 0 || type < 0 || type > 3) return nullptr;
    const BlitKernelKey k = DecodeBlitKey(blitKey);
    if (k.Family != BlitUnscaled || k.Blend || k.Bright || !k.Trans || k.Source == BlitSourcePalette) return nullptr;
    const int alpha = k.Source == BlitSourceAlpha ? 1 : 0;
    return Table[(((((k.Kind * 2 + alpha) * 5 + k.Mode) * 3 + k.Form) * 2 + k.Mmx) * 4) + type];
}
