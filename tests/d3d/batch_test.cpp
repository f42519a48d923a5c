// The vertex batch over the fake: each format's capacity boundary, the flags
// that discard a batch and those that do not, the indexed grid and the
// reservation of vertices.
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d_fixture.h"

using Lines = std::vector<std::string>;

// A batch of the format holding `count` vertices, as a run of draws leaves it.
static void FillBatch(D3DDeviceRecord &d, int format, int count)
{
    d.Batch.Format = format;
    ResetBatch(&d);
    d.Batch.Primitive = PrimitiveTriangleList;
    AdvanceBatch(&d, count);
}

TEST_F(D3DTest, EachFormatTakesSixMoreUntilItsBufferIsFull)
{
    struct Case {
        int Format, Capacity, Size;
        const char *Draw;
    } cases[] = {
        {VertexFormatColor, 3225, 20, "DRAW 4 0x44 3225"},
        {VertexFormatScreen, 2340, 28, "DRAW 4 0x144 2340"},
        {VertexFormatBlend, 1638, 40, "DRAW 4 0x2C4 1638"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Format);
        D3DDeviceRecord &d = Device();
        uint8_t *start = (uint8_t *)d.Buffers[c.Format];
        // Capacity − 6 queued: the next six still fit.
        FillBatch(d, c.Format, c.Capacity - 6);
        Fake.Clear();
        EXPECT_EQ(start + (c.Capacity - 6) * c.Size, MakeBatchRoom(&d));
        AdvanceBatch(&d, 6);
        EXPECT_TRUE(Fake.Calls.empty());
        EXPECT_EQ(c.Capacity, d.Batch.Count);
        // Full: the batch goes first, and the six start the buffer again.
        EXPECT_EQ(start, MakeBatchRoom(&d));
        EXPECT_EQ((Lines{c.Draw}), Fake.Calls);
        EXPECT_EQ(0, d.Batch.Count);
        ASSERT_EQ(1u, Fake.Draws.size());
        EXPECT_EQ((size_t)c.Capacity * c.Size, Fake.Draws[0].Vertices.size());
    }
}

TEST_F(D3DTest, FlushesDiscardUnderQuitAndNoDrawButMakingRoomDoesNot)
{
    D3DDeviceRecord &d = Device();
    for (int which = 0; which < 2; which++) {
        SCOPED_TRACE(which ? "no draw" : "quit");
        if (which) d.NoDraw = 1;
        else SetQuitRequestedForTest(1);
        FillBatch(d, VertexFormatColor, 12);
        Fake.Clear();
        EXPECT_EQ(0, G_D3D_FlushDeviceBatch(Current()));
        EXPECT_TRUE(Fake.Calls.empty());
        EXPECT_EQ(0, d.Batch.Count);
        EXPECT_EQ(d.Buffers[VertexFormatColor], (void *)d.Batch.WritePointer);

        // A full buffer is drawn whatever the flags say.
        FillBatch(d, VertexFormatColor, ColorVertexCapacity);
        MakeBatchRoom(&d);
        EXPECT_EQ(1, Fake.Counts("DRAW"));
        SetQuitRequestedForTest(0);
        d.NoDraw = 0;
    }
    // Another primitive queued sends the batch before six triangle-list vertices.
    FillBatch(d, VertexFormatColor, 12);
    d.Batch.Primitive = PrimitiveTriangleStrip;
    Fake.Clear();
    MakeBatchRoom(&d);
    EXPECT_EQ((Lines{"DRAW 5 0x44 12"}), Fake.Calls);
    EXPECT_EQ((int)PrimitiveTriangleList, d.Batch.Primitive);
}

// The indices of a grid by its rule: for each pair of rows the strip of
// (below, above) pairs, strips joined by repeating the last index of one and
// the first of the next.
static std::vector<uint16_t> ReferenceGridIndices(int w, int h)
{
    std::vector<uint16_t> all;
    for (int r = 0; r + 1 < h; r++) {
        std::vector<uint16_t> strip;
        for (int i = 0; i < w; i++) {
            strip.push_back((uint16_t)((r + 1) * w + i));
            strip.push_back((uint16_t)(r * w + i));
        }
        if (!all.empty()) {
            all.push_back(all.back());
            all.push_back(strip.front());
        }
        all.insert(all.end(), strip.begin(), strip.end());
    }
    return all;
}

