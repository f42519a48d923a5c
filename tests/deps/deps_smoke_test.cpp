// Every dependency linked into one 32-bit program and shown working under Wine,
// each through the interface Morva's readers use.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <vector>
#include <zlib.h>
#include <png.h>
#include <jpeglib.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <theora/theora.h>

// Holds whole in-memory files and decoded data for every test below.
typedef std::vector<unsigned char> Bytes;

TEST(Deps, ZlibInflates)
{
    Bytes in(10000);
    // Values stay below 251 and repeat, so the data both fits a byte and compresses.
    for (size_t i = 0; i < in.size(); i++) in[i] = (unsigned char)(i * i % 251);
    // compressBound gives the worst-case packed size. compress then lowers packedSize to the real
    // length, which uncompress must be given.
    uLongf packedSize = compressBound(in.size());
    Bytes packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, in.data(), in.size()), Z_OK);
    Bytes out(in.size());
    uLongf outSize = out.size();
    ASSERT_EQ(uncompress(out.data(), &outSize, packed.data(), packedSize), Z_OK);
    EXPECT_EQ(out, in);
}

namespace {
// Read cursor over a Bytes buffer it does not own, shared by the PNG and vorbisfile callbacks; pos
// is the next byte to read.
struct MemoryReader {
    const Bytes *data;
    size_t pos;
};
// libpng calls this for each chunk it writes; the chunk is appended to the Bytes given to
// png_set_write_fn.
void PngWrite(png_structp png, png_bytep p, png_size_t n)
{
    Bytes *out = (Bytes *)png_get_io_ptr(png);
    out->insert(out->end(), p, p + n);
}
void PngFlush(png_structp) {}
// A read past the end calls png_error, which does not return; it longjmps to the setjmp in the
// test.
void PngRead(png_structp png, png_bytep p, png_size_t n)
{
    MemoryReader *r = (MemoryReader *)png_get_io_ptr(png);
    if (r->pos + n > r->data->size()) png_error(png, "short");
    memcpy(p, r->data->data() + r->pos, n);
    r->pos += n;
}
}  // namespace

TEST(Deps, PngDecodesThroughAReadCallback)
{
    const int w = 3, h = 2;
    const unsigned char pixels[h][w * 3] = {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {1, 2, 3, 250, 128, 7, 0, 0, 0}};
    Bytes file;
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // setjmp returns 0 on the first pass. A libpng error longjmps back with a nonzero value,
        // so this assert fails and leaves the test.
        ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
        png_set_write_fn(png, &file, PngWrite, PngFlush);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; y++) png_write_row(png, (png_bytep)pixels[y]);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
    }
    // The file must be longer than the 8-byte signature, since the reader starts past it.
    ASSERT_GT(file.size(), 8u);

    MemoryReader reader = {&file, 8};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_set_read_fn(png, &reader, PngRead);
    // Tells libpng the 8 signature bytes are already consumed, matching the reader's starting pos
    // of 8.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 rw, rh;
    int depth, type, interlace, compression, filter;
    png_get_IHDR(png, info, &rw, &rh, &depth, &type, &interlace, &compression, &filter);
    EXPECT_EQ(rw, (png_uint_32)w);
    EXPECT_EQ(rh, (png_uint_32)h);
    // Red and blue are swapped on read, and png_read_update_info applies the transform before rows
    // are sized. The final loop compares channel c with 2 − c: for example, the first pixel 255,
    // 0, 0 reads back as 0, 0, 255.
    png_set_bgr(png);
    png_read_update_info(png, info);
    ASSERT_EQ(png_get_rowbytes(png, info), (png_size_t)(w * 3));
    unsigned char rows[h][w * 3];
    png_bytep rowPointers[h] = {rows[0], rows[1]};
    png_read_image(png, rowPointers);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) EXPECT_EQ(rows[y][x * 3 + c], pixels[y][x * 3 + 2 - c]);
}

namespace {
// mgr comes first, so the err pointer libjpeg holds, which points at mgr, can be cast back to the
// whole struct to reach back.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf back;
};
// Replaces libjpeg's default error_exit, which would end the process, with a longjmp to the test's
// setjmp.
void JpegFail(j_common_ptr info) { longjmp(((JpegError *)info->err)->back, 1); }
}  // namespace

