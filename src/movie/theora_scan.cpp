// Reading a Theora file: feeding libogg from the file table, finding the
// Theora stream and its three headers, and the one pass over the whole file
// that builds the page and key-frame tables.
#include "core/log.h"
#include "core/memory.h"
#include "movie/theora_player.h"
#include "movie/theora_scan.h"
#include <limits.h>
#include <string.h>

int FeedOggSync(TheoraContext *context, int bytes)
{
    char *buffer = ogg_sync_buffer(&context->Sync, bytes);
    if (!buffer) return 0;
    int read = context->Files.Read(buffer, 1, (unsigned)bytes, context->File);
    if (read < 0) read = 0;
    ogg_sync_wrote(&context->Sync, read);
    return read;
}

int OpensTheoraStream(const ogg_page *page)
{
    return ogg_page_bos(page) && page->body_len >= 7 && page->body[0] == 0x80 &&
           memcmp(page->body + 1, "theora", 6) == 0;
}

// The first beginning-of-stream page whose first packet is a Theora header
// becomes the Theora stream; a page of another kind ends the search.
static void FindTheoraStream(TheoraContext *c)
{
    for (;;) {
        if (FeedOggSync(c, 4096) == 0) return;
        int r;
        while ((r = ogg_sync_pageout(&c->Sync, &c->Page)) != 0) {
            if (r < 0) continue;  // bytes skipped to the next page
            if (!ogg_page_bos(&c->Page)) {
                ogg_stream_pagein(&c->Stream, &c->Page);
                return;
            }
            if (OpensTheoraStream(&c->Page)) c->TheoraStreamSeen = 1;
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&c->Page));
            ogg_stream_pagein(&test, &c->Page);
            if (ogg_stream_packetout(&test, &c->Packet) != 1 ||
                theora_decode_header(&c->Info, &c->Comment, &c->Packet) < 0) {
                ogg_stream_clear(&test);
                continue;
            }
            c->Serial = ogg_page_serialno(&c->Page);
            c->Stream = test;  // the state's blocks move with it
            c->HeaderCount = 1;
            return;
        }
    }
}

int ReadTheoraHeaders(TheoraContext *context)
{
    TheoraContext *c = context;
    FindTheoraStream(c);
    while (c->HeaderCount < 3) {
        while (c->HeaderCount < 3) {
            int r = ogg_stream_packetout(&c->Stream, &c->Packet);
            if (r == 0) break;
            if (r < 0) return -1;
            if (theora_decode_header(&c->Info, &c->Comment, &c->Packet) < 0) return -1;
            c->HeaderCount++;
        }
        // One more page after the last header: a file that ends right there
        // holds no frame.
        int r;
        while ((r = ogg_sync_pageout(&c->Sync, &c->Page)) < 0) {
        }
        if (r > 0)
            ogg_stream_pagein(&c->Stream, &c->Page);
        else if (FeedOggSync(c, 4096) == 0)
            return -1;
    }
    return 1;
}

// Grows a tracked table by `more` elements; false when that fails or the size
// would not fit an int.
static bool GrowTable(void **table, int *capacity, int more, int unit)
{
    if (*capacity > INT_MAX / unit - more) return false;
    void *grown = MV_REALLOC(*table, (*capacity + more) * unit);
    if (!grown) return false;
    *table = grown;
    *capacity += more;
    return true;
}

int ScanTheoraPages(TheoraContext *context)
{
    TheoraContext *c = context;
    c->Pages = (MoviePageInfo *)MV_ALLOC(TheoraTableStep * (int)sizeof(MoviePageInfo));
    if (!c->Pages) return WriteLogText("Theora ページ情報格納用メモリの確保に失敗しました\n");
    c->PageCapacity = TheoraTableStep;
    c->PageCount = 0;
    c->KeyFrames = (uint8_t *)MV_ALLOC(TheoraTableStep);
    if (!c->KeyFrames) return WriteLogText("Theora キーフレーム情報格納用メモリの確保に失敗しました\n");
    c->KeyFrameCapacity = TheoraTableStep;
    c->TotalFrames = 0;

    bool newPage = false;
    int64_t pageStart = 0, offset = 0;
    for (;;) {
        if (ogg_stream_packetout(&c->Stream, &c->Packet) > 0) {
            int key = theora_packet_iskeyframe(&c->Packet);
            if (key < 0) continue;  // a header packet
            if (newPage) {
                if (c->PageCount == c->PageCapacity &&
                    !GrowTable((void **)&c->Pages, &c->PageCapacity, TheoraTableStep, sizeof(MoviePageInfo)))
                    return WriteLogText("Theora ページ情報格納用メモリの確保に失敗しました\n");
                c->Pages[c->PageCount++] = {(int)pageStart, (int)c->TotalFrames, 0, 0};
                newPage = false;
            }
            if (c->TotalFrames == c->KeyFrameCapacity &&
                !GrowTable((void **)&c->KeyFrames, &c->KeyFrameCapacity, TheoraTableStep, 1))
                return WriteLogText("Theora キーフレーム情報格納用メモリの確保に失敗しました\n");
            MoviePageInfo *last = &c->Pages[c->PageCount - 1];
            if (key == 1) last->KeyFlag = 1;
            c->KeyFrames[c->TotalFrames] = key == 1;
            c->TotalFrames++;
            last->FrameCount++;
            if (c->TotalFrames == INT_MAX) return -1;  // frame numbers are ints
            continue;
        }
        int r = ogg_sync_pageout(&c->Sync, &c->Page);
        if (r > 0) {
            newPage = true;
            pageStart = offset;
            offset += c->Page.header_len + c->Page.body_len;
            if (pageStart > INT_MAX) return -1;  // page offsets are ints
            ogg_stream_pagein(&c->Stream, &c->Page);
        } else if (r == 0 && FeedOggSync(c, 4096) == 0) {
            break;
        }
    }
    if (c->PageCount == 0) return -1;
    c->Pages[0].Offset = 0;  // a seek to the first page reads the file from its start
    return 0;
}
