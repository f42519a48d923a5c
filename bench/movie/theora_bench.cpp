// Decoded and converted frames per second of a 640 × 480 Ogg Theora movie:
// Morva's player (its decoding thread plus PrepareTheoraFrame on the owner's
// thread, as a refresh runs them) beside, natively in the same run,
// libtheora's own decode loop followed by libyuv's I420ToARGB. Real time,
// since the player decodes on its own thread.
#include "core/memory.h"
#include "memory_files.h"
#include "movie/theora_convert.h"
#include "movie/theora_player.h"
#include "movie_fixture.h"
#include <benchmark/benchmark.h>
#include <string.h>
#ifndef _WIN32
#include <libyuv/convert_argb.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#endif

namespace {

const MovieBytes &Movie()
{
    static MovieBytes bytes = [] {
        MovieFixture f;
        f.Width = 640, f.Height = 480, f.Frames = 60, f.KeyInterval = 30;
        f.FpsNumerator = 30, f.Textured = true, f.Quality = 40;
        return MakeTheoraMovie(f);
    }();
    return bytes;
}

void MorvaTheora640x480(benchmark::State &state)
{
    BuildYuvToRgbTables();
    int file = AddMemoryFile(Movie());
    TheoraContext *c = OpenTheoraMovie(&MemoryFileTable, file, 10);
    if (!c) {
        state.SkipWithError("the player refused the movie");
        return;
    }
    for (auto _ : state) {
        AdvanceTheoraMovie(c, 1);
        if (PrepareTheoraFrame(c, 1, 0) != 1) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(c->FrameImage.Pixels);
    }
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    CloseTheoraMovie(c);
    RemoveMemoryFile(file);
}
BENCHMARK(MorvaTheora640x480)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The conversion alone, on planes of the movie's first frame.
struct FirstFrame {
    std::vector<uint8_t> Y, U, V;
    FirstFrame() : Y(640 * 480), U(320 * 240), V(320 * 240)
    {
        for (size_t i = 0; i < Y.size(); i++) Y[i] = (uint8_t)(i * 7 % 220 + 16);
        for (size_t i = 0; i < U.size(); i++) U[i] = (uint8_t)(i * 3 % 200 + 28), V[i] = (uint8_t)(i * 5 % 200 + 28);
    }
};

void MorvaYuv420ToXrgb640x480(benchmark::State &state)
{
    BuildYuvToRgbTables();
    FirstFrame f;
    YuvPlanes p = {f.Y.data(), f.U.data(), f.V.data(), 640, 480, 640, 320, 240, 320};
    std::vector<uint8_t> out(640 * 480 * 4);
    for (auto _ : state) {
        ConvertYuv420ToXrgb(&p, out.data(), 640 * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MorvaYuv420ToXrgb640x480)->Unit(benchmark::kMicrosecond);

#ifndef _WIN32
void LibyuvI420ToARGB640x480(benchmark::State &state)
{
    FirstFrame f;
    std::vector<uint8_t> out(640 * 480 * 4);
    for (auto _ : state) {
        libyuv::I420ToARGB(f.Y.data(), 640, f.U.data(), 320, f.V.data(), 320, out.data(), 640 * 4, 640, 480);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(LibyuvI420ToARGB640x480)->Unit(benchmark::kMicrosecond);

// libtheora's decode loop over the same file, rewinding at its end, each
// frame converted by libyuv into an ARGB buffer.
struct PlainDecoder {
    ogg_sync_state Sync;
    ogg_stream_state Stream;
    th_info Info;
    th_comment Comment;
    th_setup_info *Setup = nullptr;
    th_dec_ctx *Decoder = nullptr;
    long Serial = -1;
    size_t Fed = 0;

    PlainDecoder()
    {
        ogg_sync_init(&Sync);
        th_info_init(&Info);
        th_comment_init(&Comment);
        memset(&Stream, 0, sizeof Stream);
        int headers = 0;
        ogg_page page;
        ogg_packet packet;
        while (headers < 3 && NextPage(&page)) {
            if (ogg_page_bos(&page) && Serial < 0) {
                ogg_stream_init(&Stream, ogg_page_serialno(&page));
                ogg_stream_pagein(&Stream, &page);
                if (ogg_stream_packetout(&Stream, &packet) == 1 &&
                    th_decode_headerin(&Info, &Comment, &Setup, &packet) > 0) {
                    Serial = ogg_page_serialno(&page);
                    headers = 1;
                } else {
                    ogg_stream_clear(&Stream);
                }
                continue;
            }
            if (ogg_stream_pagein(&Stream, &page) != 0) continue;
            while (headers < 3 && ogg_stream_packetout(&Stream, &packet) == 1)
                if (th_decode_headerin(&Info, &Comment, &Setup, &packet) >= 0) headers++;
        }
        Decoder = th_decode_alloc(&Info, Setup);
    }
    ~PlainDecoder()
    {
        th_decode_free(Decoder);
        th_setup_free(Setup);
        th_comment_clear(&Comment);
        th_info_clear(&Info);
        ogg_stream_clear(&Stream);
        ogg_sync_clear(&Sync);
    }
    bool NextPage(ogg_page *page)
    {
        while (ogg_sync_pageout(&Sync, page) != 1) {
            const MovieBytes &b = Movie();
            if (Fed == b.size()) return false;
            size_t n = std::min<size_t>(4096, b.size() - Fed);
            memcpy(ogg_sync_buffer(&Sync, (long)n), b.data() + Fed, n);
            ogg_sync_wrote(&Sync, (long)n);
            Fed += n;
        }
        return true;
    }
    // The next frame packet into the decoder, rewinding after the last.
    void DecodeNext()
    {
        ogg_packet packet;
        ogg_page page;
        for (;;) {
            if (ogg_stream_packetout(&Stream, &packet) == 1) {
                if (th_packet_isheader(&packet)) continue;
                ogg_int64_t granule;
                th_decode_packetin(Decoder, &packet, &granule);
                return;
            }
            if (NextPage(&page)) {
                ogg_stream_pagein(&Stream, &page);
                continue;
            }
            ogg_sync_reset(&Sync);
            ogg_stream_reset(&Stream);
            Fed = 0;
        }
    }
};

void LibtheoraLibyuv640x480(benchmark::State &state)
{
    PlainDecoder d;
    std::vector<uint8_t> argb((size_t)d.Info.frame_width * d.Info.frame_height * 4);
    for (auto _ : state) {
        d.DecodeNext();
        th_ycbcr_buffer yuv;
        th_decode_ycbcr_out(d.Decoder, yuv);
        libyuv::I420ToARGB(yuv[0].data, yuv[0].stride, yuv[1].data, yuv[1].stride, yuv[2].data, yuv[2].stride,
                           argb.data(), (int)d.Info.frame_width * 4, (int)d.Info.frame_width,
                           (int)d.Info.frame_height);
        benchmark::DoNotOptimize(argb.data());
    }
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(LibtheoraLibyuv640x480)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace
