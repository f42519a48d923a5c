// Image files into graphs under Wine, in software rendering and on DirectDraw
// surfaces: from a plain file, an archive member and memory, with the "_a"
// companion's alpha; the edge cases of the image-to-graph conversion; colour
// keys of keyed BMPs; and graphs reloaded from their files after the device
// was lost.
#include "archive_fixture.h"
#include "file/file_access.h"
#include "graph_fixture.h"
#include "graphics/draw_setters.h"
#include "graphics/graphics_start.h"
#include "graphics/image_graph.h"
#include "graphics/screen_surfaces.h"
#include "image/image_loader.h"
#include "image_writers.h"
#include <string>
#include <vector>

namespace {

// A 24-bit BMP of the picture, and the picture itself to compare with.
Bytes BmpOf(const TestImage &picture)
{
    BmpRecipe recipe;
    recipe.Width = picture.g.Width;
    recipe.Height = picture.g.Height;
    recipe.BitCount = 24;
    std::vector<uint32_t> values;
    for (int y = 0; y < recipe.Height; y++)
        for (int x = 0; x < recipe.Width; x++) values.push_back(picture.Rgb(x, y));
    recipe.Data = PackBmpRows(values, recipe.Width, recipe.Height, 24);
    return WriteBmp(recipe);
}

// Grey levels of their own at every pixel: the companion's alpha.
int AlphaAt(int x, int y) { return (x * 13 + y * 29) & 0xFF; }

struct Source {
    const char *Name;
    const char *File;  // null: from memory
};

class GraphFiles : public GraphTest, public testing::WithParamInterface<Render> {
protected:
    TestImage Picture{40, 30};
    TestImage Grey{40, 30};
    Bytes PictureFile, GreyFile;

    void SetUp() override
    {
        GraphTest::SetUp();
        Picture.FillPattern(7);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) Grey.Set(x, y, (uint32_t)AlphaAt(x, y) * 0x010101);
        PictureFile = BmpOf(Picture);
        GreyFile = BmpOf(Grey);
        // Once a run: a started library keeps its archives open.
        static bool written = false;
        if (!written) WriteFiles();
        written = true;
        StartIn(GetParam());
    }

    void WriteFiles()
    {
        WriteBytes("PIC.BMP", PictureFile);
        WriteBytes("ALPHA.BMP", PictureFile);
        WriteBytes("ALPHA_a.BMP", GreyFile);
        std::vector<MvaEntry> entries(2);
        entries[0].Path = "ALPHA.BMP";
        entries[0].Data = PictureFile;
        entries[0].Compress = true;
        entries[1].Path = "ALPHA_a.BMP";
        entries[1].Data = GreyFile;
        WriteBytes("DATA.MVA", WriteMva(entries));
    }

    // The file as a graph through the loader, the graph for the image and the
    // transfer that names the file.
    int Load(const char *file, bool fromMemory, int *loadResult)
    {
        GraphImage image = {}, alpha = {};
        *loadResult = fromMemory ? ReadGraphImageWithAlpha(nullptr, PictureFile.data(), (int)PictureFile.size(), 1,
                                                           GreyFile.data(), (int)GreyFile.size(), 1, &image, &alpha, 0)
                                 : ReadGraphImageWithAlpha(file, nullptr, 0, 0, nullptr, 0, 0, &image, &alpha, 0);
        if (*loadResult == -1) return -1;
        GraphImage *a = *loadResult == 0 ? &alpha : nullptr;
        int g = CreateGraphForGraphImage(&image, a, 0);
        if (g > 0 && TransferImageToGraph(nullptr, nullptr, nullptr, file, 0, &image, a, 0, 0, g, 0) != 0) g = -1;
        FreeGraphImage(&image);
        FreeGraphImage(&alpha);
        return g;
    }

    int AlphaMismatches(int g)
    {
        int bad = 0;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) bad += GraphAlpha(g, x, y) != AlphaAt(x, y);
        return bad;
    }
};

INSTANTIATE_TEST_SUITE_P(Software, GraphFiles, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, GraphFiles, testing::Values(Render::DirectDraw));

}  // namespace

