// The Theora player's platform calls on Windows: CreateThread and Sleep, the
// frame image through the library's locked entries (the decoding thread
// never makes or frees it), and FOURCC surfaces in video memory through the
// display's DirectDraw object.
#include "graphics/dd_calls.h"
#include "graphics/screen_state.h"
#include "morva/morva.h"
#include "movie/theora_platform.h"
#include "movie/theora_player.h"
#include <windows.h>
#include <ddraw.h>

namespace {

// Adapts TheoraThreadProc's int result to the DWORD exit code that a CreateThread start routine
// returns.
DWORD WINAPI RunTheoraThread(void *context) { return (DWORD)TheoraThreadProc(context); }

IDirectDrawSurface7 *CreateVideoSurface(int width, int height, uint32_t fourcc)
{
    // Without the display's DirectDraw object there is no surface, and the player goes on with the
    // frame image alone.
    IDirectDraw7 *dd = GetDirectDrawObject();
    if (!dd) return nullptr;
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // Size and pixel format are both given, so the surface has exactly the coded frame size in the
    // requested FOURCC layout.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    // Video memory only: a refusal makes CreateTheoraYuvSurface try its next FOURCC code.
    desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = fourcc;
    IDirectDrawSurface7 *surface = nullptr;
    // Any failing result gives null, whatever the out pointer holds.
    if (FAILED(DDCalls->CreateSurface(dd, &desc, &surface))) return nullptr;
    return surface;
}

int HasDirectDraw() { return GetDirectDrawObject() != nullptr; }

int LockVideoSurface(IDirectDrawSurface7 *surface, uint8_t **memory, int *pitch)
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // A null rectangle locks the whole surface; write-only, since the player only packs planes
    // into it.
    if (FAILED(DDCalls->Lock(surface, nullptr, &desc, DDLOCK_WRITEONLY))) return -1;
    *memory = (uint8_t *)desc.lpSurface;
    *pitch = (int)desc.lPitch;
    return 0;
}

void UnlockVideoSurface(IDirectDrawSurface7 *surface) { surface->Unlock(nullptr); }
void ReleaseVideoSurface(IDirectDrawSurface7 *surface) { surface->Release(); }

// Field order follows YuvSurfaceOps: Create, HasDirectDraw, Lock, Unlock, Release.
const YuvSurfaceOps DirectDrawYuvSurfaces = {CreateVideoSurface, HasDirectDraw, LockVideoSurface,
                                             UnlockVideoSurface, ReleaseVideoSurface};

}  // namespace

const YuvSurfaceOps *MovieYuvSurfaces = &DirectDrawYuvSurfaces;

int StartTheoraThread(TheoraContext *context, void **handle, unsigned *id)
{
    DWORD threadId = 0;
    // Default security and stack size, and flags 0, so the thread runs at once.
    HANDLE thread = CreateThread(nullptr, 0, RunTheoraThread, context, 0, &threadId);
    // On failure the handle and id are left as they were.
    if (!thread) return -1;
    *handle = thread;
    *id = threadId;
    return 0;
}

// Closes only the handle; CloseTheoraMovie waits for the thread to report Ended before calling it.
void CloseMovieThread(void *handle) { CloseHandle((HANDLE)handle); }

void MovieSleep(int milliseconds) { Sleep((DWORD)milliseconds); }

int CreateMovieFrameImage(int width, int height, GraphImage *image)
{
    // The library's own XRGB8888 entry makes the image; its -1 is what OpenTheoraMovie tests.
    return ApiCreateXRGB8888GraphImage(width, height, image);
}

int FreeMovieFrameImage(GraphImage *image) { return ApiFreeGraphImage(image); }
