// The decoding thread of a Theora movie. It keeps the frame stock filled with
// the frames from the owner's current frame on, serves seeks through the page
// and key-frame tables, skips ahead when playback has outrun it, wraps to the
// file's start after the last frame, and pauses or ends on request. Each pass
// decodes at most one frame (or one skipped run) and then yields.
#include "core/memory.h"
#include "core/size_check.h"
#include "movie/theora_platform.h"
#include "movie/theora_player.h"
#include <stdlib.h>
#include <string.h>

namespace {

const auto Acquire = std::memory_order_acquire;
const auto Release = std::memory_order_release;

FrameStockSlot *StockedFrame(TheoraContext *c, int frame)
{
    for (int i = 0; i < c->StockSize; i++) {
        FrameStockSlot *s = &c->Stock[i];
        if (s->Valid.load(Acquire) && s->Frame.load(std::memory_order_relaxed) == frame) return s;
    }
    return nullptr;
}

FrameStockSlot *FreeSlot(TheoraContext *c)
{
    for (int i = 0; i < c->StockSize; i++)
        if (!c->Stock[i].Valid.load(Acquire)) return &c->Stock[i];
    return nullptr;
}

// Frees the slots that fell out of the window c .. c + N - 1 (which wraps past
// the last frame to frame 0). The window is kept exactly N frames wide: one
// frame more, and a stock full of the first frames after a wrap would leave
// no slot for a current frame near the end.
void DropStaleFrames(TheoraContext *c, int current)
{
    int64_t last = (int64_t)current + c->StockSize - 1, total = c->TotalFrames, d = c->DecoderPosition;
    for (int i = 0; i < c->StockSize; i++) {
        FrameStockSlot *slot = &c->Stock[i];
        if (!slot->Valid.load(Acquire)) continue;
        int64_t s = slot->Frame.load(std::memory_order_relaxed);
        bool drop;
        if (s < current)
            drop = last < total || s > last - total;
        else
            drop = s > d && s > last;
        if (drop) slot->Valid.store(0, Release);
    }
}

// Every frame of the window is stocked: only possible with a free slot when
// the movie has fewer frames than the stock has slots.
bool WindowStocked(TheoraContext *c, int current)
{
    int64_t total = c->TotalFrames, frames = c->StockSize < total ? c->StockSize : total;
    for (int64_t i = 0; i < frames; i++)
        if (!StockedFrame(c, (int)((current + i) % total))) return false;
    return true;
}

// A plane of the slot sized for rows × stride bytes, reused while the layout
// stays; null when it cannot be made.
uint8_t *SlotPlane(uint8_t **plane, int rows, int stride)
{
    if (!*plane) {
        int bytes;
        if (CheckedBlockSize(rows, stride, &bytes) != 0) return nullptr;
        *plane = (uint8_t *)MV_ALLOC(bytes);
    }
    return *plane;
}

void CopyPlane(uint8_t *to, int toStride, const uint8_t *from, int fromStride, int width, int rows)
{
    for (int y = 0; y < rows; y++) memcpy(to + (intptr_t)y * toStride, from + (intptr_t)y * fromStride, width);
}

// The decoder's frame into the free slot; false when the output is unusable
// or a plane cannot be made, with the slot left invalid.
bool StoreDecodedFrame(TheoraContext *c, FrameStockSlot *slot)
{
    yuv_buffer out;
    memset(&out, 0, sizeof out);
    if (TheoraYuvOut(&c->Decoder, &out) != 0) return false;
    int yStride = abs(out.y_stride), uvStride = abs(out.uv_stride);
    if (!out.y || !out.u || !out.v || out.y_width <= 0 || out.y_height <= 0 || out.uv_width <= 0 ||
        out.uv_height <= 0 || yStride < out.y_width || uvStride < out.uv_width)
        return false;
    if (slot->YStride != yStride || slot->YWidth != out.y_width || slot->YHeight != out.y_height) {
        MV_FREE(slot->Y);
        slot->Y = nullptr;
    }
    if (slot->UVStride != uvStride || slot->UVWidth != out.uv_width || slot->UVHeight != out.uv_height) {
        MV_FREE(slot->U);
        MV_FREE(slot->V);
        slot->U = slot->V = nullptr;
    }
    slot->YWidth = out.y_width;
    slot->YHeight = out.y_height;
    slot->YStride = yStride;
    slot->UVWidth = out.uv_width;
    slot->UVHeight = out.uv_height;
    slot->UVStride = uvStride;
    if (!SlotPlane(&slot->Y, out.y_height, yStride) || !SlotPlane(&slot->U, out.uv_height, uvStride) ||
        !SlotPlane(&slot->V, out.uv_height, uvStride))
        return false;
    // The decoder's strides may be negative, its pointers at the top row:
    // rows are copied as given, top row first.
    CopyPlane(slot->Y, yStride, out.y, out.y_stride, out.y_width, out.y_height);
    CopyPlane(slot->U, uvStride, out.u, out.uv_stride, out.uv_width, out.uv_height);
    CopyPlane(slot->V, uvStride, out.v, out.uv_stride, out.uv_width, out.uv_height);
    slot->Frame.store(c->DecoderPosition, std::memory_order_relaxed);
    slot->Valid.store(1, Release);
    return true;
}

void ClearStock(TheoraContext *c)
{
    for (int i = 0; i < c->StockSize; i++) c->Stock[i].Valid.store(0, Release);
}

// One pass of stocking: 0 to go on, -1 to end the thread.
int StockPass(TheoraContext *c)
{
    int current = c->CurrentFrame.load(Acquire);
    c->ThreadFrame.store(current, Release);
    int d = c->DecoderPosition;
    // The owner moved back to a frame the stock no longer holds (a looping
    // sound brought it to the start): serve it as a seek, so that the thread
    // never stays Full while the owner waits for it.
    if (current < d && !StockedFrame(c, current)) {
        c->ThreadState.store(TheoraSeeking, Release);
        return SeekTheoraDecoder(c, current);
    }
    if (!c->EndOfFile.load(Acquire)) DropStaleFrames(c, current);
    FrameStockSlot *slot = FreeSlot(c);
    if (!slot || WindowStocked(c, current)) {
        c->ThreadState.store(TheoraFull, Release);
        MovieSleep(0);
        return 0;
    }
    c->ThreadState.store(TheoraDecoding, Release);
    if (StockedFrame(c, d) || current > d) {
        int64_t total = c->TotalFrames;
        int n = !StockedFrame(c, current) && current > d ? current - d : 1;
        int result;
        if (d + (int64_t)n >= total) {
            // Past the last frame: from the file's start again.
            ogg_sync_reset(&c->Sync);
            ogg_stream_reset(&c->Stream);
            c->Files.Seek(c->File, c->Pages[0].Offset, 0);
            int wrapped = (int)(d + (int64_t)n - total);
            c->DecoderPosition = -1;
            result = DecodeTheoraFrames(c, wrapped + 1);
        } else {
            result = DecodeTheoraFrames(c, n);
        }
        if (result == -1) {
            c->EndOfFile.store(1, Release);
            MovieSleep(1);
            return 0;
        }
    }
    // else: the decoder's frame is missing from the stock (right after a seek
    // or a wrap): it is stored without decoding. A frame the stock holds
    // already is not stored twice: in a movie of fewer frames than slots the
    // wrap comes back to stocked frames, and a second copy would take the
    // slot of a frame that is missing.
    if (StockedFrame(c, c->DecoderPosition)) {
        MovieSleep(0);
        return 0;
    }
    if (!StoreDecodedFrame(c, slot)) {
        MovieSleep(1);
        return 0;
    }
    MovieSleep(0);
    return 0;
}

}  // namespace