TEST_P(GraphFiles, FilesBecomeGraphsWithTheirAlpha)
{
    const Source sources[] = {{"plain", "ALPHA.BMP"}, {"archive", "DATA\\ALPHA.BMP"}, {"memory", nullptr}};
    char directory[260];
    GetDataFileDir(directory);
    for (const Source &s : sources) {
        SCOPED_TRACE(s.Name);
        int loaded;
        int g = Load(s.File, s.File == nullptr, &loaded);
        ASSERT_GT(g, 0);
        EXPECT_EQ(0, loaded);
        GraphRecord *r = GetGraphRecord(g);
        EXPECT_EQ(1, r->Format.AlphaChFlag);
        EXPECT_EQ(0, Mismatches(g, Picture.g));
        EXPECT_EQ(0, AlphaMismatches(g));
        EXPECT_STREQ(s.File ? s.File : "", r->FileName);
        EXPECT_STREQ(directory, r->Directory);
    }
    // Without a companion: no alpha channel, and on DirectDraw a surface.
    int loaded;
    int g = Load("PIC.BMP", false, &loaded);
    EXPECT_EQ(1, loaded);
    EXPECT_EQ(0, GetGraphRecord(g)->Format.AlphaChFlag);
    EXPECT_EQ(GetParam() == Render::DirectDraw ? 0 : 1, DataOf(g)->MemImgFlag);
    EXPECT_EQ(0, Mismatches(g, Picture.g));
}

// The source position is where the graph's top-left pixel comes from; a graph
// reaching past the image takes only what the image has.
TEST_P(GraphFiles, TransfersFromAPositionStayInsideTheImage)
{
    GraphImage image = {};
    ASSERT_EQ(0, ReadGraphImage("PIC.BMP", nullptr, 0, 0, &image, 0));
    int g = CreateSizedGraph(16, 16, 0, 0, 0);
    FillGraph(g, 0x123456);
    ASSERT_EQ(0, TransferImageToGraph(nullptr, nullptr, nullptr, "PIC.BMP", 0, &image, nullptr, 30, 20, g, 0));
    EXPECT_EQ(0, Mismatches(g, Picture.g, 30, 20, 0, 0, 10, 10));
    int untouched = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) untouched += (x >= 10 || y >= 10) && GraphRgb(g, x, y) == Kept(g, 0x123456);
    EXPECT_EQ(16 * 16 - 100, untouched);
    EXPECT_EQ(30, GetGraphRecord(g)->SourceX);
    FreeGraphImage(&image);
}

TEST_P(GraphFiles, ImageToGraphEdgeCases)
{
    TestImage small(8, 8);
    Bytes before((const uint8_t *)Picture.g.Pixels, (const uint8_t *)Picture.g.Pixels + Picture.g.Pitch * 30);
    int count = GraphTable.Count;
    EXPECT_EQ(-1, ConvertGraphImageToGraph(&Picture.g, &small.g, 0, 1, 1));
    EXPECT_EQ(count, GraphTable.Count);
    EXPECT_EQ(0, memcmp(before.data(), Picture.g.Pixels, before.size()));

    // Both flags mirror the graph; the caller's image comes back as it was.
    int mirrored = ConvertGraphImageToGraph(&Picture.g, nullptr, 0, 1, 1);
    ASSERT_GT(mirrored, 0);
    EXPECT_EQ(0, memcmp(before.data(), Picture.g.Pixels, before.size()));
    int wrong = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) wrong += GraphRgb(mirrored, x, y) != Kept(mirrored, Picture.Rgb(39 - x, y));
    EXPECT_EQ(0, wrong);
    int plain = ConvertGraphImageToGraphDefault(&Picture.g);
    EXPECT_EQ(0, Mismatches(plain, Picture.g));
    EXPECT_STREQ("", GetGraphRecord(plain)->FileName);

    // The top-left pixel as the key colour, for this conversion only.
    CornerPixelKeyColor = 1;
    Draw.NewGraph.TransColor = 0x00FF00;
    int cornered = ConvertSingleGraphImageToGraph(&Picture.g, 0, 0, 0);
    CornerPixelKeyColor = 0;
    EXPECT_EQ(0x00FF00u, Draw.NewGraph.TransColor);
    EXPECT_EQ(Picture.Rgb(0, 0), DataOf(cornered)->TransColor);

    // A transfer that fails leaves no graph.
    if (GetParam() == Render::DirectDraw) {
        Seam.Answer = [](DDCall *c) { return c->Id == DDCallLock ? DDERR_SURFACEBUSY : DD_OK; };
        count = GraphTable.Count;
        EXPECT_EQ(-1, ConvertGraphImageToGraph(&Picture.g, nullptr, 0, 0, 0));
        EXPECT_EQ(count, GraphTable.Count);
        Seam.Answer = nullptr;
    }
}