TEST(Deps, JpegDecodesWithThe6bInterface)
{
    const int w = 16, h = 16;
    Bytes rgb(w * h * 3);
    for (int i = 0; i < w * h; i++) rgb[i * 3] = 200, rgb[i * 3 + 1] = 100, rgb[i * 3 + 2] = 50;

    unsigned char *file = nullptr;
    unsigned long size = 0;
    {
        jpeg_compress_struct c;
        JpegError err;
        c.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = JpegFail;
        ASSERT_EQ(setjmp(err.back), 0);
        jpeg_create_compress(&c);
        // libjpeg allocates the output buffer and sets size when compression finishes; the buffer
        // is released with free after decoding.
        jpeg_mem_dest(&c, &file, &size);
        c.image_width = w;
        c.image_height = h;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        // A flat colour at quality 95 keeps every decoded byte within the tolerance of 3 that the
        // final check allows.
        jpeg_set_quality(&c, 95, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = &rgb[c.next_scanline * w * 3];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
    }
    ASSERT_GT(size, 0u);
    EXPECT_EQ(JPEG_LIB_VERSION, 62);

    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    ASSERT_EQ(setjmp(err.back), 0);
    // This is the call that the jpeg_create_decompress macro makes; libjpeg compares the version
    // and struct size with its own.
    jpeg_CreateDecompress(&d, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    jpeg_mem_src(&d, file, size);
    ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&d);
    EXPECT_EQ(d.output_width, (JDIMENSION)w);
    EXPECT_EQ(d.output_components, 3);
    Bytes out(w * h * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &out[d.output_scanline * w * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    free(file);
    // JPEG is lossy, so values are compared within 3 rather than exactly.
    for (size_t i = 0; i < out.size(); i++) EXPECT_NEAR(out[i], rgb[i], 3) << i;
}

namespace {
// A short mono sine, encoded to Ogg Vorbis in memory by libvorbisenc.
Bytes EncodeVorbis(int rate, int samples)
{
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // An empty result tells the caller that the encoder could not be set up.
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.4f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet h0, h1, h2;
    // The three header packets are forced onto their own pages by the flush below, so the audio
    // starts on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_page og;
    auto emit = [&](const ogg_page &p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) emit(og);
    float **buffer = vorbis_analysis_buffer(&vd, samples);
    // One channel at 440 Hz with amplitude 0.5, which the decode test measures back.
    for (int i = 0; i < samples; i++) buffer[0][i] = 0.5f * sinf(2 * 3.14159265f * 440 * i / rate);
    vorbis_analysis_wrote(&vd, samples);
    // Writing zero samples marks the end of input, so the remaining blocks are drained by the loop
    // below.
    vorbis_analysis_wrote(&vd, 0);
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
            ogg_stream_packetin(&os, &op);
            while (ogg_stream_pageout(&os, &og)) emit(og);
        }
    }
    while (ogg_stream_flush(&os, &og)) emit(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Behaves like fread: it clamps the read to the bytes left and returns whole items. A size of 0
// returns 0 instead of dividing by zero.
size_t OvRead(void *p, size_t size, size_t n, void *source)
{
    MemoryReader *r = (MemoryReader *)source;
    size_t bytes = size * n;
    if (bytes > r->data->size() - r->pos) bytes = r->data->size() - r->pos;
    memcpy(p, r->data->data() + r->pos, bytes);
    r->pos += bytes;
    return size ? bytes / size : 0;
}
// Targets outside 0 to the buffer size return -1 and leave pos unchanged; seeking to exactly the
// end is allowed.
int OvSeek(void *source, ogg_int64_t offset, int whence)
{
    MemoryReader *r = (MemoryReader *)source;
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (ogg_int64_t)r->pos : (ogg_int64_t)r->data->size();
    if (base + offset < 0 || base + offset > (ogg_int64_t)r->data->size()) return -1;
    r->pos = (size_t)(base + offset);
    return 0;
}
int OvClose(void *) { return 0; }
long OvTell(void *source) { return (long)((MemoryReader *)source)->pos; }
}  // namespace

TEST(Deps, VorbisfileDecodesThroughCallbacks)
{
    // 22050 / 4 gives 5512 samples, and the decoded total must equal that exactly.
    const int rate = 22050, samples = 22050 / 4;
    Bytes file = EncodeVorbis(rate, samples);
    ASSERT_FALSE(file.empty());
    MemoryReader reader = {&file, 0};
    OggVorbis_File vf;
    ov_callbacks cb = {OvRead, OvSeek, OvClose, OvTell};
    ASSERT_EQ(ov_open_callbacks(&reader, &vf, nullptr, 0, cb), 0);
    vorbis_info *vi = ov_info(&vf, -1);
    EXPECT_EQ(vi->channels, 1);
    EXPECT_EQ(vi->rate, rate);
    EXPECT_EQ(ov_pcm_total(&vf, -1), samples);
    // Reading back from the start goes through OvSeek.
    ASSERT_EQ(ov_pcm_seek(&vf, 0), 0);
    std::vector<short> pcm;
    char buf[4096];
    int section;
    long n;
    // The arguments ask for little-endian, 2-byte, signed samples, so the bytes can be read as
    // shorts; n is a byte count.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0)
        pcm.insert(pcm.end(), (short *)buf, (short *)(buf + n));
    ov_clear(&vf);
    ASSERT_EQ((int)pcm.size(), samples);
    // The decoded wave follows the sine it was made from.
    double dot = 0, norm = 0;
    // Projecting the decoded wave onto the source sine estimates its amplitude. Dividing by 32767
    // should give about 0.5. A thousand samples at each end are skipped.
    for (int i = 1000; i < samples - 1000; i++) {
        double s = sin(2 * 3.14159265 * 440 * i / rate);
        dot += pcm[i] * s;
        norm += s * s;
    }
    EXPECT_NEAR(dot / norm / 32767.0, 0.5, 0.05);
}

TEST(Deps, TheoraHeaderDecodesWithTheLegacyInterface)
{
    theora_info ti;
    theora_info_init(&ti);
    ti.width = ti.frame_width = 32;
    ti.height = ti.frame_height = 16;
    ti.offset_x = ti.offset_y = 0;
    ti.fps_numerator = 30;
    ti.fps_denominator = 1;
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.colorspace = OC_CS_UNSPECIFIED;
    ti.pixelformat = OC_PF_420;
    ti.target_bitrate = 0;
    ti.quality = 32;
    ti.keyframe_frequency_force = 64;
    theora_state enc;
    ASSERT_EQ(theora_encode_init(&enc, &ti), 0);
    ogg_packet packets[3];
    Bytes copies[3];
    theora_comment tc;
    theora_comment_init(&tc);
    ASSERT_EQ(theora_encode_header(&enc, &packets[0]), 0);
    // Each packet is copied at once, since its data points into encoder memory that the next
    // header call may reuse.
    copies[0].assign(packets[0].packet, packets[0].packet + packets[0].bytes);
    ASSERT_EQ(theora_encode_comment(&tc, &packets[1]), 0);
    copies[1].assign(packets[1].packet, packets[1].packet + packets[1].bytes);
    ASSERT_EQ(theora_encode_tables(&enc, &packets[2]), 0);
    copies[2].assign(packets[2].packet, packets[2].packet + packets[2].bytes);

    theora_info info;
    theora_comment comment;
    theora_info_init(&info);
    theora_comment_init(&comment);
    for (int i = 0; i < 3; i++) {
        ogg_packet p = packets[i];
        p.packet = copies[i].data();
        // Only the first header is flagged as the start of the stream, as theora_decode_header
        // expects of the info header.
        p.b_o_s = i == 0;
        EXPECT_EQ(theora_decode_header(&info, &comment, &p), 0) << "header " << i;
    }
    EXPECT_EQ(info.width, 32u);
    EXPECT_EQ(info.height, 16u);
    EXPECT_EQ(info.fps_numerator, 30u);
    theora_state dec;
    // The decoder is set up from the info decoded out of the headers rather than from the
    // encoder's own.
    EXPECT_EQ(theora_decode_init(&dec, &info), 0);
    theora_clear(&dec);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    theora_clear(&enc);
    theora_info_clear(&ti);
}
