// Theora frame conversion: the stocked YUV planes of the current frame into
// the XRGB8888 frame image through integer tables (BT.601, studio range, 14
// fraction bits), and into the YUV surface that the display converts itself.
#include "movie/theora_convert.h"
#include "core/kernel_settings.h"
#include "movie/theora_platform.h"
#include "movie/theora_player.h"
#include "movie/yuv_block_rows.h"
#include <string.h>

YuvToRgbTables YuvTables;

int BuildYuvToRgbTables()
{
    for (int i = 0; i < 1280; i++) YuvTables.Clamp[i] = (uint8_t)(i < 512 ? 0 : i > 767 ? 255 : i - 512);
    for (int i = 0; i < 256; i++) {
        YuvTables.VR[i] = 26148 * (i - 128);
        YuvTables.UG[i] = -6406 * (i - 128);
        YuvTables.VG[i] = -13320 * (i - 128);
        YuvTables.UB[i] = 33062 * (i - 128);
        YuvTables.Y[i] = 19070 * (i - 16);
    }
    return 0;
}

namespace {

using BlockRowsFunction = int (*)(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v,
                                  uint8_t *d0, uint8_t *d1, int chroma);

#if defined(__SSE2__)
int ConvertBlockRowsSse2(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v, uint8_t *d0,
                         uint8_t *d1, int chroma)
{
    return ConvertBlockRows<Sse2Lanes>(y0, y1, u, v, d0, d1, chroma);
}
#endif

// By vector level; null where the build has no such form.
const BlockRowsFunction BlockRowsByLevel[] = {
    nullptr,
#if defined(__SSE2__)
    ConvertBlockRowsSse2,
#else
    nullptr,
#endif
#if defined(__i386__) || defined(__x86_64__)
    ConvertBlockRowsAvx2,
#else
    nullptr,
#endif
};

}  // namespace

// One pixel as the little-endian word of its bytes blue, green, red, 255.
// The quotients are taken with an arithmetic shift: it differs from rounding
// toward zero only for negative sums, which the clamp table sends to 0 either way.
static inline uint32_t BlockPixel(const uint8_t *clamp, int l, int rv, int guv, int bu)
{
    return clamp[(l + bu) >> 14] | (uint32_t)clamp[(l + guv) >> 14] << 8 | (uint32_t)clamp[(l + rv) >> 14] << 16 |
           0xff000000u;
}

void ConvertYuv420ToXrgb(const YuvPlanes *p, uint8_t *pixels, int pitch)
{
    const YuvToRgbTables &t = YuvTables;
    const uint8_t *clamp = t.Clamp + 512;
    int top = Kernels.Reference ? 0 : Kernels.SimdLevel;
    for (int r = 0; r < p->Height / 2; r++) {
        const uint8_t *y0 = p->Y + (intptr_t)(2 * r) * p->YStride;
        const uint8_t *y1 = y0 + p->YStride;
        const uint8_t *u = p->U + (intptr_t)r * p->UVStride;
        const uint8_t *v = p->V + (intptr_t)r * p->UVStride;
        uint8_t *d0 = pixels + (intptr_t)(2 * r) * pitch;
        uint8_t *d1 = d0 + pitch;
        // The widest form first, a narrower one for what is left of the row,
        // the tables for the last blocks.
        int i = 0;
        for (int level = top; level > 0; level--)
            if (BlockRowsByLevel[level])
                i += BlockRowsByLevel[level](y0 + 2 * i, y1 + 2 * i, u + i, v + i, d0 + 8 * i, d1 + 8 * i,
                                             p->Width / 2 - i);
        for (; i < p->Width / 2; i++) {
            int rv = t.VR[v[i]], guv = t.UG[u[i]] + t.VG[v[i]], bu = t.UB[u[i]];
            uint32_t block[4] = {BlockPixel(clamp, t.Y[y0[2 * i]], rv, guv, bu),
                                 BlockPixel(clamp, t.Y[y0[2 * i + 1]], rv, guv, bu),
                                 BlockPixel(clamp, t.Y[y1[2 * i]], rv, guv, bu),
                                 BlockPixel(clamp, t.Y[y1[2 * i + 1]], rv, guv, bu)};
            memcpy(d0 + 8 * i, block, 8);
            memcpy(d1 + 8 * i, block + 2, 8);
        }
    }
}

