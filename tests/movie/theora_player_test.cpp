// The Theora player over in-memory files: the open's page walk and refusals,
// the stock its thread keeps, seeks and advances against a sequential decode,
// and the ways the thread ends or gives up without leaving the owner waiting.
#include "movie/theora_scan.h"
#include "movie_test_support.h"
#include "theora_reference.h"
#include <random>
#include <string.h>

namespace {

struct TheoraPlayerTest : TheoraTest {};

// Waits until the owner's current frame is stocked and converted, as a
// refresh would, and compares its luma with the sequential decode.
void ExpectCurrentFrame(TheoraContext *c, const ReferenceDecode &reference, const char *what)
{
    int current = GetTheoraCurrentFrame(c);
    PrepareTheoraFrame(c, 1, 0);
    ASSERT_TRUE(SlotOf(c, current)) << what << ": frame " << current << " not stocked";
    EXPECT_TRUE(StockedLuma(c, current) == reference.Luma[current]) << what << ": frame " << current;
}

TEST_F(TheoraPlayerTest, PageAndKeyTablesEqualAPageWalk)
{
    for (Fixture which : {Fixture::Plain, Fixture::Sound, Fixture::SmallPages, Fixture::EmptyPackets}) {
        SCOPED_TRACE((int)which);
        const MovieBytes &bytes = FixtureBytes(which);
        ReferenceTables want = WalkTheoraPages(bytes);
        OpenedMovie movie(bytes);
        TheoraContext *c = movie.Context;
        ASSERT_TRUE(c);
        ASSERT_EQ(c->TotalFrames, 40);
        ASSERT_EQ(c->PageCount, (int)want.Pages.size());
        for (int i = 0; i < c->PageCount; i++) {
            const MoviePageInfo &p = c->Pages[i];
            const ReferencePage &w = want.Pages[i];
            EXPECT_EQ(p.Offset, w.Offset) << "page " << i;
            EXPECT_EQ(p.FirstFrame, w.FirstFrame) << "page " << i;
            EXPECT_EQ(p.KeyFlag, w.KeyFlag) << "page " << i;
            EXPECT_EQ(p.FrameCount, w.FrameCount) << "page " << i;
        }
        for (int f = 0; f < 40; f++) EXPECT_EQ(c->KeyFrames[f], want.Keys[f]) << "frame " << f;
        EXPECT_EQ(c->KeyFrames[0], 1);
        TheoraMovieInfo info;
        GetTheoraMovieInfo(c, &info);
        EXPECT_EQ(info.FramesPerSecond, 10.0);
        EXPECT_EQ(info.TotalFrames, 40);
        EXPECT_EQ(info.Width, 64);
        EXPECT_EQ(info.Height, 48);
    }
}

TEST_F(TheoraPlayerTest, ThePageWalkSeesWhatTheFixturesPromise)
{
    // Small pages leave pages in the middle of key frames without an entry;
    // the sound track's pages are counted in the offsets; empty packets are
    // frames but not key frames.
    ReferenceTables small = WalkTheoraPages(FixtureBytes(Fixture::SmallPages));
    int pages = 0;
    for (size_t at = 0; at + 27 <= FixtureBytes(Fixture::SmallPages).size(); pages++) {
        const uint8_t *h = &FixtureBytes(Fixture::SmallPages)[at];
        size_t size = 27 + h[26];
        for (int i = 0; i < h[26]; i++) size += h[27 + i];
        at += size;
    }
    EXPECT_GT(pages, (int)small.Pages.size() + 3) << "no page without a frame end";
    int continued = 0;
    for (const ReferencePage &p : small.Pages) continued += FixtureBytes(Fixture::SmallPages)[p.Offset + 5] & 1;
    EXPECT_GT(continued, 3) << "too few entries whose page starts with a packet's tail";
    ReferenceTables empty = WalkTheoraPages(FixtureBytes(Fixture::EmptyPackets));
    EXPECT_EQ(empty.Keys.size(), 40u);
    EXPECT_EQ(empty.Keys[5], 0);
    EXPECT_EQ(empty.Keys[39], 0);
}

TEST_F(TheoraPlayerTest, FilesThatAreNoTheoraMovieAreRefusedSilently)
{
    MovieBytes notOgg(5000, 'x');
    memcpy(notOgg.data(), "RIFF", 4);
    MovieBytes truncated = FixtureBytes(Fixture::Plain);
    truncated.resize(300);  // inside the headers
    MovieBytes garbage = {'O', 'g', 'g', 'S', 1, 2, 3};
    struct Case {
        const char *Name;
        MovieBytes Bytes;
        bool ReadToEnd;
    } cases[] = {
        {"not Ogg", notOgg, false},
        {"Vorbis only", MakeVorbisOnly(1.0), true},
        {"headers only", FixtureBytes(Fixture::HeadersOnly), true},
        {"cut in the headers", truncated, true},
        {"OggS then garbage", garbage, true},
        {"empty", {}, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        Log.Clear();
        OpenedMovie movie(k.Bytes);
        EXPECT_FALSE(movie.Context);
        MemoryFile *f = movie.Memory();
        if (k.ReadToEnd) {
            EXPECT_EQ(f->Position, f->Bytes.size());
        } else {
            EXPECT_EQ(f->Reads.load(), 1) << "more than the one 4-byte read";
            EXPECT_EQ(f->FirstReads[0], 4u);
        }
        EXPECT_EQ(Log.Text(), "");
    }
}

// A refusal says whether the file holds a Theora stream: such a file is the
// player's alone to judge (the open fails without DirectShow); any other
// file may go on to DirectShow.
TEST_F(TheoraPlayerTest, ARefusalTellsATheoraStreamFromAnyOtherFile)
{
    TheoraClaims huge;
    huge.MacroblockWidth = huge.MacroblockHeight = 65535;
    huge.PictureWidth = huge.PictureHeight = 1048560;
    TheoraClaims noRate;
    noRate.FpsNumerator = 0;
    MovieBytes truncated = FixtureBytes(Fixture::Plain);
    truncated.resize(300);
    MovieBytes notOgg(5000, 'x');
    memcpy(notOgg.data(), "RIFF", 4);
    const char *frameSize = "Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n";
    struct Case {
        const char *Name;
        MovieBytes Bytes;
        int Refused;  // the report of a refusal
        const char *Log;
    } cases[] = {
        {"1048560 x 1048560", ClaimInTheoraHeader(FixtureBytes(Fixture::Plain), huge), 1, frameSize},
        {"frame rate 0", ClaimInTheoraHeader(FixtureBytes(Fixture::Plain), noRate), 1, ""},
        {"headers only", FixtureBytes(Fixture::HeadersOnly), 1, ""},
        {"cut in the headers", truncated, 1, ""},
        {"Vorbis only", MakeVorbisOnly(0.5), 0, ""},
        {"not Ogg", notOgg, 0, ""},
        {"empty", {}, 0, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        Log.Clear();
        int file = AddMemoryFile(k.Bytes);
        int refused = -1;
        TheoraContext *c = OpenTheoraMovie(&MemoryFileTable, file, 10, &refused);
        EXPECT_FALSE(c);
        if (c) CloseTheoraMovie(c);
        EXPECT_EQ(refused, k.Refused);
        EXPECT_EQ(Log.Text(), k.Log);
        RemoveMemoryFile(file);
    }
    // A movie the player takes reports no refusal.
    int file = AddMemoryFile(FixtureBytes(Fixture::Sound));
    int refused = -1;
    TheoraContext *c = OpenTheoraMovie(&MemoryFileTable, file, 10, &refused);
    EXPECT_TRUE(c);
    EXPECT_EQ(refused, 0);
    if (c) CloseTheoraMovie(c);
    RemoveMemoryFile(file);
}

TEST_F(TheoraPlayerTest, StocksTheFirstTenFramesThenTheWindowAhead)
{
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    std::set<int> first;
    for (int f = 0; f < 10; f++) first.insert(f);
    ASSERT_TRUE(WaitFor([&] { return c->ThreadState.load() == TheoraFull; }));
    EXPECT_EQ(StockedFrames(c), first);

    AdvanceTheoraMovie(c, 1);
    std::set<int> next = first;
    next.erase(0);
    next.insert(10);
    EXPECT_TRUE(WaitFor([&] { return StockedFrames(c) == next && c->ThreadState.load() == TheoraFull; }));

    // Beyond the stock: the thread skips to the frame (decoding from the last
    // key frame among the skipped ones) and stocks it.
    AdvanceTheoraMovie(c, 25);
    EXPECT_EQ(GetTheoraCurrentFrame(c), 26);
    EXPECT_TRUE(WaitFor([&] { return StockedFrames(c).count(26) == 1; }));
    ReferenceDecode reference = DecodeAllFrames(FixtureBytes(Fixture::Plain));
    ExpectCurrentFrame(c, reference, "skip");
    EXPECT_TRUE(WaitFor([&] {
        std::set<int> s = StockedFrames(c);
        return c->ThreadState.load() == TheoraFull && s.size() == 10 && *s.begin() == 26 && *s.rbegin() == 35;
    }));
}

TEST_F(TheoraPlayerTest, EverySeekTargetShowsTheSequentialDecode)
{
    std::mt19937 random(31);
    for (Fixture which : {Fixture::Plain, Fixture::SmallPages, Fixture::EmptyPackets, Fixture::Sound}) {
        SCOPED_TRACE((int)which);
        ReferenceDecode reference = DecodeAllFrames(FixtureBytes(which));
        ASSERT_EQ(reference.Luma.size(), 40u);
        OpenedMovie movie(FixtureBytes(which));
        ASSERT_TRUE(movie.Context);
        std::vector<int> targets;
        for (int t = 0; t < 40; t++) targets.push_back(t);
        std::shuffle(targets.begin(), targets.end(), random);
        for (int t : targets) {
            SeekTheoraMovie(movie.Context, t);
            ExpectCurrentFrame(movie.Context, reference, "seek");
        }
    }
}

TEST_F(TheoraPlayerTest, ARandomRunOfSeeksAndAdvancesShowsTheSequentialDecode)
{
    std::mt19937 random(1031);
    // Movies shorter than the stock too: there the window wraps onto itself.
    struct Case {
        Fixture Which;
        int Stock;
    } cases[] = {{Fixture::SmallPages, 6}, {Fixture::EmptyPackets, 10}, {Fixture::Short, 10}, {Fixture::Short, 3}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << (int)k.Which << " stock " << k.Stock);
        ReferenceDecode reference = DecodeAllFrames(FixtureBytes(k.Which));
        int total = (int)reference.Luma.size();
        OpenedMovie movie(FixtureBytes(k.Which), k.Stock);
        ASSERT_TRUE(movie.Context);
        for (int step = 0; step < 150; step++) {
            int kind = (int)(random() % 4);
            if (kind == 0)
                SeekTheoraMovie(movie.Context, (int)(random() % (total + 6)) - 3);
            else
                AdvanceTheoraMovie(movie.Context,
                                   kind == 1 ? (int)(random() % (total - 1)) + 1 : 1 + (int)(random() % 3) % total);
            ExpectCurrentFrame(movie.Context, reference, "run");
            if (HasFailure()) return;
        }
    }
}

TEST_F(TheoraPlayerTest, SeekAndAdvanceLimits)
{
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    SeekTheoraMovie(c, -5);
    EXPECT_EQ(GetTheoraCurrentFrame(c), 0);
    SeekTheoraMovie(c, 40);
    EXPECT_EQ(GetTheoraCurrentFrame(c), 39);
    SeekTheoraMovie(c, 1000);
    EXPECT_EQ(GetTheoraCurrentFrame(c), 39);
    PrepareTheoraFrame(c, 1, 0);
    // A seek to the current frame does nothing: no pause, the frame stays converted.
    SeekTheoraMovie(c, 39);
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 0), 0);
    SeekTheoraMovie(c, 38);
    AdvanceTheoraMovie(c, 3);
    EXPECT_EQ(GetTheoraCurrentFrame(c), 1);
    AdvanceTheoraMovie(c, 0);
    AdvanceTheoraMovie(c, -4);
    EXPECT_EQ(GetTheoraCurrentFrame(c), 1);
}