TEST_F(D3DTest, GridIndices)
{
    static ScreenVertex grid[64 * 64];
    EXPECT_EQ((std::vector<uint16_t>{2, 0, 3, 1}), ReferenceGridIndices(2, 2));
    EXPECT_EQ((std::vector<uint16_t>{3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5}), ReferenceGridIndices(3, 3));
    for (int n : {2, 3, 8}) {
        SCOPED_TRACE(n);
        Fake.Clear();
        ASSERT_EQ(0, G_D3D_DrawVertexGrid(grid, n, n, Current()));
        ASSERT_EQ(1u, Fake.Draws.size());
        EXPECT_EQ((uint32_t)PrimitiveTriangleStrip, Fake.Draws[0].Primitive);
        EXPECT_EQ(ScreenVertexFvf, Fake.Draws[0].Fvf);
        EXPECT_EQ((uint32_t)(n * n), Fake.Draws[0].Count);
        EXPECT_EQ(ReferenceGridIndices(n, n), Fake.Draws[0].Indices);
    }
}

TEST_F(D3DTest, GridsSplitAtAThousandIndicesAndRefuseWhatCannotFit)
{
    static ScreenVertex grid[499 * 3];
    // Each row pair of 499 columns takes 998 indices: the second pair is a
    // strip of its own.
    Fake.Clear();
    ASSERT_EQ(0, G_D3D_DrawVertexGrid(grid, 499, 3, Current()));
    ASSERT_EQ(2u, Fake.Draws.size());
    EXPECT_EQ(999u, Fake.Draws[0].Indices.size());
    EXPECT_EQ(998u, Fake.Draws[1].Indices.size());
    EXPECT_EQ(499 * 2, Fake.Draws[1].Indices[0]);
    EXPECT_EQ(499, Fake.Draws[1].Indices[1]);
    // The queued batch goes before the grid, which does not enter it.
    FillBatch(Device(), VertexFormatColor, 6);
    Fake.Clear();
    ASSERT_EQ(0, G_D3D_DrawVertexGrid(grid, 2, 2, Current()));
    EXPECT_EQ((Lines{"DRAW 4 0x44 6", "DRAWINDEXED 5 0x144 4 4"}), Fake.Calls);

    for (auto size : {std::make_pair(500, 2), std::make_pair(1, 8), std::make_pair(8, 1), std::make_pair(400, 200)})
        EXPECT_EQ(-1, G_D3D_DrawVertexGrid(grid, size.first, size.second, Current()));
    EXPECT_EQ(-1, G_D3D_DrawVertexGrid(grid, 2, 2, 1));
}

TEST_F(D3DTest, ReservedVertices)
{
    D3DDeviceRecord &d = Device();
    d.Batch.Format = VertexFormatScreen;
    ResetBatch(&d);
    Fake.Clear();
    void *p = G_D3D_ReserveBatchVertices(Current(), 10, PrimitiveTriangleStrip);
    EXPECT_EQ(d.Buffers[VertexFormatScreen], p);
    EXPECT_EQ((int)PrimitiveTriangleStrip, d.Batch.Primitive);
    AdvanceBatch(&d, 10);
    // The same primitive follows on; another sends the batch first.
    EXPECT_EQ((void *)d.Batch.WritePointer, G_D3D_ReserveBatchVertices(Current(), 4, PrimitiveTriangleStrip));
    EXPECT_EQ(d.Buffers[VertexFormatScreen], G_D3D_ReserveBatchVertices(Current(), 4, PrimitiveTriangleList));
    EXPECT_EQ((Lines{"DRAW 5 0x144 10"}), Fake.Calls);
    // More than a whole buffer is never given.
    EXPECT_EQ(nullptr, G_D3D_ReserveBatchVertices(Current(), ScreenVertexCapacity + 1, PrimitiveTriangleList));
    EXPECT_EQ(nullptr, G_D3D_ReserveBatchVertices(2, 6, PrimitiveTriangleList));
}
