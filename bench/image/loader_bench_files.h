// The files of the loader benchmarks, made once per size by the tests' writers,
// and one loader run over a memory stream as the front end runs it.
#pragma once
#include "file/memory_stream.h"
#include "file/stream.h"
#include "image/image_loader.h"
#include "image_writers.h"
#include <string.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A photograph-like picture; with `levels` below 256 its colours are cut to so
// many steps, which gives run-length codes runs to find.
inline Bytes BenchPixels(int side, int levels)
{
    Bytes p = PhotoLikePixels(side, side, 11);
    if (levels < 256) {
        int step = 256 / levels;
        for (uint8_t &b : p) b = (uint8_t)(b / step * step);
    }
    return p;
}

// Loads the bytes with one loader and frees the image; the image's size in
// bytes, or -1.
inline int LoadOnce(ImageLoader loader, const Bytes &file)
{
    MemoryStream *m = OpenMemoryStream(file.data(), (int)file.size());
    DataStream s = {*GetMemoryStreamTable(), m};
    GraphImage g;
    memset(&g, 0, sizeof g);
    int r = loader(&s, &g);
    CloseMemoryStream(m);
    if (r < 0) return -1;
    int bytes = g.Pitch * g.Height;
    FreeGraphImage(&g);
    return bytes;
}

// glibc moves its threshold for mapping blocks by itself after each freed
// mapping, so that of two blocks of nearly one size one may come from fresh
// pages every time and the other not; and it gives the heap's top back after
// each large free, so that every pass would touch fresh pages (costly on some
// virtual machines). Both sides get heap blocks that stay, whichever loader
// benchmark ran first.
inline void PinAllocator()
{
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