TEST_F(TheoraPlayerTest, TheStockWrapsToTheFirstFramesAtTheEnd)
{
    ReferenceDecode reference = DecodeAllFrames(FixtureBytes(Fixture::Plain));
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    SeekTheoraMovie(c, 35);
    PrepareTheoraFrame(c, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return StockedFrames(c) == std::set<int>{35, 36, 37, 38, 39, 0, 1, 2, 3, 4}; }));
    for (int i = 0; i < 8; i++) {
        AdvanceTheoraMovie(c, 1);
        ExpectCurrentFrame(c, reference, "wrap");
    }
    EXPECT_EQ(GetTheoraCurrentFrame(c), 3);
}

TEST_F(TheoraPlayerTest, MovingBackPastTheStockIsServedAsASeek)
{
    // A looping sound brings the owner back to the start while the stock
    // holds the last frames: the thread must not stay Full.
    ReferenceDecode reference = DecodeAllFrames(FixtureBytes(Fixture::Plain));
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    SeekTheoraMovie(c, 20);
    PrepareTheoraFrame(c, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return c->ThreadState.load() == TheoraFull; }));
    AdvanceTheoraMovie(c, 25);  // to frame 5, below the decoder's position
    EXPECT_EQ(GetTheoraCurrentFrame(c), 5);
    ExpectCurrentFrame(c, reference, "back");
}

