// The PNG loader: libpng decodes, fed from the DataStream; this is the glue.
// Samples become 8 bits, small samples one byte each, colours blue first; grey
// images of up to 8 bits and images with a transparency chunk are expanded.
// libpng leaves by longjmp on any error, so nothing in the frames it jumps
// across has a destructor, and what the error path frees is volatile.
#include "core/memory.h"
#include "core/size_check.h"
#include "image/image_loader.h"
#include "image/loader_stream.h"
#include <png.h>

struct PNGStreamSource {
    DataStream *Stream;
    int End;  // the stream's length, measured when it was attached at its start
};

namespace {

// libpng's read callback: a read past the measured end is libpng's error,
// which does not return.
void ReadPNGFromStream(png_structp png, png_bytep out, png_size_t count)
{
    PNGStreamSource *source = (PNGStreamSource *)png_get_io_ptr(png);
    DataStream *stream = source->Stream;
    int position = stream->Functions.Tell(stream->Handle);
    if (position < 0 || count > (png_size_t)(source->End - position) || ReadExact(stream, out, (unsigned)count) < 0) {
        png_error(png, "Read Error");
    }
}

int AttachPNGStream(png_structp png, PNGStreamSource *source, DataStream *stream)
{
    source->Stream = stream;
    int start = stream->Functions.Tell(stream->Handle);
    int length = StreamBytesFromHere(stream);
    source->End = start < 0 || length < 0 ? -1 : start + length;
    png_set_read_fn(png, source, ReadPNGFromStream);
    return 0;
}

// The format of the decoded rows.
void SetFormat(png_structp png, png_infop info, int colorType, bool expanded, size_t rowBytes, uint32_t width,
               PixelFormat *f)
{
    if (colorType == PNG_COLOR_TYPE_PALETTE && !expanded) {
        MakePalette8PixelFormat(f);
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) == 0) entries = 0;
        for (int i = 0; i < entries && i < 256; i++) {
            f->Palette[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
        }
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Grey with alpha: the grey byte feeds all three channels and the
        // alpha byte is no channel.
        if (rowBytes / 2 >= width) MakePixelFormatFromMasks(f, 16, 0xFF, 0xFF, 0xFF, 0);
        else MakeGray8PixelFormat(f);
    } else if (png_get_channels(png, info) == 4) {
        MakeARGB8888PixelFormat(f);
    } else {
        MakeRGB888PixelFormat(f);
    }
}

// Everything between the return point and the end: the decoded image into
// *pixels and the result, or -1 for an image too large; *rows is the pointer
// array while it lives.
int Decode(png_structp png, png_infop info, DataStream *stream, png_bytep *volatile *rows,
           png_bytep volatile *pixels, GraphImage *result)
{
    PNGStreamSource source;
    AttachPNGStream(png, &source, stream);
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    png_uint_32 width, height;
    int bitDepth, colorType, interlace;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    png_set_strip_16(png);
    png_set_packing(png);
    png_set_packswap(png);
    bool expanded = false;
    if ((colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8) || png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        expanded = true;
    }
    png_set_bgr(png);
    png_set_interlace_handling(png);  // png_read_image passes over interlaced files itself
    png_read_update_info(png, info);

    size_t rowBytes = png_get_rowbytes(png, info);
    int size, checked;
    if (CheckedImageSize(width, height, 1, &checked) < 0 || CheckedBlockSize(height, rowBytes, &size) < 0) return -1;
    *rows = (png_bytep *)MV_ALLOC((int)(height * sizeof(png_bytep)));
    *pixels = (png_bytep)MV_ALLOC(size);
    if (!*rows || !*pixels) return -1;
    for (png_uint_32 y = 0; y < height; y++) (*rows)[y] = *pixels + y * rowBytes;
    png_read_image(png, *rows);
    MV_FREE(*rows);
    *rows = nullptr;
    png_read_end(png, nullptr);

    SetFormat(png, info, colorType, expanded, rowBytes, width, &result->Format);
    result->Width = (int)width;
    result->Height = (int)height;
    result->Pitch = (int)rowBytes;
    result->Pixels = *pixels;
    return 0;
}

}  // namespace

int DecodePNGImage(DataStream *stream, GraphImage *result)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return -1;
    }
    png_bytep *volatile rows = nullptr;
    png_bytep volatile pixels = nullptr;
    volatile int r = -1;
    if (setjmp(png_jmpbuf(png)) == 0) r = Decode(png, info, stream, &rows, &pixels, result);
    png_destroy_read_struct(&png, &info, nullptr);
    if (r < 0) {
        MV_FREE(rows);
        MV_FREE(pixels);
    }
    return r;
}