int SeekTheoraDecoder(TheoraContext *context, int target)
{
    TheoraContext *c = context;
    int p = -1;
    for (int i = 0; i < c->PageCount; i++) {
        if ((int64_t)c->Pages[i].FirstFrame + c->Pages[i].FrameCount > target) {
            p = i;
            break;
        }
    }
    if (p < 0) return -1;
    // One page before the page whose key frame is used, so that a key-frame
    // packet that began in an earlier page is read whole.
    if (p > 0) p--;
    while (p > 0 && !c->Pages[p].KeyFlag) p--;
    if (p > 0) p--;

    ogg_sync_reset(&c->Sync);
    ogg_stream_reset(&c->Stream);
    c->Files.Seek(c->File, c->Pages[p].Offset, 0);
    int first = c->Pages[p].FirstFrame;
    bool ended = false;
    if (p > 0) {
        int r;
        while ((r = ogg_sync_pageout(&c->Sync, &c->Page)) <= 0) {
            if (r == 0 && FeedOggSync(c, 4096) == 0) {
                ended = true;
                break;
            }
        }
        if (!ended) {
            // The stream drops the tail of a packet that began before the page.
            if (ogg_page_continued(&c->Page)) first++;
            ogg_stream_pagein(&c->Stream, &c->Page);
        }
    }
    c->DecoderPosition = first - 1;
    for (int f = first; f <= target && !ended; f++)
        if (DecodeTheoraFrames(c, 1) == -1) ended = true;
    ClearStock(c);
    // When the file ended on the way the decoder keeps the frame it reached.
    if (!ended) c->DecoderPosition = target;
    c->EndOfFile.store(ended ? 1 : 0, Release);
    c->SeekRequest.store(0, Release);
    return 0;
}

int TheoraThreadProc(void *argument)
{
    TheoraContext *c = (TheoraContext *)argument;
    for (;;) {
        if (c->ExitRequest.load(Acquire)) break;
        if (c->PauseRequest.load(Acquire)) {
            c->ThreadState.store(TheoraPaused, Release);
            MovieSleep(1);
            continue;
        }
        if (c->SeekRequest.load(Acquire)) {
            c->ThreadState.store(TheoraSeeking, Release);
            if (SeekTheoraDecoder(c, c->SeekTarget.load(Acquire)) != 0) break;
            continue;
        }
        if (StockPass(c) != 0) break;
    }
    c->ThreadState.store(TheoraEnded, Release);
    return 0;
}