// The bounds on the real time below tell a call that returns from one that
// waits for the decoding thread to run out, which it never does here: 10 s
// leaves room for the sanitizers on a machine at full load.
const int PromptMs = 10000;

TEST_F(TheoraPlayerTest, CloseWhileDecodingReturnsPromptly)
{
    for (int stock : {1, 10, 40}) {
        OpenedMovie *movie = new OpenedMovie(FixtureBytes(Fixture::SmallPages), stock);
        ASSERT_TRUE(movie->Context);
        AdvanceTheoraMovie(movie->Context, 30);
        auto start = std::chrono::steady_clock::now();
        delete movie;
        EXPECT_LT(ElapsedMs(start), PromptMs);
    }
}

TEST_F(TheoraPlayerTest, AFailingReadEndsTheWaitInsteadOfSpinning)
{
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    movie.Memory()->FailReads = true;  // reads give nothing, Eof stays clear
    auto start = std::chrono::steady_clock::now();
    SeekTheoraMovie(c, 30);
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 0), 0);
    EXPECT_LT(ElapsedMs(start), PromptMs);
    EXPECT_EQ(c->EndOfFile.load(), 1);
    // Frames that need no read come again after a seek.
    movie.Memory()->FailReads = false;
    SeekTheoraMovie(c, 2);
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 0), 1);
    EXPECT_EQ(c->EndOfFile.load(), 0);
}

