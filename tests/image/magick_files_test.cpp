// Files that ImageMagick wrote (tests/image/magick/make_fixtures.sh, run
// before this test) load with the pixels ImageMagick itself reads from them.
#include "loader_fixture.h"
#include <stdio.h>
#include <string>

namespace {

Bytes ReadFile(const std::string &name)
{
    Bytes b;
    FILE *f = fopen(name.c_str(), "rb");
    if (!f) return b;
    uint8_t chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    return b;
}

struct MagickFiles : LoaderTest {};

TEST_F(MagickFiles, LoadWithTheColoursImageMagickReads)
{
    struct Case {
        const char *name;
        bool alpha;
    } cases[] = {
        {"source.png", false}, {"v5.bmp", false},  {"rle8.bmp", false},   {"tc.tga", false}, {"rle.tga", false},
        {"topleft.tga", false}, {"map.tga", false},    {"maprle.tga", false}, {"dds.dds", false}, {"alpha.dds", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = ReadFile(std::string("magick/") + c.name);
        Bytes rgba = ReadFile(std::string("magick/") + c.name + ".rgba");
        ASSERT_FALSE(file.empty()) << "run tests/image/magick/make_fixtures.sh first";
        // The companion file holds 13 × 7 pixels of 4 bytes each, 364 bytes in all. The pixels are
        // stored row after row, top row first, with red, green, blue and alpha in that order.
        ASSERT_EQ(13u * 7 * 4, rgba.size());
        Loaded img;
        ASSERT_EQ(0, LoadAny(file, &img.g));
        ASSERT_EQ(13, img.g.Width);
        ASSERT_EQ(7, img.g.Height);
        for (int y = 0; y < 7; y++) {
            for (int x = 0; x < 13; x++) {
                // Pixel (x, y) starts at byte (y × 13 + x) × 4. For (1, 2) that is (26 + 1) × 4 =
                // 108.
                const uint8_t *p = &rgba[(y * 13 + x) * 4];
                // Packs ImageMagick's red, green and blue as 0xRRGGBB, the form Rgb returns. Alpha
                // is compared only for cases flagged with alpha.
                ASSERT_EQ((uint32_t)(p[0] << 16 | p[1] << 8 | p[2]), img.Rgb(x, y)) << x << ", " << y;
                if (c.alpha) {
                    ASSERT_EQ(p[3], img.Alpha(x, y)) << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace
