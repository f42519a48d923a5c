// What the Theora player needs of the platform, so that the player itself
// includes no Windows header and is also built natively: the decoding thread,
// Sleep, the frame image (through the library's locked entry on Windows), and
// the YUV surface that the display converts itself.
#pragma once
#include <stdint.h>

struct GraphImage;
struct IDirectDrawSurface7;

struct TheoraContext;

// Starts TheoraThreadProc(context) on a new thread at once. 0 with the handle
// and id set, -1 when no thread could be made.
int StartTheoraThread(TheoraContext *context, void **handle, unsigned *id);
// Closes the handle of a thread that has ended (or is ending).
void CloseMovieThread(void *handle);
// Sleep(ms); 0 gives up the rest of the time slice.
void MovieSleep(int milliseconds);

int CreateMovieFrameImage(int width, int height, GraphImage *image);
int FreeMovieFrameImage(GraphImage *image);

// The YUV surfaces of the player, a table so that tests can put memory
// surfaces in its place. Without a DirectDraw object Create gives null.
struct YuvSurfaceOps {
    // A video-memory surface of the FOURCC format, or null when refused.
    IDirectDrawSurface7 *(*Create)(int width, int height, uint32_t fourcc);
    int (*HasDirectDraw)();
    // The whole surface for writing: 0 with its memory and pitch, else -1.
    int (*Lock)(IDirectDrawSurface7 *surface, uint8_t **memory, int *pitch);
    void (*Unlock)(IDirectDrawSurface7 *surface);
    void (*Release)(IDirectDrawSurface7 *surface);
};
extern const YuvSurfaceOps *MovieYuvSurfaces;
