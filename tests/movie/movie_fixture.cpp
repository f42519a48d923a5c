/*
 * Builds Ogg test movies with libtheora, libvorbis and libogg. The Theora stream's frames carry a
 * luma grid that encodes their number, and options add a 440 Hz Vorbis tone, pages cut by hand,
 * empty packets or headers only. Every page is collected with a time. Header pages are written
 * first, then video and audio pages merged by time. ReadLumaTag and ReadXrgbTag read the grid
 * back, ExpectedTag gives the tag a frame shows, and ClaimInTheoraHeader patches the
 * identification header and resets its page's checksum.
 */
#include "movie_fixture.h"
#include <algorithm>
#include <math.h>
#include <ogg/ogg.h>
#include <stdio.h>
#include <string.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace {

// A page with the time it belongs to, by which video and audio pages are interleaved.
struct TimedPage {
    double Time;
    MovieBytes Bytes;
};

void Append(MovieBytes &out, const ogg_page &page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void TakePages(ogg_stream_state *os, std::vector<TimedPage> &pages, double time, int fill, bool flush)
{
    ogg_page page;
    for (;;) {
        // A flush closes a page even when it is not full; pageout gives only pages that libogg
        // considers complete, so without a flush the last packets stay queued.
        int r = flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page);
        if (r == 0) break;
        TimedPage t{time, {}};
        Append(t.Bytes, page);
        pages.push_back(t);
    }
}

// Pages of exactly `fill` body bytes (or less at a flush), cut anywhere, also
// inside a packet: libogg itself only closes pages after whole packets.
struct SmallPages {
    int Serial = 0, Sequence = 0, Fill = 0;
    // The laces and bytes that are queued but not yet on a page.
    std::vector<uint8_t> Laces, Data;
    std::vector<int64_t> Granules;  // per lace: the packet's granule where it ends, else -1
    // Set when the last page ended inside a packet, so the next page carries the continued-packet
    // flag.
    bool Continued = false;

    void Add(const ogg_packet &p)
    {
        long left = p.bytes;
        do {
            // Ogg lacing uses 255-byte laces, and a lace below 255 ends the packet. A length that
            // is a multiple of 255 gets a trailing 0 lace, so 510 bytes gives 255, 255, 0, and an
            // empty packet gives one 0 lace.
            int lace = left >= 255 ? 255 : (int)left;
            Laces.push_back((uint8_t)lace);
            left -= lace;
            Granules.push_back(lace < 255 ? p.granulepos : -1);
        } while (left > 0 || Laces.back() == 255);
        Data.insert(Data.end(), p.packet, p.packet + p.bytes);
    }

    void Take(std::vector<TimedPage> &pages, double time, bool flush)
    {
        for (;;) {
            size_t n = 0, bytes = 0;
            while (n < Laces.size() && n < 255 && (int)bytes < Fill) bytes += Laces[n++];
            // Without a flush a page is written only once it is full, so a partial remainder waits
            // for more packets.
            if (n == 0 || (!flush && (int)bytes < Fill && n < 255)) return;
            int64_t granule = -1;
            for (size_t i = 0; i < n; i++)
                if (Granules[i] >= 0) granule = Granules[i];
            uint8_t header[27 + 255];
            memcpy(header, "OggS", 4);
            header[4] = 0;
            // Bit 0 of byte 5 is the continued-packet flag; the beginning-of-stream and
            // end-of-stream bits are never set here.
            header[5] = Continued ? 1 : 0;
            for (int i = 0; i < 8; i++) header[6 + i] = (uint8_t)((uint64_t)granule >> (8 * i));
            for (int i = 0; i < 4; i++) header[14 + i] = (uint8_t)(Serial >> (8 * i));
            for (int i = 0; i < 4; i++) header[18 + i] = (uint8_t)(Sequence >> (8 * i));
            Sequence++;
            header[26] = (uint8_t)n;
            memcpy(header + 27, Laces.data(), n);
            ogg_page page;
            page.header = header;
            page.header_len = 27 + (long)n;
            page.body = Data.data();
            page.body_len = (long)bytes;
            // The CRC covers the header and the body just taken, which is why the body points at
            // the front of Data.
            ogg_page_checksum_set(&page);
            TimedPage t{time, {}};
            Append(t.Bytes, page);
            pages.push_back(t);
            // A last lace of 255 means the packet goes on in the next page.
            Continued = Laces[n - 1] == 255;
            Laces.erase(Laces.begin(), Laces.begin() + n);
            Granules.erase(Granules.begin(), Granules.begin() + n);
            Data.erase(Data.begin(), Data.begin() + bytes);
        }
    }
};

