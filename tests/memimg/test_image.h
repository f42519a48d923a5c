// Images for the blit tests: MEMIMGs with a chosen pitch (exact rows, so that
// reading past the last pixel leaves the block, or rows with padding), whose
// padding is poisoned under AddressSanitizer, so that a loop that touches any
// byte outside the image's pixels fails the test.
#pragma once
#include "memimg/memimg.h"
#include <gtest/gtest.h>
#include <random>
#include <string.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORVA_TEST_ASAN 1
#endif
#ifdef MORVA_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

struct TestImage {
    MEMIMG m;
    int RowBytes;
    bool Poisoned = false;

    // padding: bytes after each row's pixels, rounded up to whole pixels (a
    // pitch is a multiple of the pixel size); -1 for SetupMEMIMG's own pitch.
    TestImage(int kind, int w, int h, int palette = 0, int alpha = 0, int padding = -1, int extras = 0)
    {
        memset(&m, 0, sizeof m);
        int bpp = palette ? 1 : kind == MemImgColor16 ? (alpha ? 4 : 2) : kind == MemImgColor32 ? 4 : kind == MemImgMono8 ? 1 : 2;
        RowBytes = w * bpp;
        if (padding > 0) padding = (padding + bpp - 1) / bpp * bpp;
        EXPECT_EQ(0, SetupMEMIMG(&m, w, h, padding < 0 ? -1 : RowBytes + padding, 0, kind, palette, alpha, extras));
        Poison();
    }
    TestImage(const TestImage &) = delete;
    ~TestImage()
    {
        Unpoison();
        FreeMEMIMG(&m);
    }

    void Poison()
    {
#ifdef MORVA_TEST_ASAN
        for (int y = 0; y < m.Height; y++)
            ASAN_POISON_MEMORY_REGION(m.Pixels + (size_t)y * m.Pitch + RowBytes, (size_t)(m.Pitch - RowBytes));
        Poisoned = true;
#endif
    }
    void Unpoison()
    {
#ifdef MORVA_TEST_ASAN
        if (Poisoned) ASAN_UNPOISON_MEMORY_REGION(m.Pixels, (size_t)m.Pitch * m.Height);
        Poisoned = false;
#endif
    }

    uint8_t *Row(int y) const { return m.Pixels + (size_t)y * m.Pitch; }
    uint32_t At(int x, int y) const
    {
        uint32_t v = 0;
        memcpy(&v, Row(y) + x * (RowBytes / (m.Width ? m.Width : 1)), (size_t)(RowBytes / (m.Width ? m.Width : 1)));
        return v;
    }
    void Set(int x, int y, uint32_t v)
    {
        memcpy(Row(y) + x * (RowBytes / (m.Width ? m.Width : 1)), &v, (size_t)(RowBytes / (m.Width ? m.Width : 1)));
    }
    // The pixels' bytes, row by row, without padding.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < m.Height; y++) out.insert(out.end(), Row(y), Row(y) + RowBytes);
        return out;
    }
    void SetBytes(const std::vector<uint8_t> &bytes)
    {
        for (int y = 0; y < m.Height; y++) memcpy(Row(y), bytes.data() + (size_t)y * RowBytes, (size_t)RowBytes);
    }
    void FillRandom(std::mt19937 &rng)
    {
        for (int y = 0; y < m.Height; y++)
            for (int i = 0; i < RowBytes; i++) Row(y)[i] = (uint8_t)rng();
    }
};

// FNV-1a over bytes, for pinned checksums.
inline uint32_t HashBytes(uint32_t h, const std::vector<uint8_t> &bytes)
{
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}
