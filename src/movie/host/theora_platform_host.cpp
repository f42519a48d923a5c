// Host form of the Theora player's platform calls for the native build:
// threads of the C++ library, sleeps of the steady clock, the frame image made
// directly, and no DirectDraw, so no YUV surface unless a test puts its own.
#include "image/graph_image.h"
#include "movie/theora_platform.h"
#include "movie/theora_player.h"
#include <atomic>
#include <chrono>
#include <thread>

int StartTheoraThread(TheoraContext *context, void **handle, unsigned *id)
{
    static std::atomic<unsigned> next;
    std::thread *t = new std::thread(TheoraThreadProc, context);
    *handle = t;
    *id = ++next;
    return 0;
}

void CloseMovieThread(void *handle)
{
    std::thread *t = (std::thread *)handle;
    t->join();
    delete t;
}

void MovieSleep(int milliseconds)
{
    if (milliseconds <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int CreateMovieFrameImage(int width, int height, GraphImage *image)
{
    return CreateXRGB8888GraphImage(width, height, image);
}

int FreeMovieFrameImage(GraphImage *image) { return FreeGraphImage(image); }

static IDirectDrawSurface7 *NoSurface(int, int, uint32_t) { return nullptr; }
static int NoDirectDraw() { return 0; }
static int NoLock(IDirectDrawSurface7 *, uint8_t **, int *) { return -1; }
static void NoUnlock(IDirectDrawSurface7 *) {}

static const YuvSurfaceOps HostYuvSurfaces = {NoSurface, NoDirectDraw, NoLock, NoUnlock, NoUnlock};
const YuvSurfaceOps *MovieYuvSurfaces = &HostYuvSurfaces;
