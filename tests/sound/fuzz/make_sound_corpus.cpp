// Writes the starting corpora of the sound decoder fuzz targets into DIR/wave
// (small WAVE files of several layouts and an MP3) and DIR/ogg (the Ogg
// fixtures that the sound tests made, from MORVA_SOUND_MEDIA).
#include "fuzz_support.h"
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static void Le(Bytes &b, uint32_t v, int n)
{
    // Appends the low n bytes of v, least significant first.
    for (int i = 0; i < n; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

static Bytes Chunk(const char *id, const Bytes &body)
{
    // The chunk id is four bytes, followed by the unpadded body length.
    Bytes b(id, id + 4);
    Le(b, (uint32_t)body.size(), 4);
    b.insert(b.end(), body.begin(), body.end());
    // An odd body gets one zero pad byte. Tone(301) gives 8 + 301 + 1 = 310 bytes.
    if (body.size() & 1) b.push_back(0);
    return b;
}

static Bytes Fmt(int tag, int channels, int rate, int bits, int size)
{
    Bytes b;
    // For Fmt(1, 2, 44100, 16, 16), align is 4 and the byte rate is 176400.
    int align = channels * bits / 8;
    Le(b, tag, 2), Le(b, channels, 2), Le(b, rate, 4), Le(b, rate * align, 4), Le(b, align, 2), Le(b, bits, 2);
    // The six fields take 16 bytes, so a size of 18 adds two zero bytes.
    b.resize(size, 0);
    return b;
}

static Bytes Wave(const std::vector<Bytes> &chunks)
{
    // The RIFF body opens with the WAVE form type, then the chunks in order.
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

static Bytes Tone(int bytes)
{
    Bytes b(bytes);
    // The multiply comes before the shift: i = 4 gives 148 >> 2 = 37.
    for (int i = 0; i < bytes; i++) b[i] = (uint8_t)(i * 37 >> 2);
    return b;
}

// An ID3v2 tag, three MPEG-1 layer III frames and an ID3v1 trailer.
static Bytes Mp3()
{
    // The header ends in a size of 12. The tag is padded with spaces to 22 bytes: ten header bytes
    // plus that body.
    Bytes b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 12};
    b.resize(22, ' ');
    for (int f = 0; f < 3; f++) {
        Bytes frame(417, (uint8_t)f);
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x40;
        b.insert(b.end(), frame.begin(), frame.end());
    }
    Bytes tag(128, 'x');
    // The 128-byte trailer starts with TAG and is filled with x.
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    b.insert(b.end(), tag.begin(), tag.end());
    return b;
}

static bool CopySeed(const std::string &dir, const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    Bytes b;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    return SaveFuzzSeed(dir, b.data(), b.size());
}

int main(int argc, char **argv)
{
    std::string wave = FuzzSeedDir(argc, argv, "wave"), ogg = FuzzSeedDir(argc, argv, "ogg");
    // Without the wave directory nothing is written, and the program fails.
    if (wave.empty()) return 1;
    const std::vector<Bytes> files = {
        Wave({Chunk("fmt ", Fmt(1, 2, 44100, 16, 16)), Chunk("data", Tone(400))}),
        Wave({Chunk("fmt ", Fmt(1, 1, 22050, 8, 18)), Chunk("LIST", Tone(9)), Chunk("data", Tone(301))}),
        Wave({Chunk("fmt ", Fmt(1, 2, 8000, 16, 16)), Chunk("fact", Tone(4)), Chunk("data", Tone(64))}),
        Wave({Chunk("fmt ", Fmt(2, 1, 22050, 4, 50)), Chunk("data", Tone(256))}),
        Wave({Chunk("fmt ", Fmt(17, 2, 44100, 4, 20)), Chunk("data", Tone(512))}),
        Mp3(),
    };
    for (const Bytes &f : files)
        if (!SaveFuzzSeed(wave, f.data(), f.size())) return 1;
    // The Ogg seeds are copied only when MORVA_SOUND_MEDIA is set. A fixture that fails to copy
    // does not change the exit code.
    if (const char *media = getenv("MORVA_SOUND_MEDIA"))
        for (const char *name : {"loop.ogg", "truncated.ogg"}) CopySeed(ogg, std::string(media) + "/" + name);
    return 0;
}
