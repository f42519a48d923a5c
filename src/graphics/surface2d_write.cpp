// Writing images and GDI bitmaps into 2D surfaces: into a memory image through
// the image store, into a DirectDraw surface through the conversion blit under
// a lock, and on palette screens through GDI, which knows the palette.
#include "core/log.h"
#include "core/memory.h"
#include "graphics/draw_setters.h"
#include "graphics/draw_state.h"
#include "graphics/dd_calls.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/convert_blt.h"
#include "image/dib.h"
#include "image/dib_graph.h"
#include "image/graph_image.h"
#include "memimg/store_image.h"
#include <string.h>

int TransferImageToSurface2D(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, int sourceX,
                             int sourceY, int handle, int bitmapFlag, const GraphImage *image,
                             const GraphImage *alphaImage, int blendGraphOption)
{
    // Only the surface's size and its place in the data are read here; WriteImageToSurface2D looks
    // the handle up again itself.
    Surface2DRecord *s = LookupSurface2D(handle);
    if (!s) return -1;
    // A 32x32 surface at (64, 0) with sourceX 10 and sourceY 0 gets source {10, 0, 42, 32},
    // written at (64, 0).
    IntRect r = {sourceX, sourceY, sourceX + s->Width, sourceY + s->Height};
    int result = WriteImageToSurface2D(format, bitmap, alphaBitmap, &r, s->XInData, s->YInData, handle, bitmapFlag,
                                       image, alphaImage, blendGraphOption);
    EndSurface2DAccess();
    return result;
}

// A GDI bitmap described as an image: the given format, its size, rows of the
// width rounded up to 4 bytes, its bits.
void DescribeBitmap(GraphImage *out, HBITMAP bitmap, const PixelFormat *format)
{
    // Zeroing first means a null bitmap, a null format or a failed GetObjectA leaves Width and
    // Height 0, so FitWrite finds nothing to write.
    memset(out, 0, sizeof *out);
    BITMAP b;
    if (!bitmap || !format || GetObjectA(bitmap, sizeof b, &b) == 0) return;
    // The format is the caller's, not read from the bitmap; a 5-pixel row of 3-byte pixels is 15
    // bytes, rounded up to a 16-byte pitch.
    out->Format = *format;
    out->Width = b.bmWidth;
    out->Height = b.bmHeight;
    out->Pitch = (b.bmWidth * format->PixelByte + 3) & ~3;
    out->Pixels = b.bmBits;
}

// Cuts the source rectangle and the destination point to what lies inside
// the source and the destination; false when nothing is left.
bool FitWrite(IntRect *r, int *x, int *y, int64_t srcW, int64_t srcH, int64_t dstW, int64_t dstH)
{
    // The sums are 64-bit so that far-off or negative coordinates cannot overflow int while they
    // are cut.
    int64_t left = r->left, top = r->top, dx = *x, dy = *y;
    int64_t w = (int64_t)r->right - left, h = (int64_t)r->bottom - top;
    // The larger overhang is cut from both sides, keeping source and destination in step: left -3
    // with x 5 cuts 3, giving left 0 and x 8.
    int64_t cutX = left < 0 || dx < 0 ? (-left > -dx ? -left : -dx) : 0;
    int64_t cutY = top < 0 || dy < 0 ? (-top > -dy ? -top : -dy) : 0;
    left += cutX, dx += cutX, w -= cutX;
    top += cutY, dy += cutY, h -= cutY;
    // With width 13 cut to 10, srcW 20 and dstW 10, x 8 leaves room for 2 columns, so r {-3, 0,
    // 10, 4} becomes {0, 0, 2, 4}.
    if (w > srcW - left) w = srcW - left;
    if (w > dstW - dx) w = dstW - dx;
    if (h > srcH - top) h = srcH - top;
    if (h > dstH - dy) h = dstH - dy;
    if (w <= 0 || h <= 0) return false;
    *r = {(int32_t)left, (int32_t)top, (int32_t)(left + w), (int32_t)(top + h)};
    *x = (int)dx;
    *y = (int)dy;
    return true;
}

// The palette index that the image's transparent colour has; 0 when no
// entry holds it.
static uint32_t PaletteKeyIndex(const MEMIMG *img, uint32_t transColor)
{
    // The colour is encoded in the standard format of the image's kind so it can be compared with
    // the palette's raw entries.
    const PixelFormat *f = GetStandardPixelFormat(img->Kind, 0, 0);
    uint32_t key = EncodePixel(f, transColor >> 16 & 0xFF, transColor >> 8 & 0xFF, transColor & 0xFF, 255);
    // 16-bit palettes compare the low 16 bits and the others the low 24, so the entries' top byte
    // is ignored; the first match wins.
    uint32_t mask = img->Kind == MemImgColor16 ? 0xFFFF : 0xFFFFFF;
    for (int i = 0; i < 256; i++) {
        uint32_t entry = img->Kind == MemImgColor16 ? ((const uint16_t *)img->Palette)[i]
                                                    : ((const uint32_t *)img->Palette)[i];
        if ((entry & mask) == (key & mask)) return (uint32_t)i;
    }
    return 0;
}

static int WriteToMemoryImage(SurfaceData *d, const IntRect &r, int x, int y, const GraphImage *image,
                              const GraphImage *alphaImage)
{
    int transToAlpha = Draw.NewGraph.TransToAlphaOff ? 0 : 1;
    StoreGraphImageInMEMIMG(image, alphaImage, &d->Image, r.left, r.top, r.right - r.left, r.bottom - r.top, x, y,
                            transToAlpha);
    // Palette memory images key by palette index, so after the store the key becomes the index of
    // the entry holding the record's transparent colour.
    if (d->Format.Palette == 1) d->Image.TransColor = PaletteKeyIndex(&d->Image, d->TransColor);
    return 0;
}

