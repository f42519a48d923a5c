// Whole-file decodes of the 3-minute fixtures that the sound tests make
// (sox, oggenc, lame): Ogg Vorbis through Morva's decoder beside a plain
// ov_read loop over the same bytes, in the same run; MP3 through the system's
// ACM under Wine, and through libmpg123 natively as the anchor, as real-time
// factors (seconds of sound decoded per second).
#include "core/memory.h"
#include "file/memory_stream.h"
#include "file/stream.h"
#include "sound/sound_decoder.h"
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>
#ifndef _WIN32
#include <mpg123.h>
#endif

namespace {

typedef std::vector<uint8_t> Bytes;

// Loads a sound fixture on first use and then serves it from a static name-keyed list. A file that
// cannot be opened is cached as empty, so later calls skip the read and the benchmarks skip
// themselves.
const Bytes &Media(const char *name)
{
    static std::vector<std::pair<std::string, Bytes>> loaded;
    for (auto &l : loaded)
        if (l.first == name) return l.second;
    Bytes b;
    FILE *f = fopen((std::string(MORVA_SOUND_MEDIA_DIR) + "/" + name).c_str(), "rb");
    if (f) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
        fclose(f);
    }
    loaded.push_back({name, b});
    return loaded.back().second;
}

// Decodes a file image whole through Morva's decoder; the PCM bytes, or -1.
int64_t DecodeWithMorva(const Bytes &file, double *seconds)
{
    // The stream tables are filled before GetMemoryStreamTable is read, so each decode works even
    // if it runs first.
    FillStreamTables();
    MemoryStream *m = OpenMemoryStream(file.data(), (int)file.size());
    DataStream s = {*GetMemoryStreamTable(), m};
    SoundDecoder d;
    int64_t bytes = -1;
    if (OpenSoundDecoder(&s, &d) == 0) {
        WaveFormat f;
        uint8_t *pcm;
        int size;
        if (DecodeWholeSound(&d, &f, &pcm, &size) == 0) {
            bytes = size;
            *seconds = (double)size / f.AvgBytesPerSec;
            MV_FREE(pcm);
        }
        CloseSoundDecoder(&d);
    }
    CloseMemoryStream(m);
    return bytes;
}

void BM_VorbisThroughMorva(benchmark::State &state)
{
    const Bytes &file = Media("long.ogg");
    if (file.empty()) return state.SkipWithError("run the sound tests first: they make long.ogg");
    int64_t total = 0;
    double seconds = 0;
    // Only the last decode's duration is kept; the throughput rests on the summed PCM bytes.
    for (auto _ : state) total += DecodeWithMorva(file, &seconds);
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_VorbisThroughMorva)->Unit(benchmark::kMillisecond);

struct MemoryReader {
    const Bytes *File;
    size_t At;
};
// Behaves like fread over the image: it copies at most the bytes left and returns whole items.
// With size 1, count 4096 and 100 bytes left, it copies 100 and returns 100; a zero size returns
// 0.
size_t ReadMemory(void *p, size_t size, size_t count, void *source)
{
    MemoryReader *r = (MemoryReader *)source;
    size_t n = size * count, left = r->File->size() - r->At;
    if (n > left) n = left;
    memcpy(p, r->File->data() + r->At, n);
    r->At += n;
    return size ? n / size : 0;
}
int SeekMemory(void *source, ogg_int64_t offset, int whence)
{
    MemoryReader *r = (MemoryReader *)source;
    // whence follows SEEK_SET, SEEK_CUR and SEEK_END as 0, 1 and 2.
    ogg_int64_t base = whence == 0 ? 0 : whence == 1 ? (ogg_int64_t)r->At : (ogg_int64_t)r->File->size();
    r->At = (size_t)(base + offset);
    return 0;
}
long TellMemory(void *source) { return (long)((MemoryReader *)source)->At; }

// A plain ov_read loop into one growing block: the anchor.
void BM_VorbisPlainOvRead(benchmark::State &state)
{
    const Bytes &file = Media("long.ogg");
    if (file.empty()) return state.SkipWithError("run the sound tests first: they make long.ogg");
    int64_t total = 0;
    for (auto _ : state) {
        MemoryReader r = {&file, 0};
        OggVorbis_File vf;
        // The close callback is null, so ov_clear leaves the reader alone; it lives on the stack.
        ov_callbacks cb = {ReadMemory, SeekMemory, nullptr, TellMemory};
        if (ov_open_callbacks(&r, &vf, nullptr, 0, cb) != 0) return state.SkipWithError("ov_open");
        // The block is sized at four bytes per frame, which is two 16-bit channels, plus 4096
        // bytes of slack for the last read.
        Bytes pcm((size_t)ov_pcm_total(&vf, -1) * 4 + 4096);
        size_t at = 0;
        int bitstream;
        long n;
        // The loop stops when under 4096 bytes of room remain, or when ov_read returns 0 at the
        // end or a negative error.
        while (at + 4096 <= pcm.size() &&
               (n = ov_read(&vf, (char *)pcm.data() + at, 4096, 0, 2, 1, &bitstream)) > 0)
            at += n;
        ov_clear(&vf);
        // Keeps the decoded block observable, so the decode is not optimised away.
        benchmark::DoNotOptimize(pcm.data());
        total += at;
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_VorbisPlainOvRead)->Unit(benchmark::kMillisecond);

#ifdef _WIN32
// MP3 through the system's ACM, as the sounds decode it.
void BM_Mp3RealTime(benchmark::State &state)
{
    const Bytes &file = Media("long.mp3");
    if (file.empty()) return state.SkipWithError("run the sound tests first: they make long.mp3");
    double seconds = 0, audio = 0;
    for (auto _ : state) {
        if (DecodeWithMorva(file, &seconds) < 0) return state.SkipWithError("the ACM did not decode it");
        audio += seconds;
    }
    // kIsRate divides the summed seconds of sound by elapsed time, giving seconds decoded per
    // second.
    state.counters["realtime_factor"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
}
#else
// MP3 through libmpg123: the anchor.
void BM_Mp3RealTime(benchmark::State &state)
{
    const Bytes &file = Media("long.mp3");
    if (file.empty()) return state.SkipWithError("run the sound tests first: they make long.mp3");
    double audio = 0;
    std::vector<unsigned char> out(1 << 16);
    for (auto _ : state) {
        mpg123_handle *h = mpg123_new(nullptr, nullptr);
        // Feed mode gets the whole file at once, and reading goes on until mpg123_read reports
        // anything but OK or a new format.
        mpg123_open_feed(h);
        mpg123_feed(h, file.data(), file.size());
        size_t done = 0, total = 0;
        // These are the defaults used when no new format is reported.
        long rate = 44100;
        int channels = 2, encoding;
        int r;
        while ((r = mpg123_read(h, out.data(), out.size(), &done)) == MPG123_OK || r == MPG123_NEW_FORMAT) {
            if (r == MPG123_NEW_FORMAT) mpg123_getformat(h, &rate, &channels, &encoding);
            total += done;
        }
        // The final read's bytes are added here, since the loop exits before counting them.
        total += done;
        mpg123_delete(h);
        // Assumes 16-bit output. For example, 31752000 bytes at 44100 Hz stereo is 31752000 /
        // 176400 = 180 seconds.
        audio += (double)total / (rate * channels * 2);
    }
    state.counters["realtime_factor"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
}
#endif
BENCHMARK(BM_Mp3RealTime)->Unit(benchmark::kMillisecond);

}  // namespace
