// SurfaceData: the reference-counted owner of a graph's pixels, a DirectDraw
// surface (a texture or a standard off-screen surface) or a software MEMIMG,
// with an optional Z buffer, the colour key and the lock state. 2D surfaces and
// texture pieces name it by handle; a derived graph shares its parent's.
#pragma once
#include "core/handle.h"
#include "graphics/graph_table.h"
#include "memimg/memimg.h"
#include <windows.h>
#include <ddraw.h>

// Format index: 0-8 a texture format row, 9 a standard surface, 10-13 a memory image.
enum SurfaceFormatIndex {
    SurfaceFormatStandard = 9,
    SurfaceFormatMem16 = 10,
    SurfaceFormatMem16Alpha = 11,
    SurfaceFormatMem32 = 12,
    SurfaceFormatMem32Alpha = 13,
};

struct SurfaceData : HandleRecordHead {
    GraphFormat Format;        // the creation format as corrected for what is held
    int MemImgFlag;            // 1: the pixels are Image
    int FormatIndex;           // SurfaceFormatIndex, or a texture format row
    int ZWanted;
    IDirectDrawSurface7 *Surface;
    MEMIMG Image;
    IDirectDrawSurface7 *ZSurface;
    MEMIMG ZImage;             // MemImgDepth16, for a memory image
    uint32_t TransColor;       // 0x00RRGGBB
    uint16_t Width, Height;
    int References;
    int LockPitch;
    void *LockPointer;
    int LockCount;             // nesting depth; 0 unlocked
};

const int SurfaceDataTableSize = 65536;
extern HandleTable SurfaceDataTable;

int AddSurfaceData(int references, uint16_t width, uint16_t height, uint32_t transColor, const GraphFormat *format);
int DeleteSurfaceData(int handle);
int DeleteAllSurfaceData();
int AddSurfaceDataRef(int handle);
// The new count; the caller deletes the record when it reaches 0.
int ReleaseSurfaceDataRef(int handle);
SurfaceData *GetSurfaceData(int handle);
// Make or release the pixels (and Z buffer) while the record and its handle stay.
int CreateSurfaceDataSurface(int handle);
int ReleaseSurfaceDataSurface(int handle);
int AttachSurfaceZBuffer(int handle, int flag);
int ApplySurfaceColorKey(int handle);
// -1 when the surface was lost (a restore was started), else 0.
int CheckSurfaceDataLost(int handle);
// 0; -2 when it was locked already (the first lock's pitch and pointer are
// given again); -1 on failure. format (when given) receives the pixels' format.
int LockSurfaceData(int handle, int *pitch, void **pointer, int writeOnly, const IntRect *rect,
                    const PixelFormat **format);
int UnlockSurfaceData(int handle, const IntRect *rect);
// Colour-fills a DirectDraw surface; -1 for a memory image.
int FillSurfaceData(int handle, int red, int green, int blue, int alpha);
