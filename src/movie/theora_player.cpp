// The Theora player's owner side: open, close, seek, advance, the accessors,
// and the packet decoding that its thread calls.
#include "movie/theora_player.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "movie/theora_platform.h"
#include "movie/theora_scan.h"
#include <new>
#include <string.h>

// Starts as the library decoder's own output call.
int (*TheoraYuvOut)(theora_state *decoder, yuv_buffer *out) = theora_decode_YUVout;

static TheoraContext *FailOpen(TheoraContext *c, const char *text, int *theoraRefused)
{
    // Tells the caller whether a Theora stream was seen before the failure, whatever stage the
    // open reached.
    if (theoraRefused) *theoraRefused = c->TheoraStreamSeen;
    if (text) WriteLogText(text);
    // The one cleanup path for every failure after the context exists.
    CloseTheoraMovie(c);
    return nullptr;
}

TheoraContext *OpenTheoraMovie(const FileAccessTable *table, int file, int stockSize, int *theoraRefused)
{
    // Cleared first, so a file that is not Ogg at all reports 0.
    if (theoraRefused) *theoraRefused = 0;
    char magic[4];
    // Files that do not begin with an Ogg capture pattern are refused before any allocation; the
    // seek rewinds for the header reader.
    if (table->Read(magic, 1, 4, file) != 4 || memcmp(magic, "OggS", 4) != 0) return nullptr;
    table->Seek(file, 0, 0);

    void *block = MV_ALLOC_ZEROED((int)sizeof(TheoraContext));
    if (!block) return WriteLogText("Theora ムービーデコード処理用のメモリ確保に失敗しました\n"), nullptr;
    // Placement new over the zeroed block constructs the atomic fields.
    TheoraContext *c = new (block) TheoraContext();
    c->HeaderCount = 0;
    // -1 means no frame yet, so SeekTheoraMovie(c, 0) at the end is not skipped as a seek to the
    // current frame.
    c->CurrentFrame.store(-1);
    c->ThreadFrame.store(-1);
    ogg_sync_init(&c->Sync);
    theora_info_init(&c->Info);
    theora_comment_init(&c->Comment);
    c->Files = *table;
    c->File = file;

    if (ReadTheoraHeaders(c) == -1) return FailOpen(c, nullptr, theoraRefused);
    // The frame size from the header is checked before the decoder allocates
    // for it; a refused size fails as the frame image would.
    int bytes;
    if (CheckedImageSize(c->Info.width, c->Info.height, 4, &bytes) != 0)
        return FailOpen(c, "Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n", theoraRefused);

    // The thread starts with a pause asked for, so it decodes nothing while the decoder, page
    // tables and stock are still being built below.
    c->PauseRequest.store(1, std::memory_order_release);
    c->ThreadState.store(TheoraFull, std::memory_order_release);
    if (StartTheoraThread(c, &c->Thread, &c->ThreadId) != 0)
        return FailOpen(c, "Theora ムービーデコード用スレッドの作成に失敗しました\n", theoraRefused);

    if (theora_decode_init(&c->Decoder, &c->Info) != 0) return FailOpen(c, nullptr, theoraRefused);
    ogg_sync_reset(&c->Sync);
    ogg_stream_reset(&c->Stream);
    // The headers were read once already; sync, stream and file are rewound so the page scan
    // starts from byte 0.
    c->Files.Seek(file, 0, 0);

    if (ScanTheoraPages(c) != 0) return FailOpen(c, nullptr, theoraRefused);
    // Nothing may divide by a frame count or a frame rate of 0.
    if (c->Info.fps_numerator == 0 || c->Info.fps_denominator == 0) return FailOpen(c, nullptr, theoraRefused);

    // A missing YUV surface is not an error; only the frame image is required.
    CreateTheoraYuvSurface(c);
    if (CreateMovieFrameImage((int)c->Info.width, (int)c->Info.height, &c->FrameImage) == -1)
        return FailOpen(c, "Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n", theoraRefused);

    c->StockSize = stockSize;
    int stockBytes;
    void *stock = nullptr;
    // A stock size of 0 or less, or one whose byte count CheckedBlockSize refuses, leaves stock
    // null and fails the open.
    if (stockSize > 0 && CheckedBlockSize(stockSize, sizeof(FrameStockSlot), &stockBytes) == 0)
        stock = MV_ALLOC_ZEROED(stockBytes);
    if (!stock) return FailOpen(c, "Theora ムービーデコードフレームストック用のメモリ確保に失敗しました\n", theoraRefused);
    // Each slot's atomics are constructed in the zeroed block; plane pointers start null.
    c->Stock = new (stock) FrameStockSlot[stockSize]();

    // Releases the paused thread towards frame 0, then waits for that frame and converts it both
    // ways, so an open movie has a picture at once.
    SeekTheoraMovie(c, 0);
    PrepareTheoraFrame(c, 1, 1);
    return c;
}

int CloseTheoraMovie(TheoraContext *context)
{
    TheoraContext *c = context;
    if (c->Thread) {
        // Asks the thread to exit and polls until it reports Ended, so nothing below is freed
        // while it still runs.
        c->ExitRequest.store(1, std::memory_order_release);
        while (c->ThreadState.load(std::memory_order_acquire) != TheoraEnded) MovieSleep(1);
        CloseMovieThread(c->Thread);
        c->Thread = nullptr;
    }
    if (c->Stock) {
        for (int i = 0; i < c->StockSize; i++) {
            // Each slot owns its three plane blocks.
            MV_FREE(c->Stock[i].Y);
            MV_FREE(c->Stock[i].U);
            MV_FREE(c->Stock[i].V);
        }
        MV_FREE(c->Stock);
    }
    if (c->YuvSurface) MovieYuvSurfaces->Release(c->YuvSurface);
    MV_FREE(c->Pages);
    MV_FREE(c->KeyFrames);
    if (c->FrameImage.Pixels) FreeMovieFrameImage(&c->FrameImage);
    ogg_stream_clear(&c->Stream);
    theora_clear(&c->Decoder);
    theora_comment_clear(&c->Comment);
    theora_info_clear(&c->Info);
    ogg_sync_clear(&c->Sync);
    MV_FREE(c);
    return 0;
}

