// What the loader tests share: a loader run over a memory stream, the pixels
// of a result read back as colours, and a fixture that fails a test which
// leaves a tracked block behind.
#pragma once
#include "core/memory.h"
#include "file/memory_stream.h"
#include "file/stream.h"
#include "image/graph_image.h"
#include "image/image_loader.h"
#include "image_writers.h"
#include <gtest/gtest.h>
#include <string.h>

// A GraphImage that frees itself.
struct Loaded {
    GraphImage g;
    Loaded() { memset(&g, 0, sizeof g); }
    ~Loaded() { FreeGraphImage(&g); }
    Loaded(const Loaded &) = delete;
    const uint8_t *Row(int y) const { return (const uint8_t *)g.Pixels + (intptr_t)y * g.Pitch; }
    // 0x00RRGGBB through the format (a 1-byte pixel through the palette).
    uint32_t Rgb(int x, int y) const
    {
        int r, gr, b;
        GetGraphImagePixel(&g, x, y, &r, &gr, &b, nullptr);
        return (uint32_t)(r << 16 | gr << 8 | b);
    }
    int Alpha(int x, int y) const
    {
        int a;
        GetGraphImagePixel(&g, x, y, nullptr, nullptr, nullptr, &a);
        return a;
    }
};

// One loader over a memory stream of the bytes, as the front end runs it.
inline int LoadWith(ImageLoader loader, const Bytes &file, GraphImage *image)
{
    MemoryStream *m = OpenMemoryStream(file.data(), (int)file.size());
    DataStream s = {*GetMemoryStreamTable(), m};
    memset(image, 0, sizeof *image);
    int r = loader(&s, image);
    CloseMemoryStream(m);
    return r;
}

// The whole chain from memory.
inline int LoadAny(const Bytes &file, GraphImage *image, int mirror = 0)
{
    return ReadGraphImage(nullptr, file.data(), (int)file.size(), 1, image, mirror);
}

inline Bytes Cut(const Bytes &b, size_t n) { return Bytes(b.begin(), b.begin() + (n < b.size() ? n : b.size())); }

// Also puts back the image settings (user loaders, DIB depth) a test changed.
struct LoaderTest : testing::Test {
    int Blocks = 0;
    ImageState SavedImages = Images;
    void SetUp() override
    {
        FillStreamTables();
        Blocks = TrackedBlockCount();
    }
    void TearDown() override
    {
        Images = SavedImages;
        EXPECT_EQ(Blocks, TrackedBlockCount()) << "tracked blocks were left behind";
    }
};
