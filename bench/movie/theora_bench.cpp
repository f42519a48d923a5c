// A 640 × 480 Ogg Theora movie of 60 frames (the fixture writer's, textured
// so that it decodes like a picture), decoded and converted whole, on the
// wall clock. Natively, interleaved in one run: Morva's player (opened once;
// each pass a round of the looping movie, its decoding thread and
// PrepareTheoraFrame for every frame as a refresh runs it) beside libtheora's
// own decode loop over the file with libyuv's I420ToARGB for every frame; and
// the conversion alone beside I420ToARGB (and its SSE2 form beside its
// widest one).
// Under Wine, where no libyuv is built, the bare decode loop converts each
// frame with Morva's own conversion (the same code the player runs), so that
// the player's figure is set against the decoder's and the conversion's
// work alone. Figures are frames (or pixels) per second.
#include "compare.h"
#include "core/kernel_settings.h"
#include "memory_files.h"
#include "movie/theora_convert.h"
#include "movie/theora_player.h"
#include "movie_fixture.h"
#include <string.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#ifndef _WIN32
#include <libyuv/convert_argb.h>
#endif

namespace {

const int Frames = 60;

const MovieBytes &Movie()
{
    static MovieBytes bytes = [] {
        MovieFixture f;
        f.Width = 640, f.Height = 480, f.Frames = Frames, f.KeyInterval = 30;
        f.FpsNumerator = 30, f.Textured = true, f.Quality = 40;
        return MakeTheoraMovie(f);
    }();
    return bytes;
}

// One round of the movie through an open player (it loops): advance one frame
// and convert it, as a refresh does; false when a frame did not come.
bool PlayWithMorva(TheoraContext *c)
{
    bool ok = true;
    for (int f = 0; f < Frames; f++) {
        AdvanceTheoraMovie(c, 1);
        ok &= PrepareTheoraFrame(c, 1, 0) == 1;
    }
    return ok;
}

// libtheora's decode loop over the movie, each frame converted by libyuv
// (under Wine by Morva's conversion).
int PlayWithLibtheora(std::vector<uint8_t> &argb)
{
    const MovieBytes &b = Movie();
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    th_info info;
    th_comment comment;
    th_setup_info *setup = nullptr;
    th_dec_ctx *decoder = nullptr;
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
    memset(&stream, 0, sizeof stream);
    memcpy(ogg_sync_buffer(&sync, (long)b.size()), b.data(), b.size());
    ogg_sync_wrote(&sync, (long)b.size());
    int headers = 0, frames = 0;
    bool streaming = false;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!streaming) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streaming = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) < 0) break;
                if (++headers == 3) decoder = th_decode_alloc(&info, setup);
                continue;
            }
            ogg_int64_t granule;
            th_decode_packetin(decoder, &packet, &granule);
            th_ycbcr_buffer yuv;
            th_decode_ycbcr_out(decoder, yuv);
#ifndef _WIN32
            libyuv::I420ToARGB(yuv[0].data, yuv[0].stride, yuv[1].data, yuv[1].stride, yuv[2].data, yuv[2].stride,
                               argb.data(), (int)info.frame_width * 4, (int)info.frame_width,
                               (int)info.frame_height);
#else
            YuvPlanes planes = {yuv[0].data, yuv[1].data, yuv[2].data, (int)info.frame_width,
                                (int)info.frame_height, yuv[0].stride, (int)info.frame_width / 2,
                                (int)info.frame_height / 2, yuv[1].stride};
            ConvertYuv420ToXrgb(&planes, argb.data(), (int)info.frame_width * 4);
#endif
            frames++;
        }
    }
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

void TheoraDecodeAndConvert640x480(benchmark::State &state)
{
    BuildYuvToRgbTables();
    int file = AddMemoryFile(Movie());
    TheoraContext *c = OpenTheoraMovie(&MemoryFileTable, file, 10);
    if (!c) {
        state.SkipWithError("the player refused the movie");
        RemoveMemoryFile(file);
        return;
    }
    bool ok = true;
    std::vector<benchcompare::Side> sides = {{"morva", [&] { ok &= PlayWithMorva(c); }}};
    std::vector<uint8_t> argb(640 * 480 * 4);
#ifndef _WIN32
    sides.push_back({"libtheora+libyuv", [&] { ok &= PlayWithLibtheora(argb) == Frames; }});
#else
    sides.push_back({"libtheora+convert", [&] { ok &= PlayWithLibtheora(argb) == Frames; }});
#endif
    benchcompare::RunSides(state, sides, Frames);
    if (!ok) state.SkipWithError("a frame did not come");
    CloseTheoraMovie(c);
    RemoveMemoryFile(file);
}

// The conversion alone, on planes of a picture.
void YuvToXrgb640x480(benchmark::State &state)
{
    BuildYuvToRgbTables();
    std::vector<uint8_t> y(640 * 480), u(320 * 240), v(320 * 240), out(640 * 480 * 4);
    for (size_t i = 0; i < y.size(); i++) y[i] = (uint8_t)(i * 7 % 220 + 16);
    for (size_t i = 0; i < u.size(); i++) u[i] = (uint8_t)(i * 3 % 200 + 28), v[i] = (uint8_t)(i * 5 % 200 + 28);
    YuvPlanes p = {y.data(), u.data(), v.data(), 640, 480, 640, 320, 240, 320};
    std::vector<benchcompare::Side> sides = {{"morva", [&] { ConvertYuv420ToXrgb(&p, out.data(), 640 * 4); }}};
    // The SSE2 form as well where a wider one is taken: what a processor
    // without AVX2 gets.
    if (Kernels.SimdLevel > 1)
        sides.push_back({"morva-sse2", [&] {
                             int level = Kernels.SimdLevel;
                             Kernels.SimdLevel = 1;
                             ConvertYuv420ToXrgb(&p, out.data(), 640 * 4);
                             Kernels.SimdLevel = level;
                         }});
#ifndef _WIN32
    sides.push_back({"libyuv", [&] {
                         libyuv::I420ToARGB(y.data(), 640, u.data(), 320, v.data(), 320, out.data(), 640 * 4, 640,
                                            480);
                     }});
#endif
    benchcompare::RunSides(state, sides, 640.0 * 480.0);
}

}  // namespace

BENCHMARK(TheoraDecodeAndConvert640x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(YuvToXrgb640x480)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