// A xorshift with shifts 13, 17 and 5; a zero state stays zero.
uint32_t Next(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

const int TagBlack = 40, TagWhite = 216;

// The luma of block (column, row) of the tag grid; -1 for grey.
int TagBlock(int number, int column, int row)
{
    // Row 0 holds bits 0 to 3, one per column, and row 1 holds bits 4 and 5, so only six bits are
    // drawn and 64 looks like 0. For 37 (binary 100101), row 0 is white, black, white, black and
    // row 1 starts black, white.
    if (row == 0) return number >> column & 1 ? TagWhite : TagBlack;
    if (row == 1) {
        if (column < 2) return number >> (4 + column) & 1 ? TagWhite : TagBlack;
        // Row 1's last two cells are the reference black and white that ReadTag checks.
        return column == 2 ? 16 : 235;
    }
    return 128;
}

struct Vorbis {
    vorbis_info Info;
    vorbis_comment Comment;
    vorbis_dsp_state Dsp;
    vorbis_block Block;
    ogg_stream_state Stream;
};

void StartVorbis(Vorbis &v, int serial, std::vector<TimedPage> &headers)
{
    vorbis_info_init(&v.Info);
    vorbis_encode_init_vbr(&v.Info, 2, 44100, 0.3f);
    vorbis_comment_init(&v.Comment);
    vorbis_analysis_init(&v.Dsp, &v.Info);
    vorbis_block_init(&v.Dsp, &v.Block);
    ogg_stream_init(&v.Stream, serial);
    ogg_packet h[3];
    vorbis_analysis_headerout(&v.Dsp, &v.Comment, &h[0], &h[1], &h[2]);
    ogg_stream_packetin(&v.Stream, &h[0]);
    // The other two headers wait in the stream, so that the caller can put every stream's first
    // page before any other page.
    TakePages(&v.Stream, headers, 0, 0, true);  // the first header alone on the first page
    ogg_stream_packetin(&v.Stream, &h[1]);
    ogg_stream_packetin(&v.Stream, &h[2]);
}

// Encodes a 440 Hz tone of the given length, pages into `pages`.
void EncodeTone(Vorbis &v, double seconds, std::vector<TimedPage> &pages)
{
    long total = (long)(seconds * 44100), done = 0;
    // One more pass runs after the last samples with n at 0, which ends the input; the encoder is
    // drained and the loop breaks. For 0.2 s that is 8820 samples: eight chunks of 1024, one of
    // 628, then 0.
    while (done <= total) {
        long n = std::min(1024L, total - done);
        float **buffer = vorbis_analysis_buffer(&v.Dsp, 1024);
        for (long i = 0; i < n; i++) {
            float s = 0.4f * (float)sin(2 * 3.14159265358979 * 440.0 * (double)(done + i) / 44100.0);
            buffer[0][i] = buffer[1][i] = s;
        }
        vorbis_analysis_wrote(&v.Dsp, (int)n);  // 0 marks the end
        done += n;
        ogg_packet packet;
        while (vorbis_analysis_blockout(&v.Dsp, &v.Block) == 1) {
            vorbis_analysis(&v.Block, nullptr);
            vorbis_bitrate_addblock(&v.Block);
            while (vorbis_bitrate_flushpacket(&v.Dsp, &packet)) {
                ogg_stream_packetin(&v.Stream, &packet);
                // Pages are stamped with the time of the samples written so far.
                TakePages(&v.Stream, pages, (double)done / 44100.0, 0, false);
            }
        }
        if (n == 0) break;
    }
    TakePages(&v.Stream, pages, seconds, 0, true);
}

void EndVorbis(Vorbis &v)
{
    // Clears the state in the reverse order of StartVorbis.
    ogg_stream_clear(&v.Stream);
    vorbis_block_clear(&v.Block);
    vorbis_dsp_clear(&v.Dsp);
    vorbis_comment_clear(&v.Comment);
    vorbis_info_clear(&v.Info);
}

}  // namespace