static uint8_t ClampChannel(long double value)
{
    long long v = (long long)value;  // toward zero
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

void ConvertYuvToXrgbPerPixel(const YuvPlanes *p, uint8_t *pixels, int pitch)
{
    for (int y = 0; y < p->Height; y++) {
        // Chroma at the same relative place, whatever its subsampling.
        int cy = (int)((int64_t)y * p->UVHeight / p->Height);
        for (int x = 0; x < p->Width; x++) {
            int cx = (int)((int64_t)x * p->UVWidth / p->Width);
            long double l = p->Y[(intptr_t)y * p->YStride + x] - 16;
            long double u = p->U[(intptr_t)cy * p->UVStride + cx] - 128;
            long double v = p->V[(intptr_t)cy * p->UVStride + cx] - 128;
            uint8_t *out = pixels + (intptr_t)y * pitch + 4 * x;
            out[0] = ClampChannel(l * (long double)1.164f + u * (long double)2.018f);
            out[1] = ClampChannel(l * (long double)1.164f - u * (long double)0.391f - v * (long double)0.813f);
            out[2] = ClampChannel(l * (long double)1.164f + v * (long double)1.596f);
            out[3] = 255;
        }
    }
}

void PackYuv420(const YuvPlanes *p, uint32_t fourcc, uint8_t *memory, int pitch)
{
    if (fourcc == FourCCYV12) {
        uint8_t *v = memory + (intptr_t)pitch * p->Height;
        uint8_t *u = v + (intptr_t)(pitch / 2) * p->UVHeight;
        for (int y = 0; y < p->Height; y++)
            memcpy(memory + (intptr_t)y * pitch, p->Y + (intptr_t)y * p->YStride, p->Width);
        for (int y = 0; y < p->UVHeight; y++) {
            memcpy(v + (intptr_t)y * (pitch / 2), p->V + (intptr_t)y * p->UVStride, p->UVWidth);
            memcpy(u + (intptr_t)y * (pitch / 2), p->U + (intptr_t)y * p->UVStride, p->UVWidth);
        }
        return;
    }
    // YUY2 and UYVY: 2 × 2 blocks, each chroma pair shared by two rows.
    int lumaFirst = fourcc == FourCCYUY2;
    for (int r = 0; r < p->Height / 2; r++) {
        for (int row = 0; row < 2; row++) {
            const uint8_t *y = p->Y + (intptr_t)(2 * r + row) * p->YStride;
            const uint8_t *u = p->U + (intptr_t)r * p->UVStride;
            const uint8_t *v = p->V + (intptr_t)r * p->UVStride;
            uint8_t *out = memory + (intptr_t)(2 * r + row) * pitch;
            for (int i = 0; i < p->Width / 2; i++, out += 4) {
                if (lumaFirst) {
                    out[0] = y[2 * i], out[1] = u[i], out[2] = y[2 * i + 1], out[3] = v[i];
                } else {
                    out[0] = u[i], out[1] = y[2 * i], out[2] = v[i], out[3] = y[2 * i + 1];
                }
            }
        }
    }
}

namespace {

const auto Acquire = std::memory_order_acquire;

// Waits until the thread has stocked the current frame: the slot, or null when
// it cannot come (the thread has ended, or the file ended before it). A seek
// that is asked for but not yet carried out counts as seeking, so that no slot
// of the old stock is read. A slot is taken only once the thread works for the
// current frame: a pass begun for the frame before may still drop it (after an
// advance across the end, the old window need not hold the new frame). That
// pass ends within one frame's decoding, so it is waited for like a frame not
// yet stocked, without a whole millisecond's sleep per frame, which would cap
// playback near a thousand frames a second whatever the decoder's speed.
FrameStockSlot *WaitForCurrentFrame(TheoraContext *c)
{
    int current = c->CurrentFrame.load(std::memory_order_relaxed);
    for (;;) {
        int state = c->ThreadState.load(Acquire);
        if (state == TheoraEnded) return nullptr;
        if (state == TheoraSeeking || c->SeekRequest.load(Acquire)) {
            MovieSleep(1);
            continue;
        }
        if (c->ThreadFrame.load(Acquire) != current) {
            MovieSleep(0);
            continue;
        }
        for (int i = 0; i < c->StockSize; i++) {
            FrameStockSlot *s = &c->Stock[i];
            if (s->Valid.load(Acquire) && s->Frame.load(std::memory_order_relaxed) == current) return s;
        }
        if (c->EndOfFile.load(Acquire)) return nullptr;
        MovieSleep(0);
    }
}

YuvPlanes PlanesOf(const FrameStockSlot *s)
{
    return {s->Y, s->U, s->V, s->YWidth, s->YHeight, s->YStride, s->UVWidth, s->UVHeight, s->UVStride};
}

bool Is420(const YuvPlanes &p) { return p.UVWidth * 2 == p.Width && p.UVHeight * 2 == p.Height; }

}  // namespace

int PrepareTheoraFrame(TheoraContext *context, int wantImage, int wantSurface)
{
    TheoraContext *c = context;
    bool surface = wantSurface && !c->SurfaceConverted && c->YuvSurface;
    bool image = wantImage && !c->ImageConverted;
    if (!surface && !image) return 0;
    FrameStockSlot *slot = WaitForCurrentFrame(c);
    if (!slot) return 0;
    YuvPlanes planes = PlanesOf(slot);

    if (surface) {
        uint8_t *memory = nullptr;
        int pitch = 0;
        bool locked = false;
        for (int attempt = 0; attempt < 3 && !locked; attempt++) {
            if (c->YuvSurface && MovieYuvSurfaces->Lock(c->YuvSurface, &memory, &pitch) == 0)
                locked = true;
            else
                CreateTheoraYuvSurface(c);
        }
        if (locked) {
            // The surface has the coded size; a frame of another layout leaves
            // it as it was.
            if (Is420(planes) && planes.Width <= (int)c->Info.width && planes.Height <= (int)c->Info.height)
                PackYuv420(&planes, c->YuvFourCC, memory, pitch);
            MovieYuvSurfaces->Unlock(c->YuvSurface);
            c->SurfaceConverted = 1;
        }
    }
    if (image) {
        // Never past the frame image, whatever the decoder reported.
        GraphImage *frame = &c->FrameImage;
        if (planes.Width > frame->Width) planes.Width = frame->Width;
        if (planes.Height > frame->Height) planes.Height = frame->Height;
        if (Is420(PlanesOf(slot)))
            ConvertYuv420ToXrgb(&planes, (uint8_t *)frame->Pixels, frame->Pitch);
        else
            ConvertYuvToXrgbPerPixel(&planes, (uint8_t *)frame->Pixels, frame->Pitch);
        c->ImageConverted = 1;
    }
    return 1;
}

void CreateTheoraYuvSurface(TheoraContext *context)
{
    TheoraContext *c = context;
    if (c->YuvSurface) MovieYuvSurfaces->Release(c->YuvSurface);
    c->YuvSurface = nullptr;
    c->YuvFourCC = 0;
    // Only 4:2:0 frames are packed into the surface: the frames of another
    // layout go to texture graphs through the image.
    if (c->Info.pixelformat != OC_PF_420) return;
    if (!MovieYuvSurfaces->HasDirectDraw()) return;
    static const uint32_t codes[] = {FourCCYV12, FourCCYUY2, FourCCUYVY};
    for (uint32_t code : codes) {
        c->YuvFourCC = code;
        c->YuvSurface = MovieYuvSurfaces->Create((int)c->Info.width, (int)c->Info.height, code);
        if (c->YuvSurface) return;
    }
    c->YuvFourCC = 0;
}
