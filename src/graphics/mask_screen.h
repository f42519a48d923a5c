// The mask screen: a screen-sized byte mask that restricts drawing. While it
// is active every draw goes into a screen-sized work surface (a MEMIMG in
// software rendering) that holds the target's pixels saved before the draw;
// after the draw the pixels where the mask forbids drawing are marked with the
// work surface's colour key, and the work copy goes back to the target with
// that key, so that only the allowed pixels change.
//
// Mask handles can only be deleted: nothing in the library makes a mask or
// sets MaskCreated, so masked drawing stays off unless a test builds it.
#pragma once
#include "memimg/memimg.h"
#include <stdint.h>

struct IDirectDrawSurface7;
struct GraphImage;

struct MaskScreen {
    int32_t MaskImageMode;               // 1: MaskWorkImage is used instead of the surface
    IDirectDrawSurface7 *MaskWorkSurface;
    MEMIMG MaskWorkImage;
    uint8_t *MaskBuffer;                 // one byte per screen pixel, tracked memory
    int32_t MaskPitch;                   // the screen width rounded up to a multiple of 4
    uint32_t MaskKey;                    // colour key of the work surface; nothing sets it
    int32_t MaskCreated;                 // a mask screen exists; the library only clears it
    int32_t MaskReverse;                 // 1: drawing allowed where the mask byte is 0
};
extern MaskScreen Mask;

// A mask resource; the records live inside the mask table.
struct MaskRecord {
    int32_t CheckCounter;
    void *Data;
    int32_t Unused1, Unused2, Unused3;
    int32_t Used;
    int32_t Unused4;
};
const int MaskTableSize = 512;
extern MaskRecord MaskTable[MaskTableSize];

// Makes what is asked and missing: the zeroed mask buffer, and the work
// surface (the work image in software rendering). 0; -1 when the buffer
// cannot be allocated; a work surface or image that cannot be made ends the
// process.
int BuildMaskScreen(int createBuffer, int createSurface);
int DestroyMaskScreen();
// Frees the buffer and the work objects for a device restore; the flags stay.
int ReleaseMaskScreenObjects();
int RebuildMaskScreen();
// 0; -1 when there is no mask buffer.
int SetMaskEnabled(int flag);
int GetMaskEnabled();
IDirectDrawSurface7 *GetMaskWorkSurface();
MEMIMG *GetMaskWorkImage();

// Around a draw on the rectangle (draw-screen coordinates): the target's
// pixels into the work surface before, the allowed pixels of the work surface
// back into the target after. The target is a surface, or an image (a MEMIMG
// target described as a GraphImage). 0.
int CaptureMaskedRect(int x1, int y1, int x2, int y2, IDirectDrawSurface7 *surface, const GraphImage *image);
int WriteBackMaskedRect(int x1, int y1, int x2, int y2, IDirectDrawSurface7 *surface, const GraphImage *image);

// 0; -1 for anything that is not a live mask's handle.
int DeleteMask(int handle);
int DeleteAllMasks();