TEST_F(TheoraPlayerTest, ASeekTargetInNoPageEndsTheThreadAndNobodyWaits)
{
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    // With the thread paused, the total is made to claim frames no page holds.
    c->PauseRequest.store(1);
    ASSERT_TRUE(WaitFor([&] { return c->ThreadState.load() == TheoraPaused; }));
    c->TotalFrames = 100;
    auto start = std::chrono::steady_clock::now();
    SeekTheoraMovie(c, 80);
    EXPECT_TRUE(WaitFor([&] { return c->ThreadState.load() == TheoraEnded; }, PromptMs));
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 0), 0);
    SeekTheoraMovie(c, 3);
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 0), 0);
    EXPECT_LT(ElapsedMs(start), PromptMs);
    c->TotalFrames = 40;
}

// The decoder's output, through the seam, with negative strides and the
// pointers at the top row: the stock keeps the rows top first.
int FlippedYuvOut(theora_state *decoder, yuv_buffer *out)
{
    int r = theora_decode_YUVout(decoder, out);
    static MovieBytes y, u, v;
    y.assign((size_t)out->y_stride * out->y_height, 0);
    u.assign((size_t)out->uv_stride * out->uv_height, 0);
    v.assign((size_t)out->uv_stride * out->uv_height, 0);
    // Row r of the picture at top - r × stride: the rows run upwards in memory.
    for (int row = 0; row < out->y_height; row++)
        memcpy(&y[(size_t)(out->y_height - 1 - row) * out->y_stride], out->y + (intptr_t)row * out->y_stride,
               out->y_width);
    for (int row = 0; row < out->uv_height; row++) {
        memcpy(&u[(size_t)(out->uv_height - 1 - row) * out->uv_stride], out->u + (intptr_t)row * out->uv_stride,
               out->uv_width);
        memcpy(&v[(size_t)(out->uv_height - 1 - row) * out->uv_stride], out->v + (intptr_t)row * out->uv_stride,
               out->uv_width);
    }
    out->y = &y[(size_t)(out->y_height - 1) * out->y_stride];
    out->u = &u[(size_t)(out->uv_height - 1) * out->uv_stride];
    out->v = &v[(size_t)(out->uv_height - 1) * out->uv_stride];
    out->y_stride = -out->y_stride;
    out->uv_stride = -out->uv_stride;
    return r;
}

TEST_F(TheoraPlayerTest, NegativeDecoderStridesAreStockedTopRowFirst)
{
    ReferenceDecode reference = DecodeAllFrames(FixtureBytes(Fixture::Plain));
    TheoraYuvOut = FlippedYuvOut;
    {
        OpenedMovie movie(FixtureBytes(Fixture::Plain), 1);  // one slot: one output in use at a time
        ASSERT_TRUE(movie.Context);
        for (int t : {0, 13, 27}) {
            SeekTheoraMovie(movie.Context, t);
            ExpectCurrentFrame(movie.Context, reference, "flipped");
        }
        EXPECT_EQ(ReadXrgbTag((const uint8_t *)movie.Context->FrameImage.Pixels, movie.Context->FrameImage.Pitch,
                              64, 48),
                  27);
    }
    TheoraYuvOut = theora_decode_YUVout;
}

TEST_F(TheoraPlayerTest, TheFrameImageShowsTheTaggedFrame)
{
    OpenedMovie movie(FixtureBytes(Fixture::EmptyPackets));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    GraphImage *image = GetTheoraFrameImage(c);
    ASSERT_EQ(image->Width, 64);
    ASSERT_EQ(image->Height, 48);
    MovieFixture f = FixtureOptions(Fixture::EmptyPackets);
    for (int t : {0, 5, 6, 7, 21, 33, 39}) {
        SeekTheoraMovie(c, t);
        PrepareTheoraFrame(c, 1, 0);
        EXPECT_EQ(ReadXrgbTag((const uint8_t *)image->Pixels, image->Pitch, 64, 48), ExpectedTag(f, t)) << t;
    }
}

}  // namespace