void DrawFrameTag(uint8_t *luma, int stride, int width, int height, int number)
{
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Each pixel falls into one of 4 × 3 cells: for a width of 32, columns 0 to 7 are cell
            // column 0.
            int value = TagBlock(number, x * 4 / width, y * 3 / height);
            luma[y * stride + x] = (uint8_t)value;
        }
}

static int ReadTag(const uint8_t *pixels, int pitch, int width, int height, int step)
{
    int number = 0;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) {
            // Samples the centre of each cell: for 64 × 48, x is 8, 24, 40 or 56 and y is 8, 24 or
            // 40.
            int x = (2 * column + 1) * width / 8, y = (2 * row + 1) * height / 6;
            int value = pixels[(intptr_t)y * pitch + (intptr_t)x * step];
            int want = TagBlock(0, column, row);
            if (row == 0 || (row == 1 && column < 2)) {
                if (value > 128) number |= 1 << (row * 4 + column);
            } else if (want == 16 ? value > 70 : want == 235 ? value < 180 : value < 80 || value > 180) {
                return -1;
            }
        }
    return number;
}

int ReadLumaTag(const uint8_t *luma, int stride, int width, int height)
{
    return ReadTag(luma, stride, width, height, 1);
}

int ReadXrgbTag(const uint8_t *pixels, int pitch, int width, int height)
{
    // A step of 4 moves one whole 4-byte pixel per sample.
    return ReadTag(pixels + 1, pitch, width, height, 4);  // green
}

int ExpectedTag(const MovieFixture &f, int frame)
{
    while (frame > 0 && std::count(f.Empty.begin(), f.Empty.end(), frame)) frame--;
    return frame;
}

