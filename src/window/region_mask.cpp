#include "window/region_mask.h"
#include "core/kernel_settings.h"
#include "core/memory.h"
#include "core/size_check.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

template <int B> static inline bool PixelInside(const uint8_t *p)
{
    uint32_t v = p[0];
    if (B > 1) v |= p[1];
    if (B > 2) v |= p[2];
    if (B > 3) v |= p[3];
    return v != 0;
}

// The first x from x on whose pixel is inside (or outside), or width.
template <int B> static int PlainEdge(const uint8_t *row, int x, int width, bool inside)
{
    while (x < width && PixelInside<B>(row + x * B) != inside) x++;
    return x;
}

#if defined(__SSE2__)
// A lane is outside when all of its bytes compare equal to zero; the lanes'
// compare masks are whole, so the first set bit names the pixel. Blocks of 64
// bytes are passed over with one test while they hold no edge. Three-byte
// pixels have no lane and stay on the plain scan.
template <int B> static inline __m128i OutsideLanes(__m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    return B == 1 ? _mm_cmpeq_epi8(v, zero) : B == 2 ? _mm_cmpeq_epi16(v, zero) : _mm_cmpeq_epi32(v, zero);
}

template <int B> static int WideEdge(const uint8_t *row, int x, int width, bool inside)
{
    const int step = 16 / B;
    if (inside) {
        // Looking for any non-zero byte.
        while (x + 4 * step <= width) {
            const __m128i *p = (const __m128i *)(row + x * B);
            __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                       _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) break;
            x += 4 * step;
        }
    } else {
        // Looking for a lane of zeros.
        while (x + 4 * step <= width) {
            const __m128i *p = (const __m128i *)(row + x * B);
            __m128i hit = _mm_or_si128(_mm_or_si128(OutsideLanes<B>(_mm_loadu_si128(p)), OutsideLanes<B>(_mm_loadu_si128(p + 1))),
                                       _mm_or_si128(OutsideLanes<B>(_mm_loadu_si128(p + 2)), OutsideLanes<B>(_mm_loadu_si128(p + 3))));
            if (_mm_movemask_epi8(hit)) break;
            x += 4 * step;
        }
    }
    while (x + step <= width) {
        unsigned outside = (unsigned)_mm_movemask_epi8(OutsideLanes<B>(_mm_loadu_si128((const __m128i *)(row + x * B))));
        unsigned hit = inside ? ~outside & 0xFFFFu : outside;
        if (hit) return x + __builtin_ctz(hit) / B;
        x += step;
    }
    return PlainEdge<B>(row, x, width, inside);
}
#else
template <int B> static int WideEdge(const uint8_t *row, int x, int width, bool inside)
{
    return PlainEdge<B>(row, x, width, inside);
}
#endif

typedef int (*EdgeFinder)(const uint8_t *row, int x, int width, bool inside);

// Indexed by bytes per pixel − 1.
static const EdgeFinder PlainEdgeFinders[4] = {PlainEdge<1>, PlainEdge<2>, PlainEdge<3>, PlainEdge<4>};
static const EdgeFinder WideEdgeFinders[4] = {WideEdge<1>, WideEdge<2>, PlainEdge<3>, WideEdge<4>};

void *CollectMaskRects(int width, int height, const void *pixels, int pitch, int bytesPerPixel, int reserve,
                       int *count)
{
    *count = 0;
    int imageBytes;
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || reserve < 0 ||
        CheckedImageSize(width, height, bytesPerPixel, &imageBytes) != 0 || pitch < width * bytesPerPixel)
        return nullptr;
    EdgeFinder edge = (Kernels.Reference ? PlainEdgeFinders : WideEdgeFinders)[bytesPerPixel - 1];

    // Room grows by doubling; a row holds at most (width + 1) / 2 runs.
    int capacity = height > 0 ? height : 1, used = 0;
    char *block = (char *)MV_ALLOC(reserve + capacity * (int)sizeof(MaskRect));
    if (!block) return nullptr;
    const uint8_t *row = (const uint8_t *)pixels;
    int bandStart = 0, bandCount = 0;  // the rectangles of the rows above that share their runs
    for (int y = 0; y < height; y++, row += pitch) {
        int rowStart = used, x = 0;
        for (;;) {
            int start = edge(row, x, width, true);
            if (start >= width) break;
            int end = edge(row, start + 1, width, false);
            if (used == capacity) {
                int bytes;
                if (CheckedBlockSize((int64_t)capacity * 2, sizeof(MaskRect), &bytes) != 0 ||
                    bytes > 0x7FFFFFFF - reserve) {
                    MV_FREE(block);
                    return nullptr;
                }
                char *grown = (char *)MV_REALLOC(block, reserve + bytes);
                if (!grown) {
                    MV_FREE(block);
                    return nullptr;
                }
                block = grown;
                capacity *= 2;
            }
            MaskRect *r = (MaskRect *)(block + reserve) + used++;
            r->Left = start;
            r->Top = y;
            r->Right = end;
            r->Bottom = y + 1;
            x = end;
        }
        // A row with the runs of the row above makes that band one row taller,
        // as the system would keep it: fewer rectangles, the same region.
        MaskRect *rects = (MaskRect *)(block + reserve);
        int rowCount = used - rowStart;
        bool same = rowCount == bandCount && rowCount > 0 && rects[bandStart].Bottom == y;
        for (int i = 0; same && i < rowCount; i++)
            same = rects[bandStart + i].Left == rects[rowStart + i].Left &&
                   rects[bandStart + i].Right == rects[rowStart + i].Right;
        if (same) {
            for (int i = 0; i < bandCount; i++) rects[bandStart + i].Bottom = y + 1;
            used = rowStart;
        } else {
            bandStart = rowStart;
            bandCount = rowCount;
        }
    }
    *count = used;
    return block;
}
