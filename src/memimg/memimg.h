// MEMIMG: the software renderer's image, a rectangle of pixels in system
// memory in one of four layouts, with an optional palette or alpha channel, a
// transparent colour and two optional extras (run codes, premultiplied copy).
// Screens, graph pixels in memory, Z buffers, blend images and locked surfaces
// are all drawn through it.
#pragma once
#include "core/rect.h"
#include "image/pixel_format.h"
#include <stdint.h>

enum MemImgKind : int32_t {
    MemImgColor16 = 0,  // RGB565 word; with alpha 4 bytes: word, alpha, unused
    MemImgColor32 = 1,  // XRGB8888; with alpha ARGB8888
    MemImgMono8 = 2,    // one byte per pixel (blend images)
    MemImgDepth16 = 3,  // 16-bit depth (Z buffers)
};

enum {
    MemImgMagic = 0x12345678,
};

struct MEMIMG {
    uint32_t Magic;           // MemImgMagic while set up
    int32_t Width;
    int32_t Height;
    int32_t Pitch;            // bytes from one row to the next
    const PixelFormat *Format;
    uint32_t TransColor;      // raw pixel value, or a palette index
    MemImgKind Kind;
    int32_t PaletteFlag;
    int32_t PaletteCount;
    int32_t AlphaFlag;
    int32_t PremultipliedValid;
    int32_t RunCodesValid;
    int32_t PixelsBorrowed;   // Pixels belongs to the caller
    void *Palette;            // PaletteStore, or a parent's palette in a view
    uint32_t PaletteStore[256];  // entries in the kind's encoding (16-bit: first 512 bytes)
    uint8_t *Pixels;
    uint8_t *Premultiplied;
    uint8_t *RunCodes;
};

// Standard formats of the kinds: colour kinds by (alpha, palette), a flag
// counting as set only when it is exactly 1; the Mono8 and Depth16 entries
// whatever the flags. Built on first use; null for a kind above 3.
const PixelFormat *GetStandardPixelFormat(int kind, int alphaFlag, int paletteFlag);
const DDPixelFormatRecord *GetStandardDDPixelFormat(int kind, int alphaFlag, int paletteFlag);

// Sets a zeroed (or freed) record up. Pixels, Premultiplied and RunCodes
// that the caller filled in are used as they are, the others allocated.
// pitch -1: width × bytes per pixel rounded up to 16. The palette and alpha
// flags count only when exactly 1 and are stored as 0 or 1. 0, or -1 when
// already set up, for an unknown kind, a size the size check refuses, a given
// pitch shorter than a row or not a multiple of the pixel size, or a failed
// allocation (nothing allocated by the call is then kept).
int SetupMEMIMG(MEMIMG *img, int width, int height, int pitch, uint32_t transColor, int kind,
                int paletteFlag, int alphaFlag, int extras);
// is32Bit: 1 MemImgColor32, 0 MemImgColor16, -1 by the graph colour depth.
int SetupColorMEMIMG(MEMIMG *img, int width, int height, int is32Bit);
int SetupDepthMEMIMG(MEMIMG *img, int width, int height);
// A window onto the parent's rectangle; owns nothing and is never freed.
MEMIMG *SetupMEMIMGView(MEMIMG *view, const MEMIMG *parent, int x, int y, int width, int height);
void FreeMEMIMG(MEMIMG *img);
int HasMEMIMGPixels(const MEMIMG *img);
// Fills the rectangle (null: whole image), clipped to the image, with the
// value's low PixelByte bytes.
void FillMEMIMGRaw(MEMIMG *img, const IntRect *rect, uint32_t value);

// Test seam: allocates the owned blocks in place of the tracked allocator when set.
extern void *(*MemImgAllocHook)(int bytes);
// The row pitch of an image set up without one: its pixels rounded up to 16 bytes.
int DefaultImagePitch(int width, int bytesPerPixel);
// An owned block of an image: from the seam when set, else the tracked
// allocator (FreeTrackedMemory frees it); null when there is no memory.
uint8_t *AllocImageBlock(int bytes);
