// Morva's public operations: what a program calls from outside the library.
// Each is a thin entry that takes the library lock around one internal
// operation (the pure computations skip the lock) and returns its result.
#pragma once
#include <windows.h>
#include <stdint.h>

struct PixelFormat;
struct GraphImage;
struct DDPixelFormatRecord;  // the 32 bytes of DirectDraw's DDPIXELFORMAT

// Draw-screen values of the back and the front screen; any other draw screen
// is a drawable graph.
#ifndef MORVA_DRAW_SCREEN_VALUES
#define MORVA_DRAW_SCREEN_VALUES
enum { DrawScreenBack = -2, DrawScreenFront = -4 };
#endif

// Every entry, one line each: X(lock, result, name, internal operation,
// (parameters), (arguments)). lock is Lock or NoLock. Start and end answer
// without the lock when there is nothing to do, so they are written out.
#define MORVA_API_ENTRIES(X) \
    X(Lock, int, ProcessMessage, ProcessMessage, (), ()) \
    X(Lock, int, ChangeWindowMode, ChangeWindowMode, (int windowMode), (windowMode)) \
    X(Lock, int, GetMillisecondCount, GetMillisecondCount, (int unused), (unused)) \
    X(Lock, DDPixelFormatRecord *, GetScreenDDPixelFormat, GetScreenDDPixelFormat, (), ()) \
    X(NoLock, int, MakePixelFormatFromMasks, MakePixelFormatFromMasks, \
      (PixelFormat * format, int bitDepth, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha), \
      (format, bitDepth, red, green, blue, alpha)) \
    X(NoLock, int, MakeDDPixelFormat, MakeDDPixelFormat, \
      (DDPixelFormatRecord * format, int bitDepth, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha), \
      (format, bitDepth, red, green, blue, alpha)) \
    X(Lock, int, FlipScreen, FlipScreen, (), ()) \
    X(Lock, int, ClearDrawTarget, ClearDrawTarget, (), ()) \
    X(Lock, int, SelectDrawScreen, SelectDrawScreen, (int screen), (screen)) \
    X(NoLock, int, ClipRectByRect, ClipWindowsRectByRect, (RECT * rect, RECT * clip), (rect, clip)) \
    X(Lock, int, CreateXRGB8888GraphImage, CreateXRGB8888GraphImage, (int width, int height, GraphImage *image), \
      (width, height, image)) \
    X(Lock, int, FreeGraphImage, FreeGraphImage, (GraphImage * image), (image))

#define MORVA_DECLARE_API(lock, result, name, internal, params, args) result Api##name params;
MORVA_API_ENTRIES(MORVA_DECLARE_API)
#undef MORVA_DECLARE_API

// 0 when Morva is started (also when it was already), -1 when start failed.
int ApiInitLibrary();
// 0; ends Morva when it is started and then releases the lock's resources.
int ApiEndLibrary();
