// Morva's own Ogg Theora player: one TheoraContext per movie holds the Ogg and
// Theora states, the tables of pages and key frames built by one pass over the
// file at open, the stock of frames its decoding thread keeps ahead of the
// frame on screen, and the converted current frame (an XRGB8888 image and,
// where the display offers one, a YUV surface).
//
// The owner (open, close, seek, advance, prepare, the accessors) and the
// decoding thread talk only through the atomic request, state, target,
// current-frame, end-of-file and valid fields below, polling with MovieSleep.
#pragma once
#include "file/file_access.h"
#include "image/graph_image.h"
#include <atomic>
#include <ogg/ogg.h>
#include <stdint.h>
#include <theora/theora.h>

struct IDirectDrawSurface7;

enum TheoraThreadState {
    TheoraFull = 0,      // no free slot
    TheoraDecoding = 1,  // a free slot exists
    TheoraSeeking = 2,
    TheoraEnded = 3,     // set just before the thread ends
    TheoraPaused = 4,
};

// One Ogg page in which at least one frame packet of the Theora stream ends.
struct MoviePageInfo {
    int Offset;      // of the page's first byte in the file
    int FirstFrame;  // the first frame whose packet ends in this page
    int KeyFlag;     // a key-frame packet ends in this page
    int FrameCount;  // frame packets that end in this page
};

// One decoded frame kept by the thread. The planes are tracked blocks owned by
// the slot, the top row first, rows Stride apart; the thread writes them and
// the sizes, then Frame, and only then sets Valid.
struct FrameStockSlot {
    std::atomic<int> Valid;
    std::atomic<int> Frame;
    uint8_t *Y, *U, *V;
    int YWidth, YHeight, YStride;
    int UVWidth, UVHeight, UVStride;
};

struct TheoraMovieInfo {
    double FramesPerSecond;
    int TotalFrames;
    int Width, Height;
};

struct TheoraContext {
    std::atomic<int> ThreadState;  // a TheoraThreadState, written by the thread
    std::atomic<int> PauseRequest, ExitRequest, SeekRequest;
    std::atomic<int> SeekTarget;
    std::atomic<int> EndOfFile;    // the file ended while decoding; cleared by a seek
    void *Thread;                  // the decoding thread's handle
    unsigned ThreadId;

    FileAccessTable Files;         // a copy of the table given at open
    int File;

    ogg_sync_state Sync;
    ogg_page Page;
    ogg_stream_state Stream;       // the Theora stream
    ogg_packet Packet;
    theora_info Info;              // width and height are the coded frame size
    theora_comment Comment;
    theora_state Decoder;
    int Serial;
    int TheoraStreamSeen;          // a beginning page opens a Theora stream, taken or not

    MoviePageInfo *Pages;
    int PageCount, PageCapacity;
    uint8_t *KeyFrames;            // one byte per frame, 1 for a key frame
    int KeyFrameCapacity;
    int64_t TotalFrames;

    std::atomic<int> CurrentFrame; // the frame the owner wants; -1 until the first seek
    // The current frame as the thread read it for its pass, stored before the
    // pass drops anything: a pass that read an older one may still drop the
    // owner's new frame, so the owner takes a slot only once they agree.
    std::atomic<int> ThreadFrame;
    int DecoderPosition;           // the frame the decoder holds; the thread's alone
    int HeaderCount;

    FrameStockSlot *Stock;
    int StockSize;

    GraphImage FrameImage;
    IDirectDrawSurface7 *YuvSurface;
    uint32_t YuvFourCC;
    int ImageConverted, SurfaceConverted;
};

// Null when the player refuses the file. theoraRefused, when given, tells
// the refusals of files whose Ogg pages hold a Theora stream (1) from those
// of files that hold none (0): the first are the player's to judge and go to
// no other player, since the platform's decoders crash on some of them.
TheoraContext *OpenTheoraMovie(const FileAccessTable *table, int file, int stockSize,
                               int *theoraRefused = nullptr);
int CloseTheoraMovie(TheoraContext *context);
int SeekTheoraMovie(TheoraContext *context, int frame);
int AdvanceTheoraMovie(TheoraContext *context, int count);
GraphImage *GetTheoraFrameImage(TheoraContext *context);
IDirectDrawSurface7 *GetTheoraYuvSurface(TheoraContext *context);
int GetTheoraCurrentFrame(TheoraContext *context);
int GetTheoraMovieInfo(TheoraContext *context, TheoraMovieInfo *info);

int FeedOggSync(TheoraContext *context, int bytes);
// 1 for a beginning-of-stream page whose first packet has the signature of a
// Theora identification header, whether or not the decoder accepts it.
int OpensTheoraStream(const ogg_page *page);
int ReadTheoraHeaders(TheoraContext *context);
int DecodeTheoraFrames(TheoraContext *context, int count);

// The decoding thread (theora_thread.cpp).
int TheoraThreadProc(void *context);
// Rewinds the file to the page before the last key frame at or before the
// target's page and decodes up to the target, so that the decoder holds it.
// 0; -1 when no page holds the target.
int SeekTheoraDecoder(TheoraContext *context, int target);

// Frame conversion (theora_convert.cpp).
int BuildYuvToRgbTables();
int PrepareTheoraFrame(TheoraContext *context, int wantImage, int wantSurface);
void CreateTheoraYuvSurface(TheoraContext *context);

// The decoder's output call, a seam: tests hand the thread other layouts.
extern int (*TheoraYuvOut)(theora_state *decoder, yuv_buffer *out);

// The FOURCC codes of the YUV surfaces, in the order they are tried.
const uint32_t FourCCYV12 = 0x32315659;  // "YV12"
const uint32_t FourCCYUY2 = 0x32595559;  // "YUY2"
const uint32_t FourCCUYVY = 0x59565955;  // "UYVY"
