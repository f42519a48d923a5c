// LZ decoding of compressed archive members. The decoder trusts nothing of the
// stream: every token is checked against what remains of the input and of the
// output before it is carried out. Literal runs and match copies move 16 bytes
// at a time wherever the output has room behind them; near the end of the
// output they copy exactly.
#include "file/lz_decode.h"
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

// The same result, for a match with at least 16 bytes of room behind it: each
// 16-byte step reads only bytes that earlier steps have finished, once the
// distance is at least 16. Up to 15 bytes past the match are written and later
// overwritten.
inline void CopyMatchWide(uint8_t *out, uint32_t distance, uint32_t length)
{
    uint8_t *end = out + length;
    if (distance < 16) {
        if (distance == 1) {
            memset(out, out[-1], length);
            return;
        }
        while (distance < 16) {
            memcpy(out, out - distance, distance);
            out += distance;
            distance *= 2;
            if (out >= end) return;
        }
    }
    const uint8_t *src = out - distance;
    do {
        Copy16(out, src);
        out += 16;
        src += 16;
    } while (out < end);
}

}  // namespace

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

    const uint8_t *in = s + ArchiveLzHeaderSize;
    const uint8_t *const inEnd = s + streamSize;
    uint8_t *out = (uint8_t *)dest;
    uint8_t *const outStart = out;
    uint8_t *const outEnd = out + destSize;
    uint32_t last = 0;  // the previous match's distance; 0 before any match

    for (;;) {
        // Literals up to the next escape byte.
#if defined(__SSE2__)
        const __m128i e = _mm_set1_epi8((char)escape);
        while (inEnd - in >= 16 && outEnd - out >= 16) {
            __m128i v = _mm_loadu_si128((const __m128i *)in);
            _mm_storeu_si128((__m128i *)out, v);
            unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, e));
            if (mask) {
                unsigned n = (unsigned)__builtin_ctz(mask);
                in += n;
                out += n;
                goto escaped;
            }
            in += 16;
            out += 16;
        }
#endif
        {
            const uint8_t *esc = (const uint8_t *)memchr(in, escape, inEnd - in);
            const uint8_t *runEnd = esc ? esc : inEnd;
            size_t run = runEnd - in;
            if (run > (size_t)(outEnd - out)) return -1;
            memcpy(out, in, run);
            out += run;
            in = runEnd;
            if (!esc) break;
        }
#if defined(__SSE2__)
    escaped:
#endif
        if (inEnd - in < 2) return -1;
        uint32_t c = in[1];
        in += 2;
        if (c == escape) {
            if (out == outEnd) return -1;
            *out++ = escape;
            continue;
        }
        if (c > escape) c--;  // codes 0 to 254 fill the byte values other than E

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
            distance = last;  // already counts its own 1, so this match lies one further back
            break;
        }
        distance += 1;
        last = distance;
        if (distance > (size_t)(out - outStart) || length > (size_t)(outEnd - out)) return -1;
        if ((size_t)(outEnd - out) - length >= 16)
            CopyMatchWide(out, distance, length);
        else
            CopyMatchExact(out, distance, length);
        out += length;
    }
    return out == outEnd ? (int64_t)decoded : -1;
}
