// The unused part of a texture larger than its graph, natively: which writes
// spread over it, and the texels they leave there, against a plain rule.
#include "d3d_fixture.h"
#ifdef MORVA_HOST
#include "d3d/d3d_texture_edges.h"
#include <string.h>
#include <vector>

namespace {

const int TextureSize = 16;
const uint8_t Sentinel = 0xA5;

// A 16 × 16 texture of `bytes` per texel with a pitch wider than its rows,
// every texel's bytes marked by the place, and the rule's reading of it after
// a write: beyond the written rectangle, inside the area, the texel of the
// written rectangle nearest to it; everything else as it was.
struct Texture {
    int Bytes, Pitch;
    std::vector<uint8_t> Pixels;
    Texture(int bytes) : Bytes(bytes), Pitch(TextureSize * bytes + 8), Pixels((size_t)Pitch * TextureSize, Sentinel)
    {
        for (int y = 0; y < TextureSize; y++)
            for (int x = 0; x < TextureSize; x++)
                for (int b = 0; b < bytes; b++) *At(x, y, b) = (uint8_t)(x * 16 + y + b * 97);
    }
    uint8_t *At(int x, int y, int b = 0) { return &Pixels[(size_t)y * Pitch + (size_t)x * Bytes + b]; }
};

} // namespace

TEST(TextureEdges, TheAreaReachesTheTextureEdgeOnlyFromTheUsedPartsEdge)
{
    struct Case {
        const char *Name;
        IntRect Written;
        IntRect Area;
    } cases[] = {
        {"the whole used part", {0, 0, 12, 10}, {0, 0, 16, 16}},
        {"a strip at the right edge", {8, 2, 12, 5}, {8, 2, 16, 5}},
        {"a strip at the bottom edge", {2, 6, 7, 10}, {2, 6, 7, 16}},
        {"inside", {2, 2, 7, 5}, {2, 2, 7, 5}},
        {"a derived piece's corner", {4, 3, 12, 10}, {4, 3, 16, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        IntRect a = EdgeRepeatArea(c.Written, 12, 10, TextureSize, TextureSize);
        EXPECT_EQ(c.Area.left, a.left);
        EXPECT_EQ(c.Area.top, a.top);
        EXPECT_EQ(c.Area.right, a.right);
        EXPECT_EQ(c.Area.bottom, a.bottom);
    }
    // A graph that fills its texture has nothing beyond it.
    IntRect full = EdgeRepeatArea({0, 0, 16, 16}, 16, 16, TextureSize, TextureSize);
    EXPECT_EQ(16, full.right);
    EXPECT_EQ(16, full.bottom);
}

TEST(TextureEdges, TexelsBeyondTheWriteRepeatItsLastColumnAndRow)
{
    const IntRect writes[] = {{0, 0, 12, 10}, {8, 2, 12, 5}, {2, 6, 7, 10}, {2, 2, 7, 5}, {0, 0, 1, 1}};
    for (int bytes : {2, 4}) {
        for (const IntRect &w : writes) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, written " << w.left << "," << w.top << " "
                                            << w.right << "," << w.bottom);
            Texture t(bytes), before(bytes);
            IntRect area = EdgeRepeatArea(w, w.right == 1 ? 1 : 12, w.bottom == 1 ? 1 : 10, TextureSize, TextureSize);
            RepeatWrittenEdges(t.At(w.left, w.top), t.Pitch, bytes, area, w);
            for (int y = 0; y < TextureSize; y++)
                for (int x = 0; x < TextureSize; x++) {
                    bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    int fx = inArea && x >= w.right ? w.right - 1 : x, fy = inArea && y >= w.bottom ? w.bottom - 1 : y;
                    ASSERT_EQ(0, memcmp(before.At(fx, fy), t.At(x, y), bytes)) << "texel " << x << "," << y;
                }
            // The bytes past each row stay untouched.
            for (int y = 0; y < TextureSize; y++)
                for (int b = TextureSize * bytes; b < t.Pitch; b++) ASSERT_EQ(Sentinel, t.Pixels[(size_t)y * t.Pitch + b]);
        }
    }
}

#endif
