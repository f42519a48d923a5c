// LZ decoding of compressed archive members. The decoder trusts nothing of the
// stream: every token is checked against what remains of the input and of the
// output before it is carried out.
//
// Most of a member is decoded by a fast loop that runs while both ends are far
// away: there every token's bytes are surely in the input, escapes are found
// a window at a time, literals are moved in 16-byte blocks and matches in
// 32- or 64-byte steps that may run past their end (the next token writes
// over that). The last bytes of the input and of the output, and any token
// that fails a check, are left to a careful loop that copies exactly.
#include "file/lz_decode.h"
#include <stddef.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t Load32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

inline void Copy16(uint8_t *d, const uint8_t *s) { memcpy(d, s, 16); }

// 16 bytes held in a register where there is one, so that a block stored many
// times is not taken apart into single bytes.
#if defined(__SSE2__)
typedef __m128i Block16;
inline Block16 LoadBlock(const uint8_t *p) { return _mm_loadu_si128((const __m128i *)p); }
inline void StoreBlock(uint8_t *p, Block16 v) { _mm_storeu_si128((__m128i *)p, v); }
inline Block16 RepeatWord(uint32_t w) { return _mm_set1_epi32((int)w); }
#else
struct Block16 {
    uint64_t Half[2];
};
inline Block16 LoadBlock(const uint8_t *p)
{
    Block16 v;
    memcpy(v.Half, p, 16);
    return v;
}
inline void StoreBlock(uint8_t *p, Block16 v) { memcpy(p, v.Half, 16); }
inline Block16 RepeatWord(uint32_t w)
{
    const uint64_t half = w | (uint64_t)w << 32;
    Block16 v = {{half, half}};
    return v;
}
#endif

// For a period d under 16: Index[d][k] is k % d, where byte k of the run comes
// from, and Stride[d] the largest multiple of d up to 16.
struct PeriodTable {
    uint8_t Index[16][16];
    uint8_t Stride[16];
    constexpr PeriodTable() : Index(), Stride()
    {
        for (int d = 1; d < 16; d++) {
            for (int k = 0; k < 16; k++) Index[d][k] = (uint8_t)(k % d);
            Stride[d] = (uint8_t)(16 - 16 % d);
        }
    }
};
constexpr PeriodTable Periods;

// Copies a match exactly, as if byte by byte: while the match is longer than
// its distance, copy one whole period and double it, so that every copy reads
// bytes that are already final and no two ranges overlap.
inline void CopyMatchExact(uint8_t *out, uint32_t distance, uint32_t length)
{
    while (length > distance) {
        memcpy(out, out - distance, distance);
        out += distance;
        length -= distance;
        distance *= 2;
    }
    memcpy(out, out - distance, length);
}

// The same result, for a match with at least length + 64 bytes of room behind
// it; up to 63 bytes past the match are written and later overwritten.
// From 16 bytes back, each 16-byte step reads only bytes that earlier steps
// have finished. Most matches are shorter than 64 bytes: all of those take
// the same path of four steps, so that whether a match ends after one block
// or after three is no branch to guess; longer ones go on 32 bytes a turn.
// A closer match repeats a period of under 16 bytes: its first 16 bytes are
// laid out once, and since the output repeats at any multiple of the period,
// that block is stored again every largest multiple up to 16 (64 bytes a turn
// for the periods 1, 2 and 4 of flat runs and pixels, whose block is one word
// repeated, and whose matches are long). Written into the fast loop of each
// window width: a call per match would cost more than the copy.
inline __attribute__((always_inline)) void CopyMatchFast(uint8_t *out, uint32_t distance, uint32_t length)
{
    uint8_t *const end = out + length;
    if (distance >= 16) {
        const uint8_t *src = out - distance;
        Copy16(out, src);
        Copy16(out + 16, src + 16);
        Copy16(out + 32, src + 32);
        Copy16(out + 48, src + 48);
        if (length <= 64) return;
        out += 64;
        src += 64;
        do {
            Copy16(out, src);
            Copy16(out + 16, src + 16);
            out += 32;
            src += 32;
        } while (out < end);
        return;
    }
    const uint8_t *period = out - distance;
    const uint8_t *index = Periods.Index[distance];
    if ((0x16 >> distance) & 1) {
        const uint32_t word = period[index[0]] | (uint32_t)period[index[1]] << 8 | (uint32_t)period[index[2]] << 16 |
                              (uint32_t)period[index[3]] << 24;
        const Block16 block = RepeatWord(word);
        do {
            StoreBlock(out, block);
            StoreBlock(out + 16, block);
            StoreBlock(out + 32, block);
            StoreBlock(out + 48, block);
            out += 64;
        } while (out < end);
        return;
    }
    uint8_t bytes[16];
    for (int k = 0; k < 16; k++) bytes[k] = period[index[k]];
    const Block16 block = LoadBlock(bytes);
    const uint32_t stride = Periods.Stride[distance];
    do {
        StoreBlock(out, block);
        out += stride;
    } while (out < end);
}

