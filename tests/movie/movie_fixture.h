// The movie fixtures of the tests, fuzz seeds and benchmarks, made at run time
// with libtheora's encoder and libvorbis: Ogg Theora files whose every frame
// shows its own number in large luma blocks, with or without a Vorbis track,
// with small pages so that frames cross pages, with empty packets, or only
// the headers; a Vorbis-only file.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

typedef std::vector<uint8_t> MovieBytes;

struct MovieFixture {
    int Width = 64, Height = 48;
    int Frames = 40;
    int KeyInterval = 8;
    int FpsNumerator = 10, FpsDenominator = 1;
    bool Sound = false;         // an interleaved Vorbis track as long as the pictures
    int PageFill = 0;           // Theora pages close at about this many bytes (0: libogg's choice)
    std::vector<int> Empty;     // frames carried by empty packets (they repeat the frame before)
    bool HeadersOnly = false;
    bool Textured = false;      // noise and moving gradients under the tag, as real pictures have
    int Quality = 48;
    int PixelFormat = 0;        // libtheora's th_pixel_fmt: 0 4:2:0, 2 4:2:2, 3 4:4:4
};

MovieBytes MakeTheoraMovie(const MovieFixture &fixture);
MovieBytes MakeVorbisOnly(double seconds);

// What a Theora identification header may claim beyond what the encoder
// writes: a frame size in macroblocks with its picture size, or a frame
// rate. -1 keeps the encoder's value.
struct TheoraClaims {
    int64_t MacroblockWidth = -1, MacroblockHeight = -1;
    int64_t PictureWidth = -1, PictureHeight = -1;
    int64_t FpsNumerator = -1, FpsDenominator = -1;
};
// The movie with its identification header (alone on the first page, as
// MakeTheoraMovie writes it) changed as claimed and the page's checksum made
// again.
MovieBytes ClaimInTheoraHeader(const MovieBytes &movie, const TheoraClaims &claims);

// The luma of a tagged picture: row 0 of a 4 × 3 block grid carries bits 0-3
// of the number, row 1 bits 4-5, then a dark and a bright block; row 2 is grey.
void DrawFrameTag(uint8_t *luma, int stride, int width, int height, int number);
// The number from a luma plane, or -1 when the picture is not a tag.
int ReadLumaTag(const uint8_t *luma, int stride, int width, int height);
// The same from XRGB8888 pixels (bytes blue, green, red, x).
int ReadXrgbTag(const uint8_t *pixels, int pitch, int width, int height);

// The number that frame f of a fixture shows: empty packets repeat the frame
// before them.
int ExpectedTag(const MovieFixture &fixture, int frame);

bool WriteMovieFile(const std::string &path, const MovieBytes &bytes);