static int WriteThroughLock(SurfaceData *d, const IntRect &r, int x, int y, const GraphImage *source,
                            const GraphImage *alphaImage, int bitmapFlag, int blendGraphOption)
{
    // Only the destination rectangle is locked, so the blit writes at (0, 0) of the locked memory
    // while reading r from the source.
    RECT lock = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (FAILED(DDCalls->Lock(d->Surface, &lock, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY)))
        return WriteLogText("２Ｄサーフェスのロックに失敗しました");
    // Pixels are converted into the screen's format; dithering applies only to GDI bitmaps and the
    // blend-graph option only to GraphImages.
    BltConvertPixelFormat(desc.lpSurface, desc.lPitch, &Screen.ScreenFormat, source->Pixels, source->Pitch,
                          &source->Format, alphaImage ? alphaImage->Pixels : nullptr,
                          alphaImage ? alphaImage->Pitch : 0, alphaImage ? &alphaImage->Format : nullptr, 0, 0, &r,
                          0, 0, 0, bitmapFlag == 1 ? GetColorReduceDitherMode() : 0, 0,
                          bitmapFlag == 1 ? 0 : blendGraphOption, 0, 0);
    DDCalls->Unlock(d->Surface, &lock);
    return 0;
}

// Palette screens: GDI maps the colours onto the surface's palette.
static int WriteThroughGdi(SurfaceData *d, const IntRect &r, int x, int y, HBITMAP bitmap, int bitmapFlag,
                           const GraphImage *image)
{
    // Every exit passes through done, which puts back the memory DC's old object before deleting
    // the temporary bitmap, since a GDI bitmap must not be deleted while selected.
    HDC memory = DDCalls->CreateCompatibleDC(nullptr);
    HDC surfaceDC = nullptr;
    HBITMAP temporary = nullptr;
    HGDIOBJ old = nullptr;
    int result = -1;
    if (FAILED(DDCalls->SurfaceGetDC(d->Surface, &surfaceDC))) {
        surfaceDC = nullptr;
        goto done;
    }
    if (bitmapFlag != 1) {
        DIBInfo info;
        void *bits = nullptr;
        // When the conversion allocated the bits (copied 1), they are freed as soon as the bitmap
        // exists.
        int copied = ConvertGraphImageToDIB(image, &info, &bits, 0, 0);
        if (copied < 0) {
            WriteLogText("GraphImage を BMP に変換する処理が失敗しました");
            goto done;
        }
        temporary = CreateDIBGraph((const BITMAPINFO *)&info, bits, 0, nullptr);
        if (copied == 1) MV_FREE(bits);
        if (!temporary) {
            WriteLogText("ＢＭＰデータからＢＭＰハンドルを作成する処理が失敗しました");
            goto done;
        }
        bitmap = temporary;
    }
    old = DDCalls->SelectObject(memory, bitmap);
    DDCalls->BitBlt(surfaceDC, x, y, r.right - r.left, r.bottom - r.top, memory, r.left, r.top);
    result = 0;
done:
    if (surfaceDC) DDCalls->SurfaceReleaseDC(d->Surface, surfaceDC);
    if (old) DDCalls->SelectObject(memory, old);
    DDCalls->DeleteDC(memory);
    if (temporary) DDCalls->DeleteObject(temporary);
    return result;
}

int WriteImageToSurface2D(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const IntRect *source,
                          int xInData, int yInData, int handle, int bitmapFlag, const GraphImage *image,
                          const GraphImage *alphaImage, int blendGraphOption)
{
    if (!IsGraphicsReady()) return -1;
    if (Draw.GraphicsSuspended) return 0;
    Surface2DRecord *s = LookupSurface2D(handle);
    SurfaceData *d = s ? GetSurfaceData(s->Data) : nullptr;
    if (!d) return -1;

    GraphImage described, describedAlpha;
    // GDI bitmaps are described as GraphImages so that both sources share the fitting below;
    // without an alpha bitmap no alpha image is passed.
    if (bitmapFlag == 1) {
        DescribeBitmap(&described, bitmap, format);
        DescribeBitmap(&describedAlpha, alphaBitmap, format);
        image = &described;
        alphaImage = alphaBitmap ? &describedAlpha : nullptr;
    }
    if (!image) return -1;
    IntRect r = *source;
    int x = xInData, y = yInData;
    int result = 0;
    if (FitWrite(&r, &x, &y, image->Width, image->Height, d->Width, d->Height)) {
        // Memory images take the store, a record with no DirectDraw surface fails, 8-bit screens
        // go through GDI, and the rest through a lock.
        if (d->MemImgFlag)
            result = WriteToMemoryImage(d, r, x, y, image, alphaImage);
        else if (!d->Surface)
            result = -1;
        else if (Screen.ColorDepth == 8)
            result = WriteThroughGdi(d, r, x, y, bitmap, bitmapFlag, image);
        else
            result = WriteThroughLock(d, r, x, y, image, alphaImage, bitmapFlag, blendGraphOption);
    }
    // The key is set again after a successful write, even one where nothing was left after
    // fitting.
    if (result == 0) ApplySurfaceColorKey(s->Data);
    EndSurface2DAccess();
    return result;
}