// With the key-alpha pass on, key pixels become transparent and take the
// colour of their last opaque neighbour.
TEST_P(GraphFiles, KeyColourBecomesAlpha)
{
    TestImage image(4, 3);
    const uint32_t K = 0xFF00FF, A = 0x204060, B = 0x80A0C0;
    const uint32_t pixels[3][4] = {{A, K, B, K}, {K, K, K, K}, {A, A, K, B}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) image.Set(x, y, pixels[y][x]);
    Draw.NewGraph.TransColor = K;
    Draw.NewGraph.KeyAlphaPass = 1;
    int g = ConvertGraphImageToGraph(&image.g, nullptr, 0, 0, 0);
    Draw.NewGraph.KeyAlphaPass = 0;
    ASSERT_GT(g, 0);
    EXPECT_EQ(1, GetGraphRecord(g)->Format.AlphaChFlag);
    // (1, 0) is last written by B at (2, 0), (1, 1) by A at (1, 2), (3, 1) by B at (3, 2).
    const uint32_t colours[3][4] = {{A, B, B, B}, {A, A, B, B}, {A, A, B, B}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(pixels[y][x] == K ? 0 : 255, GraphAlpha(g, x, y));
            EXPECT_EQ(Kept(g, colours[y][x]), GraphRgb(g, x, y));
        }
}

// Magenta-keyed BMPs of 24 and 16 bits in 32-bit graphs: the stored magenta
// equals the key the draws compare with.
TEST_P(GraphFiles, KeyedBmpsStoreTheirKey)
{
    BmpRecipe b24;
    b24.Width = 4, b24.Height = 2, b24.BitCount = 24;
    b24.Data = PackBmpRows({0xFF00FF, 0x112233, 0xFF00FF, 0x445566, 0x778899, 0xFF00FF, 0, 0xFFFFFF}, 4, 2, 24);
    BmpRecipe b16;
    b16.Width = 4, b16.Height = 2, b16.BitCount = 16;
    b16.Data = PackBmpRows({0x7C1F, 0x0421, 0x7C1F, 0x1234, 0x4321, 0x7C1F, 0, 0x7FFF}, 4, 2, 16);
    Draw.NewGraph.TransColor = 0xFF00FF;
    for (const BmpRecipe *recipe : {&b24, &b16}) {
        SCOPED_TRACE(recipe->BitCount);
        Bytes file = WriteBmp(*recipe);
        GraphImage image = {};
        ASSERT_EQ(0, ReadGraphImage(nullptr, file.data(), (int)file.size(), 1, &image, 0));
        int g = CreateGraphForGraphImage(&image, nullptr, 0);
        ASSERT_EQ(0, TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &image, nullptr, 0, 0, g, 0));
        FreeGraphImage(&image);
        SurfaceData *d = DataOf(g);
        int pitch;
        void *p;
        const PixelFormat *f;
        ASSERT_EQ(0, LockSurfaceData(PartOf(g)->Data, &pitch, &p, 0, nullptr, &f));
        ASSERT_EQ(4, f->PixelByte);
        uint32_t stored = ((const uint32_t *)p)[0], other = ((const uint32_t *)p)[1];
        UnlockSurfaceData(PartOf(g)->Data, nullptr);
        uint32_t key = d->MemImgFlag ? d->Image.TransColor : EncodeScreenColor(255, 0, 255);
        EXPECT_EQ(key, stored);
        EXPECT_NE(key, other);
    }
}

TEST_P(GraphFiles, SourceNames)
{
    int g = CreateSizedGraph(4, 4, 0, 0, 0);
    char directory[260];
    GetDataFileDir(directory);
    EXPECT_EQ(0, StoreGraphSourceName(g, "A.BMP"));
    EXPECT_STREQ("A.BMP", GetGraphRecord(g)->FileName);
    EXPECT_EQ(0, StoreGraphSourceName(g, nullptr));
    EXPECT_STREQ("", GetGraphRecord(g)->FileName);
    EXPECT_STREQ(directory, GetGraphRecord(g)->Directory);
    std::string longName(66, 'N');
    longName += ".BMP";
    EXPECT_EQ(0, StoreGraphSourceName(g, longName.c_str()));
    EXPECT_STREQ("", GetGraphRecord(g)->FileName);
    EXPECT_STREQ("", GetGraphRecord(g)->Directory);
    EXPECT_EQ(1, GetGraphRecord(g)->SourceTooLong);
    EXPECT_EQ(-1, StoreGraphSourceName(g + 0x10000, "A.BMP"));
}