MovieBytes MakeTheoraMovie(const MovieFixture &f)
{
    th_info info;
    th_info_init(&info);
    // Frame sizes are rounded up to multiples of 16 (33 gives 48), while the picture keeps the
    // asked size.
    info.frame_width = (f.Width + 15) & ~15;
    info.frame_height = (f.Height + 15) & ~15;
    info.pic_width = f.Width;
    info.pic_height = f.Height;
    info.fps_numerator = f.FpsNumerator;
    info.fps_denominator = f.FpsDenominator;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = (th_pixel_fmt)f.PixelFormat;
    info.quality = f.Quality;
    // The granule positions built below rely on this shift of 6.
    info.keyframe_granule_shift = 6;
    th_enc_ctx *enc = th_encode_alloc(&info);
    ogg_uint32_t keys = (ogg_uint32_t)f.KeyInterval;
    // Forces a keyframe every KeyInterval encoded frames.
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keys, sizeof keys);

    ogg_stream_state video;
    ogg_stream_init(&video, 0x7e0);
    SmallPages small;
    small.Serial = 0x7e0;
    small.Fill = f.PageFill;
    std::vector<TimedPage> headerPages, videoPages, audioPages;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(enc, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
        // Only the first header packet is flushed here; the other two wait until after the Vorbis
        // stream's first page.
        if (first) TakePages(&video, headerPages, 0, 0, true);  // the first page holds the first header alone
        first = false;
    }
    Vorbis vorbis;
    if (f.Sound) {
        StartVorbis(vorbis, 0x50d, headerPages);
    }
    TakePages(&video, headerPages, 0, 0, true);
    // Pages cut by hand continue the video stream's page numbers after its header pages.
    small.Sequence = (int)video.pageno;  // small pages follow the header pages
    if (f.Sound) TakePages(&vorbis.Stream, headerPages, 0, 0, true);

    if (!f.HeadersOnly) {
        int fw = (int)info.frame_width, fh = (int)info.frame_height;
        // The chroma planes' subsampling, as a shift of each coordinate.
        int xs = f.PixelFormat == TH_PF_444 ? 0 : 1, ys = f.PixelFormat == TH_PF_420 ? 1 : 0;
        int cw = fw >> xs, ch = fh >> ys;
        std::vector<uint8_t> y((size_t)fw * fh), u((size_t)cw * ch, 128), v((size_t)cw * ch, 128);
        uint32_t seed = 0x2545f491;
        int lastKey = 0;
        for (int frame = 0; frame < f.Frames; frame++) {
            // Each page is stamped with the end time of its frame: at 10 fps frame 0 gives 0.1 s.
            double time = (double)(frame + 1) * f.FpsDenominator / f.FpsNumerator;
            bool empty = std::count(f.Empty.begin(), f.Empty.end(), frame) > 0;
            if (empty) {
                ogg_packet e;
                memset(&e, 0, sizeof e);
                static unsigned char none;
                // A zero-length packet still points at a byte rather than at null.
                e.packet = &none;
                e.bytes = 0;
                // The key part counts from 1, so after a keyframe at frame 3, frame 4 gets (4 <<
                // 6) + 1 = 257. Packet numbers follow the three header packets.
                e.granulepos = ((ogg_int64_t)(lastKey + 1) << 6) + (frame - lastKey);
                e.packetno = 3 + frame;
                if (f.PageFill > 0)
                    small.Add(e);
                else
                    ogg_stream_packetin(&video, &e);
            } else {
                // Luma is reset to grey for each frame, and chroma stays at the neutral 128 unless
                // Textured changes it.
                memset(y.data(), 128, y.size());
                DrawFrameTag(y.data() + info.pic_y * fw + info.pic_x, fw, f.Width, f.Height, frame);
                if (f.Textured)
                    for (int row = 0; row < fh; row++)
                        for (int col = 0; col < fw; col++) {
                            // Adds noise from -12 to +12 plus moving waves, clamped to 16..235;
                            // the seed runs on across frames, so each frame gets different noise.
                            int t = y[(size_t)row * fw + col] + (int)(Next(seed) % 25) - 12 +
                                    (int)(20 * sin((col + frame * 3) * 0.05) + 20 * cos((row - frame * 2) * 0.07));
                            y[(size_t)row * fw + col] = (uint8_t)std::clamp(t, 16, 235);
                            // Chroma is written only at positions whose coordinates are multiples
                            // of the subsampling.
                            if ((row >> ys << ys) == row && (col >> xs << xs) == col) {
                                size_t ci = (size_t)(row >> ys) * cw + (col >> xs);
                                u[ci] = (uint8_t)(128 + 40 * sin((col + row + frame) * 0.02));
                                v[ci] = (uint8_t)(128 + 40 * cos((col - row + frame) * 0.03));
                            }
                        }
                th_ycbcr_buffer buffer = {
                    {fw, fh, fw, y.data()}, {cw, ch, cw, u.data()}, {cw, ch, cw, v.data()}};
                th_encode_ycbcr_in(enc, buffer);
                // The second argument marks the last frame, so the encoder gives out its final
                // packets.
                while (th_encode_packetout(enc, frame == f.Frames - 1, &packet) > 0) {
                    if (th_packet_iskeyframe(&packet) == 1) lastKey = frame;
                    // Frames after empty packets are renumbered.
                    packet.granulepos = ((ogg_int64_t)(lastKey + 1) << 6) + (frame - lastKey);
                    packet.packetno = 3 + frame;
                    packet.e_o_s = frame == f.Frames - 1;
                    if (f.PageFill > 0)
                        small.Add(packet);
                    else
                        ogg_stream_packetin(&video, &packet);
                }
            }
            if (f.PageFill > 0)
                small.Take(videoPages, time, false);
            else
                TakePages(&video, videoPages, time, 0, false);
        }
        double end = (double)f.Frames * f.FpsDenominator / f.FpsNumerator;
        if (f.PageFill > 0) {
            small.Take(videoPages, end, true);
        } else {
            TakePages(&video, videoPages, end, 0, true);
        }
        // The tone lasts as long as the pictures.
        if (f.Sound) EncodeTone(vorbis, (double)f.Frames * f.FpsDenominator / f.FpsNumerator, audioPages);
    }
    // Vorbis state exists only when Sound set it up.
    if (f.Sound) EndVorbis(vorbis);
    th_comment_clear(&comment);
    th_encode_free(enc);
    ogg_stream_clear(&video);

    MovieBytes out;
    for (const TimedPage &p : headerPages) out.insert(out.end(), p.Bytes.begin(), p.Bytes.end());
    size_t a = 0, b = 0;
    while (a < videoPages.size() || b < audioPages.size()) {
        // A two-way merge by time: video goes first on a tie, and whichever list remains is taken
        // once the other runs out.
        bool video = b == audioPages.size() || (a < videoPages.size() && videoPages[a].Time <= audioPages[b].Time);
        const TimedPage &p = video ? videoPages[a++] : audioPages[b++];
        out.insert(out.end(), p.Bytes.begin(), p.Bytes.end());
    }
    return out;
}