int SeekTheoraMovie(TheoraContext *context, int frame)
{
    TheoraContext *c = context;
    // The frame as asked, before clamping, is compared: seeking to the current frame leaves the
    // stock untouched.
    if (frame == c->CurrentFrame.load(std::memory_order_relaxed)) return 0;
    c->ImageConverted = 0;
    c->SurfaceConverted = 0;
    // The thread must confirm the pause before the target and current frame change.
    c->PauseRequest.store(1, std::memory_order_release);
    for (;;) {
        int state = c->ThreadState.load(std::memory_order_acquire);
        if (state == TheoraPaused) break;
        // A thread that has ended never pauses.
        if (state == TheoraEnded) return 0;
        MovieSleep(0);
    }
    // With 100 frames, -5 becomes 0 and 250 becomes 99.
    if (frame < 0) frame = 0;
    if (frame > c->TotalFrames - 1) frame = (int)(c->TotalFrames - 1);
    c->CurrentFrame.store(frame, std::memory_order_release);
    c->SeekTarget.store(frame, std::memory_order_release);
    // Target and current frame are stored before the request, all with release, so a thread that
    // sees the request also sees the target.
    c->SeekRequest.store(1, std::memory_order_release);
    c->PauseRequest.store(0, std::memory_order_release);
    return 0;
}

int AdvanceTheoraMovie(TheoraContext *context, int count)
{
    TheoraContext *c = context;
    if (count <= 0) return 0;
    int64_t frame = (int64_t)c->CurrentFrame.load(std::memory_order_relaxed) + count;
    // Wraps past the end: from frame 95 of 100, advancing 10 gives 105 - 100 = 5.
    if (frame >= c->TotalFrames) frame -= c->TotalFrames;
    if (frame >= c->TotalFrames) frame %= c->TotalFrames;  // callers pass less than the total
    c->CurrentFrame.store((int)frame, std::memory_order_release);
    // Clearing both flags makes the next PrepareTheoraFrame wait for the new frame and convert it
    // again.
    c->ImageConverted = 0;
    c->SurfaceConverted = 0;
    return 0;
}

GraphImage *GetTheoraFrameImage(TheoraContext *context) { return &context->FrameImage; }
IDirectDrawSurface7 *GetTheoraYuvSurface(TheoraContext *context) { return context->YuvSurface; }

int GetTheoraCurrentFrame(TheoraContext *context)
{
    return context->CurrentFrame.load(std::memory_order_relaxed);
}

int GetTheoraMovieInfo(TheoraContext *context, TheoraMovieInfo *info)
{
    // For example 30000 over 1001 gives about 29.97; open refuses a 0 in either part.
    info->FramesPerSecond = (double)context->Info.fps_numerator / (double)context->Info.fps_denominator;
    info->TotalFrames = (int)(uint32_t)context->TotalFrames;
    info->Width = (int)context->Info.width;
    info->Height = (int)context->Info.height;
    return 0;
}

// The next packet of the Theora stream: 1, or -1 when the file has ended. A
// feed that reads nothing counts as the end too, so that a failing read
// cannot keep the thread spinning.
static int TakeTheoraPacket(TheoraContext *c)
{
    for (;;) {
        int r = ogg_stream_packetout(&c->Stream, &c->Packet);
        if (r > 0) return 1;
        if (r < 0) continue;  // a gap in the stream
        // With no packet left in the stream, the next page from the sync layer is handed to the
        // stream and the loop retries.
        r = ogg_sync_pageout(&c->Sync, &c->Page);
        if (r > 0) {
            ogg_stream_pagein(&c->Stream, &c->Page);
            continue;
        }
        // A negative result means the sync skipped bytes to find a page; retry.
        if (r < 0) continue;
        // At end of file, or when a feed reads nothing, there is no further packet.
        if (c->Files.Eof(c->File)) return -1;
        if (FeedOggSync(c, 4096) == 0) return -1;
    }
}

int DecodeTheoraFrames(TheoraContext *context, int count)
{
    TheoraContext *c = context;
    int d = c->DecoderPosition;
    // Packets before the last key frame among d to d + count - 1 are skipped.
    int lastKey = -1;
    int64_t end = (int64_t)d + count;
    if (end > c->TotalFrames) end = c->TotalFrames;
    for (int64_t f = d < 0 ? 0 : d; f < end; f++)
        if (c->KeyFrames[f]) lastKey = (int)f;
    int key = 0;
    for (int taken = 0; taken < count;) {
        if (TakeTheoraPacket(c) < 0) {
            // The frames taken before the end still count in the position.
            c->DecoderPosition = d;
            return -1;
        }
        if (lastKey == -1 || d + 1 >= lastKey) theora_decode_packetin(&c->Decoder, &c->Packet);
        key = theora_packet_iskeyframe(&c->Packet);
        // Header packets neither count as frames nor move the position.
        if (key < 0) continue;  // header packets do not count
        d++;
        taken++;
    }
    c->DecoderPosition = d;
    // 1 only when the last frame taken was a key frame.
    return key == 1 ? 1 : 0;
}
