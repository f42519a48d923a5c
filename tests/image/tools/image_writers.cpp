/*
 * Builds image files in memory for tests. BMP, TGA, a raw BGRA container and DDS are written byte
 * by byte from recipe structs. Helper functions turn top-row-first pixels into each format's
 * stored row order or run-length codes; a test runs a helper first and puts its result in the
 * recipe's Data. PNG and JPEG go through libpng and libjpeg with memory callbacks, and library
 * errors longjmp back to a setjmp, so a failure returns empty bytes or false. The plain decoders
 * use the same libpng transforms as SetLoaderPngTransforms and swap JPEG's RGB to blue first,
 * which gives expected pixels for comparison.
 */
#include "image_writers.h"
#include <math.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <jpeglib.h>
#include <png.h>

namespace {

// Little-endian, low byte first: 0x1234 appends 34 then 12. Bits above 16 are dropped by the
// casts.
void Put16(Bytes &b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
// Two little-endian halves, low half first, so 0x11223344 appends 44 33 22 11.
void Put32(Bytes &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// A BMP colour-table entry, blue, green, red taken from 0x00RRGGBB and then a zero byte:
// 0x00FF8000 becomes 00 80 FF 00.
void PutColor(Bytes &b, uint32_t rgb)
{
    b.push_back((uint8_t)rgb);
    b.push_back((uint8_t)(rgb >> 8));
    b.push_back((uint8_t)(rgb >> 16));
    b.push_back(0);
}

}  // namespace

// ---- BMP --------------------------------------------------------------------

Bytes WriteBmp(const BmpRecipe &s)
{
    // The info header is built apart from the 14-byte file header, because its full length, colour
    // table included, gives the default data offset.
    Bytes info;
    Put32(info, (uint32_t)s.HeaderSize);
    Put32(info, (uint32_t)s.Width);
    Put32(info, (uint32_t)s.Height);
    Put16(info, 1);
    Put16(info, (uint32_t)s.BitCount);
    Put32(info, (uint32_t)s.Compression);
    // The image-size field is the stored data length as given, whether the data are compressed or
    // not.
    Put32(info, (uint32_t)s.Data.size());
    Put32(info, 2835);
    Put32(info, 2835);
    // The colours-used count is the palette length, 0 when there is none. The important-colours
    // field after it stays 0.
    Put32(info, (uint32_t)s.Palette.size());
    Put32(info, 0);
    // Headers larger than 40 bytes carry all four masks and the colour-space tag (60 bytes so
    // far), then zeros up to 108, or up to 124 when HeaderSize exceeds 108. A 40-byte header gets
    // masks only for compression 3, and only three of them.
    if (s.HeaderSize > 40) {
        for (uint32_t m : s.Masks) Put32(info, m);
        Put32(info, 0x73524742);  // "sRGB"
        info.resize(108, 0);      // end points and gammas
        if (s.HeaderSize > 108) info.resize(124, 0);
    } else if (s.Compression == 3) {
        for (int i = 0; i < 3; i++) Put32(info, s.Masks[i]);
    }
    // The palette follows the header and any masks, at 4 bytes an entry.
    for (uint32_t c : s.Palette) PutColor(info, c);

    Bytes out = {'B', 'M'};
    Put32(out, 0);  // the file size, set below
    Put32(out, 0);
    // With DataOffset -1 the data start right after the colour table: a 40-byte header with 2
    // palette entries gives 14 + 40 + 8 = 62. A set offset is written exactly as given.
    int64_t offset = s.DataOffset >= 0 ? s.DataOffset : 14 + (int64_t)info.size();
    Put32(out, (uint32_t)offset);
    out.insert(out.end(), info.begin(), info.end());
    // An offset past the header is padded with zeros. An offset inside the header is only
    // recorded, and the data are still appended right after the header, so the stored offset then
    // differs from where the data sit.
    if ((int64_t)out.size() < offset) out.resize((size_t)offset, 0);
    out.insert(out.end(), s.Data.begin(), s.Data.end());
    // The file size is patched in last at bytes 2 to 5, copied in the host's byte order.
    uint32_t size = (uint32_t)out.size();
    memcpy(&out[2], &size, 4);
    return out;
}

// A negative height means |height| rows kept in the given top-down order.
Bytes PackBmpRows(const std::vector<uint32_t> &values, int width, int height, int bitCount)
{
    int rows = height < 0 ? -height : height;
    // Rows round up to whole 32-bit words. Width 5 at 4 bits is 20 bits, and (20 + 31) / 32 * 4 =
    // 4 bytes. At 24 bits the same width is 120 bits, which gives 16 bytes.
    size_t rowBytes = ((size_t)width * bitCount + 31) / 32 * 4;
    Bytes out(rowBytes * rows, 0);
    for (int r = 0; r < rows; r++) {
        // A positive height stores bottom-up: stored row r takes source row rows - 1 - r.
        int y = height > 0 ? rows - 1 - r : r;
        uint8_t *row = &out[r * rowBytes];
        for (int x = 0; x < width; x++) {
            uint32_t v = values[(size_t)y * width + x];
            if (bitCount < 8) {
                int bit = x * bitCount;
                // Sub-byte pixels are masked to bitCount bits and packed from the high bits down.
                // At 4 bits, x = 1 lands in the low nibble of byte 0 (shift 8 - 4 - 4 = 0). At 1
                // bit, x = 0 is shifted by 7.
                row[bit / 8] |= (uint8_t)((v & ((1u << bitCount) - 1)) << (8 - bitCount - bit % 8));
            } else {
                // Wider pixels go low byte first, so 0x00RRGGBB at 24 bits is stored B, G, R. Row
                // padding stays zero from the zero-filled buffer.
                for (int i = 0; i < bitCount / 8; i++) row[x * (bitCount / 8) + i] = (uint8_t)(v >> (8 * i));
            }
        }
    }
    return out;
}

Bytes EncodeRle(const std::vector<uint8_t> &indexes, int width, int height, bool rle4)
{
    Bytes out;
    int rows = height < 0 ? -height : height;
    for (int r = 0; r < rows; r++) {
        // Rows are taken bottom-up for a positive height, in the same order as PackBmpRows.
        const uint8_t *row = &indexes[(size_t)(height > 0 ? rows - 1 - r : r) * width];
        // Gives the length of the run of equal indexes that starts at `at`, at least 1, capped by
        // `most` and by the row end.
        auto runAt = [&](int at, int most) {
            int n = 1;
            while (at + n < width && n < most && row[at + n] == row[at]) n++;
            return n;
        };
        auto putRun = [&](int n, uint8_t index) {
            out.push_back((uint8_t)n);
            out.push_back(rle4 ? (uint8_t)(index << 4 | index) : index);  // RLE4: the same nibble twice
        };
        int x = 0;
        while (x < width) {
            // A run of three or more, up to 255, becomes one count/index pair. The row 5 5 5 5 7
            // starts with 04 05.
            int run = runAt(x, 255);
            if (run >= 3) {
                putRun(run, row[x]);
                x += run;
                continue;
            }
            int n = 0;  // pixels up to the next run of three or more
            while (x + n < width && n < 255 && runAt(x + n, 3) < 3) n++;
            if (n < 3) {  // absolute runs need three pixels
                // Fewer than three leftover pixels each go out as a run of one.
                for (int i = 0; i < n; i++) putRun(1, row[x + i]);
                x += n;
                continue;
            }
            // Absolute mode writes zero, the count, then the indexes (two per byte for RLE4, high
            // nibble first), padded to an even byte count. Five RLE4 indexes take 3 bytes, padded
            // to 4.
            out.push_back(0);
            out.push_back((uint8_t)n);
            size_t start = out.size();
            for (int i = 0; i < n; i++) {
                if (!rle4) out.push_back(row[x + i]);
                else if (i % 2 == 0) out.push_back((uint8_t)(row[x + i] << 4));
                else out.back() |= row[x + i];
            }
            if ((out.size() - start) % 2) out.push_back(0);
            x += n;
        }
        // The end-of-line code 00 00 goes only between rows. The last row is closed by the
        // end-of-bitmap code 00 01 instead.
        if (r + 1 < rows) {
            out.push_back(0);
            out.push_back(0);
        }
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

// ---- TGA --------------------------------------------------------------------

Bytes WriteTga(const TgaRecipe &s)
{
    // The header is 18 bytes: id length, map type, image type, map first and length, entry bits,
    // origin, size, depth, descriptor. The id, the map and the data then follow exactly as given.
    Bytes out;
    out.push_back((uint8_t)s.Id.size());
    out.push_back((uint8_t)s.MapType);
    out.push_back((uint8_t)s.Type);
    Put16(out, (uint32_t)s.MapFirst);
    Put16(out, (uint32_t)s.MapLength);
    out.push_back((uint8_t)s.MapEntryBits);
    Put16(out, (uint32_t)s.XOrigin);
    Put16(out, (uint32_t)s.YOrigin);
    Put16(out, (uint32_t)s.Width);
    Put16(out, (uint32_t)s.Height);
    out.push_back((uint8_t)s.PixelDepth);
    out.push_back((uint8_t)s.Descriptor);
    out.insert(out.end(), s.Id.begin(), s.Id.end());
    out.insert(out.end(), s.Map.begin(), s.Map.end());
    out.insert(out.end(), s.Data.begin(), s.Data.end());
    // The footer holds the extension offset, a zero developer-area offset and the 18-byte
    // signature with its terminating zero, 26 bytes in all.
    if (s.Footer) {
        Put32(out, s.ExtensionOffset);
        Put32(out, 0);
        const char *signature = "TRUEVISION-XFILE.";
        out.insert(out.end(), signature, signature + 18);  // with its zero byte
    }
    return out;
}

// Walks the stored order and copies each pixel from its source place. With descriptor 0
// (bottom-up, left to right) and height 2, source row 1 is stored first.
Bytes StoreTgaOrder(const Bytes &pixels, int width, int height, int bytes, int descriptor)
{
    bool rightToLeft = descriptor & 0x10, bottomUp = !(descriptor & 0x20);
    // The output is sized from pixels, which must hold width * height * bytes.
    Bytes out(pixels.size());
    size_t at = 0;
    for (int sy = 0; sy < height; sy++) {
        int y = bottomUp ? height - 1 - sy : sy;
        for (int sx = 0; sx < width; sx++, at += bytes) {
            int x = rightToLeft ? width - 1 - sx : sx;
            memcpy(&out[at], &pixels[((size_t)y * width + x) * bytes], bytes);
        }
    }
    return out;
}

Bytes EncodeTgaRle(const Bytes &values, int bytes)
{
    Bytes out;
    // count drops any trailing bytes that do not make a whole value.
    size_t count = values.size() / bytes, i = 0;
    auto same = [&](size_t a, size_t b) { return memcmp(&values[a * bytes], &values[b * bytes], bytes) == 0; };
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) run++;
        if (run >= 2) {
            out.push_back((uint8_t)(0x80 | (run - 1)));
            out.insert(out.end(), values.begin() + i * bytes, values.begin() + (i + 1) * bytes);
            i += run;
            continue;
        }
        // A raw packet grows until the next two values are equal or it holds 128 values, so a
        // repeating pair opens the next run packet. A B C C gives 01 A B, then 81 C.
        size_t n = 1;
        while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1))) n++;
        out.push_back((uint8_t)(n - 1));
        out.insert(out.end(), values.begin() + i * bytes, values.begin() + (i + n) * bytes);
        i += n;
    }
    return out;
}