// The escape bytes of the input, found a window at a time: bit k of a mask is
// set when byte k of its window is the escape byte. A window is as wide as a
// register (32 bytes in a 32-bit build, 64 in a 64-bit one), and since windows
// are fixed steps of the input, the next mask does not wait for the tokens
// before it.
template <class Mask> struct EscapeWindow {
    static const size_t Width = 8 * sizeof(Mask);
    // Bytes of input and of output that the fast loop keeps between itself and
    // the ends: a token may read the rest of its window and the next (literals
    // are copied a window at a time, the distance is read with a 4-byte load),
    // and a match writes up to 63 bytes past its end.
    static const size_t FastRoom = 2 * Width + 16;
    static_assert(FastRoom >= 64, "a match's last step needs 63 bytes of room behind it");

    static unsigned CountTrailingZeros(Mask v)
    {
        return sizeof v > 4 ? (unsigned)__builtin_ctzll(v) : (unsigned)__builtin_ctz((unsigned)v);
    }

    static void Copy(uint8_t *d, const uint8_t *s)
    {
        for (size_t i = 0; i < Width; i += 16) Copy16(d + i, s + i);
    }

#if defined(__SSE2__)
    __m128i Escape;
    explicit EscapeWindow(uint8_t e) : Escape(_mm_set1_epi8((char)e)) {}
    Mask Scan(const uint8_t *p) const
    {
        Mask m = 0;
        for (size_t i = 0; i < Width; i += 16) {
            __m128i v = _mm_loadu_si128((const __m128i *)(p + i));
            m |= (Mask)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, Escape)) << i;
        }
        return m;
    }
#else
    uint8_t Escape;
    explicit EscapeWindow(uint8_t e) : Escape(e) {}
    Mask Scan(const uint8_t *p) const
    {
        Mask m = 0;
        for (size_t i = 0; i < Width; i++) m |= (Mask)(p[i] == Escape) << i;
        return m;
    }
#endif
};

// What the byte after an escape means, for one escape byte E: the length
// without its extra byte, the mask of the distance bytes, and the token's size
// (0 for E E). Looked up, a token costs the fast loop fewer instructions and
// registers than working the fields out of its code.
struct CodeInfo {
    uint32_t DistanceMask;
    uint32_t Repeat;  // all ones for a repeated distance
    uint16_t LengthMask;
    uint8_t Length;
    uint8_t LengthBytes;
    uint8_t Size;
};
// The fast loop's previous distance before any match: a repeat then reaches
// before the start.
const uint32_t NoMatchYet = 0xFFFFFFFFu;

struct CodeTable {
    CodeInfo Code[256];
    explicit CodeTable(uint8_t escape)
    {
        for (uint32_t b = 0; b < 256; b++) {
            CodeInfo &k = Code[b];
            if (b == escape) {
                k = CodeInfo();
                continue;
            }
            const uint32_t code = b - (b > escape);
            const uint32_t mode = code & 3, width = (mode + 1) & 3;
            k.LengthBytes = (uint8_t)((code >> 2) & 1);
            k.Length = (uint8_t)((code >> 3) + 4);
            k.LengthMask = k.LengthBytes ? 0xFF << 5 : 0;
            k.DistanceMask = (uint32_t)((1ull << (8 * width)) - 1);
            k.Repeat = mode == 3 ? 0xFFFFFFFFu : 0;
            k.Size = (uint8_t)(2 + k.LengthBytes + width);
        }
    }
};

struct LzCursor {
    const uint8_t *In;
    uint8_t *Out;
    uint32_t Last;  // the previous match's distance; 0 before any match
};

// Keeps a pointer in a register of its own: without this the compiler rebuilds
// the pointers of the fast loop from sums of the others, which needs more
// registers than there are and spills the loop's state to the stack.
template <class T> inline void KeepInRegister(T *&p)
{
#if defined(__GNUC__)
    __asm__("" : "+r"(p));
#else
    (void)p;
#endif
}