MovieBytes MakeVorbisOnly(double seconds)
{
    Vorbis v;
    std::vector<TimedPage> pages;
    StartVorbis(v, 0x50d, pages);
    // Flushes the second and third headers before the audio pages.
    TakePages(&v.Stream, pages, 0, 0, true);
    EncodeTone(v, seconds, pages);
    EndVorbis(v);
    MovieBytes out;
    for (const TimedPage &p : pages) out.insert(out.end(), p.Bytes.begin(), p.Bytes.end());
    return out;
}

static void PutBigEndian(uint8_t *at, int bytes, uint32_t value)
{
    // The most significant byte comes first: 0x123456 in 3 bytes is 12 34 56.
    for (int i = 0; i < bytes; i++) at[i] = (uint8_t)(value >> (8 * (bytes - 1 - i)));
}

MovieBytes ClaimInTheoraHeader(const MovieBytes &movie, const TheoraClaims &claims)
{
    MovieBytes out = movie;
    // Works on the first page, which MakeTheoraMovie gives to the identification header alone;
    // out[26] is its segment count, and short input comes back unchanged.
    if (out.size() < 27 || out[26] == 0) return out;
    long headerLength = 27 + out[26], bodyLength = 0;
    for (int i = 0; i < out[26]; i++) bodyLength += out[27 + i];
    // 42 bytes is the length of a Theora identification header.
    if ((size_t)(headerLength + bodyLength) > out.size() || bodyLength < 42) return out;
    // The fields of the identification header, big-endian, after "\x80theora"
    // and the three version bytes.
    uint8_t *h = out.data() + headerLength;
    // A negative claim leaves its field as it is. The offsets are those of the macroblock counts
    // (16 bits), the picture size (24 bits), the picture offsets (8 bits) and the frame rate (32
    // bits).
    if (claims.MacroblockWidth >= 0) PutBigEndian(h + 10, 2, (uint32_t)claims.MacroblockWidth);
    if (claims.MacroblockHeight >= 0) PutBigEndian(h + 12, 2, (uint32_t)claims.MacroblockHeight);
    if (claims.PictureWidth >= 0) PutBigEndian(h + 14, 3, (uint32_t)claims.PictureWidth);
    if (claims.PictureHeight >= 0) PutBigEndian(h + 17, 3, (uint32_t)claims.PictureHeight);
    if (claims.PictureWidth >= 0 || claims.PictureHeight >= 0) h[20] = h[21] = 0;  // no picture offset
    if (claims.FpsNumerator >= 0) PutBigEndian(h + 22, 4, (uint32_t)claims.FpsNumerator);
    if (claims.FpsDenominator >= 0) PutBigEndian(h + 26, 4, (uint32_t)claims.FpsDenominator);
    ogg_page page;
    page.header = out.data();
    page.header_len = headerLength;
    page.body = h;
    page.body_len = bodyLength;
    // Without a new CRC an Ogg reader would drop the changed page.
    ogg_page_checksum_set(&page);
    return out;
}

bool WriteMovieFile(const std::string &path, const MovieBytes &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    size_t written = fwrite(bytes.data(), 1, bytes.size(), file);
    // True only when every byte was written and the close succeeded; the file is closed either
    // way.
    return fclose(file) == 0 && written == bytes.size();
}