// ---- raw BGRA and DDS --------------------------------------------------------

Bytes WriteBgra(uint32_t depthCode, uint32_t width, uint32_t height, const Bytes &pixels)
{
    // A 16-byte header, the four-letter tag and three little-endian words, followed by the pixels
    // unchanged.
    Bytes out = {'B', 'G', 'R', 'A'};
    Put32(out, depthCode);
    Put32(out, width);
    Put32(out, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes WriteDds(const DdsRecipe &s)
{
    // The signature is copied as given. The 124-byte header follows: size, flags, then height
    // before width, then pitch.
    Bytes out(s.Signature, s.Signature + 4);
    Put32(out, 124);
    Put32(out, s.Flags);
    Put32(out, s.Height);
    Put32(out, s.Width);
    Put32(out, s.Pitch);
    // Zero-padding up to byte 76 (4 signature bytes plus 72) covers the fields named in the
    // comment. The 32-byte pixel format starts at byte 76.
    out.resize(4 + 72, 0);  // depth, mipmaps, alpha depth, reserved, surface, colour keys
    Put32(out, 32);
    Put32(out, s.FormatFlags);
    Put32(out, s.FourCC);
    Put32(out, s.BitCount);
    for (uint32_t m : s.Masks) Put32(out, m);
    // The four masks end the pixel format at byte 108. Zero-padding up to 128 closes the header
    // before the data.
    out.resize(4 + 124, 0);  // capabilities and texture stage
    out.insert(out.end(), s.Data.begin(), s.Data.end());
    return out;
}

// ---- PNG ----------------------------------------------------------------------

namespace {

// libpng write callback. The io pointer is the Bytes that WritePng passes to png_set_write_fn, and
// each block of encoded bytes is appended to it.
void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    Bytes *out = (Bytes *)png_get_io_ptr(png);
    out->insert(out->end(), data, data + length);
}

// Nothing to flush, since output goes straight into memory.
void FlushPng(png_structp) {}

// Copies the next `length` bytes from File at At. A request past the end calls png_error, which
// longjmps to the caller's setjmp instead of returning. At only advances after the check, so
// File->size() - At cannot wrap.
void ReadPngMemory(png_structp png, png_bytep data, png_size_t length)
{
    PngMemoryReader *r = (PngMemoryReader *)png_get_io_ptr(png);
    if (length > r->File->size() - r->At) png_error(png, "end of data");
    memcpy(data, r->File->data() + r->At, length);
    r->At += length;
}

}  // namespace

// The reader becomes libpng's io pointer, so it must outlive the whole read.
void AttachPngMemoryReader(png_structp png, PngMemoryReader *reader) { png_set_read_fn(png, reader, ReadPngMemory); }

void SetLoaderPngTransforms(png_structp png, png_infop info)
{
    // Colour type and depth are read before any transform. png_read_update_info at the end makes
    // later rowbytes and channel queries reflect the transforms.
    int colorType = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_packswap(png);
    // Expansion applies only to grey of up to 8 bits or to images with a tRNS chunk, which gains
    // an alpha channel. A palette image without tRNS stays as indexes, one per byte through
    // packing.
    if ((colorType == PNG_COLOR_TYPE_GRAY && depth <= 8) || png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
    }
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

Bytes WritePng(const PngRecipe &s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps here: the structs are destroyed and empty Bytes are returned, so
    // callers see failure as no output.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, s.Width, s.Height, s.BitDepth, s.ColorType,
                 s.Interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette entries are unpacked from 0x00RRGGBB: 0x00FF8000 becomes red 255, green 128, blue 0.
    for (uint32_t c : s.Palette) palette.push_back({(png_byte)(c >> 16), (png_byte)(c >> 8), (png_byte)c});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), (int)palette.size());
    png_color_16 key = {};
    // Palette images take Trns as one alpha per entry. Other types read 16-bit big-endian samples:
    // one grey key for type 0, otherwise red, green and blue from bytes 0 to 5. The bytes 01 00
    // give grey 256.
    if (!s.Trns.empty()) {
        if (s.ColorType == 3) {
            png_set_tRNS(png, info, s.Trns.data(), (int)s.Trns.size(), nullptr);
        } else {
            auto sample = [&](int i) { return (png_uint_16)(s.Trns[i * 2] << 8 | s.Trns[i * 2 + 1]); };
            if (s.ColorType == 0) key.gray = sample(0);
            else key.red = sample(0), key.green = sample(1), key.blue = sample(2);
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // Rows must be Height entries, each of the length the header implies. libpng reads them as
    // given.
    for (const Bytes &row : s.Rows) rows.push_back((png_bytep)row.data());
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool PlainPngDecode(const Bytes &file, PlainImage *out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngMemoryReader reader = {&file, 0};
    std::vector<png_bytep> rows;
    // Any libpng error, running out of data included, jumps here and returns false. out may then
    // be partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    AttachPngMemoryReader(png, &reader);
    png_read_info(png, info);
    SetLoaderPngTransforms(png, info);
    out->Width = (int)png_get_image_width(png, info);
    out->Height = (int)png_get_image_height(png, info);
    // These queries come after the transforms, so a 16-bit RGB image 10 wide reports 30 row bytes
    // and 3 channels.
    out->RowBytes = (int)png_get_rowbytes(png, info);
    out->Channels = png_get_channels(png, info);
    out->Pixels.assign((size_t)out->RowBytes * out->Height, 0);
    // Rows point into one contiguous block, so libpng writes straight into Pixels, every interlace
    // pass included.
    for (int y = 0; y < out->Height; y++) rows.push_back(&out->Pixels[(size_t)y * out->RowBytes]);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- JPEG ---------------------------------------------------------------------

namespace {

// The libjpeg error manager comes first and the jump buffer after it. cinfo->err points at
// Manager, so LeaveJpeg can cast it back to the whole struct.
struct QuietError {
    jpeg_error_mgr Manager;
    jmp_buf Return;
};

// Replaces error_exit, which must not return, with a jump to the setjmp in WriteJpeg or
// PlainJpegDecode.
void LeaveJpeg(j_common_ptr cinfo) { longjmp(((QuietError *)cinfo->err)->Return, 1); }
// Drops warning and trace messages. Only the decoder installs it.
void DropMessage(j_common_ptr) {}

}  // namespace

Bytes WriteJpeg(const JpegRecipe &s)
{
    jpeg_compress_struct cinfo;
    QuietError error;
    cinfo.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = LeaveJpeg;
    // jpeg_mem_dest allocates and grows this buffer. It is freed on both the error path and the
    // normal path.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.Return)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        return Bytes();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = (JDIMENSION)s.Width;
    cinfo.image_height = (JDIMENSION)s.Height;
    cinfo.input_components = s.Components;
    // Any component count other than 1 or 4 is treated as RGB.
    cinfo.in_color_space = s.Components == 1 ? JCS_GRAYSCALE : s.Components == 4 ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so they must come after it. Quality, progression and
    // restart rows then override them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.Quality, TRUE);
    if (s.Progressive) jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = s.RestartRows;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Pixels are tightly packed at Width * Components bytes a row, so row 2 of a 10-wide RGB
        // image starts at byte 60.
        JSAMPROW row = (JSAMPROW)&s.Pixels[(size_t)cinfo.next_scanline * s.Width * s.Components];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

bool PlainJpegDecode(const Bytes &file, PlainImage *out)
{
    jpeg_decompress_struct cinfo;
    QuietError error;
    cinfo.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = LeaveJpeg;
    error.Manager.output_message = DropMessage;
    if (setjmp(error.Return)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
    // With TRUE, a stream that holds only tables is an error and jumps to the setjmp.
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    out->Width = (int)cinfo.output_width;
    out->Height = (int)cinfo.output_height;
    out->Channels = cinfo.output_components;
    // Rows are unpadded: width times components.
    out->RowBytes = out->Width * out->Channels;
    out->Pixels.assign((size_t)out->RowBytes * out->Height, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out->Pixels[(size_t)cinfo.output_scanline * out->RowBytes];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // libjpeg outputs RGB, so swapping bytes 0 and 2 of each pixel gives blue first, matching the
    // PNG decode. Grey and four-component output stay as read.
    if (out->Channels == 3) {
        for (size_t i = 0; i + 2 < out->Pixels.size(); i += 3) std::swap(out->Pixels[i], out->Pixels[i + 2]);
    }
    return true;
}

Bytes PhotoLikePixels(int width, int height, unsigned seed)
{
    Bytes out((size_t)width * height * 3);
    // The seed is spread by a multiply so that nearby seeds start far apart. Each pixel then takes
    // one linear congruential step.
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            state = state * 1664525u + 1013904223u;
            // The top 4 bits of state give noise from -8 to 7.
            int noise = (int)(state >> 28) - 8;
            // fx and fy run from 0 to 1 across the image. A size of 1 divides by 1 so there is no
            // division by zero.
            double fx = (double)x / (width > 1 ? width - 1 : 1), fy = (double)y / (height > 1 ? height - 1 : 1);
            // Three smooth bases: red ramps with x, green ramps with y, blue follows a diagonal
            // wave.
            double base[3] = {200 * fx + 30 * sin(fy * 9), 180 * fy + 40 * cos(fx * 7), 120 + 90 * sin((fx + fy) * 5)};
            for (int c = 0; c < 3; c++) {
                int v = (int)base[c] + noise;
                // Clamped to 0 to 255, since base plus noise can leave the byte range, as 200 + 30
                // * sin(...) + 7 can.
                out[((size_t)y * width + x) * 3 + c] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return out;
}