// The opens that reach the installed file table.
static FileAccessTable InnerFiles;
static std::vector<std::string> Opened;
static int CountingOpen(const char *path, int useCache, int reserved, int async)
{
    Opened.push_back(path);
    return InnerFiles.Open(path, useCache, reserved, async);
}

static int OpensOf(const std::string &name)
{
    int n = 0;
    for (const std::string &p : Opened) n += p == name;
    return n;
}

TEST_P(GraphFiles, GraphsAreReloadedFromTheirFilesAfterALoss)
{
    GraphImage image = {}, shrinking = {};
    ASSERT_EQ(0, ReadGraphImage("PIC.BMP", nullptr, 0, 0, &image, 0));
    // Two graphs cut from one file, one after the other.
    int left = CreateSizedGraph(20, 30, 0, 0, 0), right = CreateSizedGraph(20, 30, 0, 0, 0);
    TransferImageToGraph(nullptr, nullptr, nullptr, "PIC.BMP", 0, &image, nullptr, 0, 0, left, 0);
    TransferImageToGraph(nullptr, nullptr, nullptr, "PIC.BMP", 0, &image, nullptr, 20, 0, right, 0);
    int loaded;
    int member = Load("DATA\\ALPHA.BMP", false, &loaded);
    int unnamed = ConvertGraphImageToGraphDefault(&Picture.g);
    std::string longName(70, 'L');
    int tooLong = CreateSizedGraph(8, 8, 0, 0, 0);
    TransferImageToGraph(nullptr, nullptr, nullptr, longName.c_str(), 0, &image, nullptr, 0, 0, tooLong, 0);
    WriteBytes("SHRINK.BMP", PictureFile);
    ASSERT_EQ(0, ReadGraphImage("SHRINK.BMP", nullptr, 0, 0, &shrinking, 0));
    int shrunk = CreateSizedGraph(16, 14, 0, 0, 0);
    TransferImageToGraph(nullptr, nullptr, nullptr, "SHRINK.BMP", 0, &shrinking, nullptr, 16, 16, shrunk, 0);
    FreeGraphImage(&image);
    FreeGraphImage(&shrinking);
    TestImage small(8, 8);
    small.FillPattern(1);
    WriteBytes("SHRINK.BMP", BmpOf(small));

    InnerFiles = InstalledFileAccess;
    FileAccessTable counting = InnerFiles;
    counting.Open = CountingOpen;
    InstallFileAccessTable(&counting);
    Opened.clear();
    // The surfaces report themselves lost; the display change restores the device.
    Seam.Answer = [](DDCall *c) { return c->Id == DDCallIsLost ? DDERR_SURFACELOST : DD_OK; };
    RestoreAllSurface2D();
    Seam.Answer = nullptr;
    int w, h, depth;
    GetScreenSizeAndDepth(&w, &h, &depth);
    SendMessageA(Window, WM_DISPLAYCHANGE, depth, MAKELPARAM(w + 8, h + 8));
    InstallFileAccessTable(&InnerFiles);
    EXPECT_NE(std::string::npos, Log->File().find("グラフィックを復帰します"));

    EXPECT_EQ(1, OpensOf("PIC.BMP"));
    EXPECT_EQ(1, OpensOf("DATA\\ALPHA.BMP"));
    EXPECT_EQ(0, OpensOf(longName));
    EXPECT_EQ(1, OpensOf("SHRINK.BMP"));
    EXPECT_EQ(0, Mismatches(left, Picture.g, 0, 0));
    EXPECT_EQ(0, Mismatches(right, Picture.g, 20, 0));
    EXPECT_EQ(0, Mismatches(member, Picture.g));
    EXPECT_EQ(0, AlphaMismatches(member));
    for (int g : {left, right, member, tooLong, shrunk}) EXPECT_EQ(0, GetGraphRecord(g)->Lost) << g;
    EXPECT_EQ(1, GetGraphRecord(unnamed)->Lost);
}