// Decodes tokens while at least FastRoom bytes of input and of output remain
// before each one, and stops at the first token that needs a closer look: a
// match that reaches before the start or near the end of the output, or a
// repeated distance before any match. The careful loop goes on from there, so
// that every fault is found by the same checks wherever it lies.
//
// The tokens are taken from the window's escape bits in turn, not searched for
// from where the previous token ended: so finding a token does not wait for
// the bytes of the one before. An escape bit that lies inside the previous
// token (its code, length or distance byte happens to equal E) is passed over.
template <class Mask>
void DecodeFarFromTheEnds(LzCursor &c, const uint8_t *inEnd, uint8_t *outStart, uint8_t *outEnd, uint8_t escape)
{
    const uint8_t *in = c.In;
    uint8_t *out = c.Out;
    uint32_t last = c.Last ? c.Last : NoMatchYet;
    typedef EscapeWindow<Mask> W;
    const size_t Window = W::Width;
    if ((size_t)(inEnd - in) < W::FastRoom || (size_t)(outEnd - out) < W::FastRoom) return;
    const uint8_t *const inLimit = inEnd - W::FastRoom;
    uint8_t *const outLimit = outEnd - W::FastRoom;
    const W scan(escape);
    const CodeTable codes(escape);
    const uint8_t *window = in;
    Mask mask = scan.Scan(window);
    // At the top of the loop in lies inside the window, and the mask holds the
    // escapes from in on, and perhaps some inside the token before in.
    while (in <= inLimit && out <= outLimit) {
        if (!mask) {
            // Literals to the end of the window.
            W::Copy(out, in);
            out += window + Window - in;
            in = window + Window;
            window = in;
            KeepInRegister(window);
            mask = scan.Scan(window);
            continue;
        }
        const uint8_t *token = window + W::CountTrailingZeros(mask);
        KeepInRegister(token);
        mask &= mask - 1;
        if (token < in) continue;  // a byte of the previous token
        const size_t run = (size_t)(token - in);
        Copy16(out, in);
        if (run >= 16) W::Copy(out, in);  // the escape byte too, for E E
        out += run;
        KeepInRegister(out);

        const CodeInfo &k = codes.Code[token[1]];
        if (!k.Size) {
            in = token + 2;
            out++;  // the escape byte itself was copied with the literals
        } else {
            const uint32_t length = k.Length + ((uint32_t)token[2] << 5 & k.LengthMask);
            // The distance less one, from a table of the codes rather than
            // worked out per token; a repeat adds the previous distance, which
            // is all ones before any match, so that the check below fails.
            // The literals before the token may have carried out past outLimit,
            // so the room left is compared signed.
            const uint32_t back = (Load32(token + 2 + k.LengthBytes) & k.DistanceMask) + (last & k.Repeat);
            if (back >= (size_t)(out - outStart) || (ptrdiff_t)length > outLimit - out) {
                in = token;
                break;
            }
            in = token + k.Size;
            last = back + 1;
            CopyMatchFast(out, back + 1, length);
            out += length;
        }
        // A token is at most 6 bytes, so it ends at most one window further.
        if ((size_t)(in - window) >= Window) {
            window += Window;
            KeepInRegister(window);
            mask = scan.Scan(window) & ((Mask)0 - 1) << (in - window);
        }
    }
    c.In = in;
    c.Out = out;
    c.Last = last == NoMatchYet ? 0 : last;
}

}  // namespace

bool LzNarrowWindow = false;

int64_t ArchiveLzDecodedSize(const void *stream, uint32_t streamSize)
{
    if (streamSize < ArchiveLzHeaderSize) return -1;
    return Load32((const uint8_t *)stream);
}

int64_t DecodeArchiveLz(const void *stream, uint32_t streamSize, void *dest, uint32_t destSize)
{
    const uint8_t *s = (const uint8_t *)stream;
    if (streamSize < ArchiveLzHeaderSize) return -1;
    const uint32_t decoded = Load32(s);
    if (!dest) return decoded;
    if (decoded != destSize || Load32(s + 4) != streamSize) return -1;
    const uint8_t escape = s[8];

    const uint8_t *const inEnd = s + streamSize;
    uint8_t *const outStart = (uint8_t *)dest;
    uint8_t *const outEnd = outStart + destSize;
    LzCursor cursor = {s + ArchiveLzHeaderSize, outStart, 0};
    if (sizeof(uintptr_t) > 4 && LzNarrowWindow)
        DecodeFarFromTheEnds<uint32_t>(cursor, inEnd, outStart, outEnd, escape);
    else
        DecodeFarFromTheEnds<uintptr_t>(cursor, inEnd, outStart, outEnd, escape);

    // The rest, near an end or from a token that failed a check there: every
    // length is checked before it is used.
    const uint8_t *in = cursor.In;
    uint8_t *out = cursor.Out;
    uint32_t last = cursor.Last;
    for (;;) {
        const uint8_t *esc = (const uint8_t *)memchr(in, escape, inEnd - in);
        const uint8_t *runEnd = esc ? esc : inEnd;
        size_t run = runEnd - in;
        if (run > (size_t)(outEnd - out)) return -1;
        memcpy(out, in, run);
        out += run;
        in = runEnd;
        if (!esc) break;

        if (inEnd - in < 2) return -1;
        uint32_t c = in[1];
        in += 2;
        if (c == escape) {
            if (out == outEnd) return -1;
            *out++ = escape;
            continue;
        }
        if (c > escape) c--;

        const uint32_t mode = c & 3;
        const size_t need = ((c & 4) ? 1 : 0) + (mode == 3 ? 0 : mode + 1);
        if ((size_t)(inEnd - in) < need) return -1;
        uint32_t length = c >> 3;
        if (c & 4) length |= (uint32_t)*in++ << 5;
        length += 4;
        uint32_t distance;
        switch (mode) {
        case 0: distance = in[0]; in += 1; break;
        case 1: distance = in[0] | (uint32_t)in[1] << 8; in += 2; break;
        case 2: distance = in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16; in += 3; break;
        default:
            if (!last) return -1;
            distance = last;
            break;
        }
        distance += 1;
        last = distance;
        if (distance > (size_t)(out - outStart) || length > (size_t)(outEnd - out)) return -1;
        CopyMatchExact(out, distance, length);
        out += length;
    }
    return out == outEnd ? (int64_t)decoded : -1;
}
