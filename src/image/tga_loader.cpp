// The TGA loader: colour-mapped and true-colour images, plain or run-length
// encoded, of 16, 24 or 32 bits. Colour-mapped images are expanded through
// their map; rows stored bottom-up or right to left are turned so that the
// result starts at its top-left pixel. Pitches are not rounded.
#include "core/memory.h"
#include "core/size_check.h"
#include "image/image_loader.h"
#include "image/loader_stream.h"
#include "image/pixel_access.h"
#include <algorithm>
#include <string.h>

namespace {

enum { FooterSize = 26, HeaderSize = 18, MaxSide = 4096, MapEntries = 256 };

struct TgaHeader {
    int IdLength, Type;
    int MapFirst, MapLength, MapEntryBits;
    int Width, Height;
    int Depth;            // of the map's entries for colour-mapped types, else of the pixels
    int Descriptor;
    bool ColourMapped, RunLength;
};

int ParseHeader(const uint8_t *b, TgaHeader *h)
{
    h->IdLength = b[0];
    h->Type = b[2];
    h->MapFirst = (int)LoadPixel16(b + 3);
    h->MapLength = (int)LoadPixel16(b + 5);
    h->MapEntryBits = b[7];
    h->Width = (int)LoadPixel16(b + 12);
    h->Height = (int)LoadPixel16(b + 14);
    h->Descriptor = b[17];
    if (h->Type != 1 && h->Type != 2 && h->Type != 9 && h->Type != 10) return -1;
    if (LoadPixel16(b + 8) != 0 || LoadPixel16(b + 10) != 0) return -1;
    if (h->Width >= MaxSide || h->Height >= MaxSide) return -1;
    h->ColourMapped = h->Type == 1 || h->Type == 9;
    h->RunLength = h->Type >= 9;
    h->Depth = h->ColourMapped ? h->MapEntryBits : b[16];
    return h->Depth == 16 || h->Depth == 24 || h->Depth == 32 ? 0 : -1;
}

// A footer counts when its signature is there and its extension area offset
// is 0; it only bounds the run-length data.
bool HasFooter(DataStream *stream)
{
    uint8_t footer[FooterSize];
    if (SeekStream(stream, -FooterSize, 2) < 0 || ReadExact(stream, footer, sizeof footer) < 0) return false;
    return memcmp(footer + 8, "TRUEVISION-XFILE", 16) == 0 && LoadPixel32(footer) == 0;
}

// Packets until `count` values of Bytes each are out: a last packet that runs
// past them is cut, data that ends before them fails.
template <int Bytes>
int DecodeRunLengthOf(const uint8_t *data, int size, int64_t count, uint8_t *out)
{
    int pos = 0;
    for (int64_t done = 0; done < count;) {
        if (pos >= size) return -1;
        int packet = data[pos++];
        int64_t n = (packet & 0x7F) + 1;
        if (n > count - done) n = count - done;
        uint8_t *dst = out + done * Bytes;
        if (packet & 0x80) {
            if (Bytes > size - pos) return -1;
            uint8_t value[Bytes];
            memcpy(value, data + pos, Bytes);
            for (int64_t i = 0; i < n; i++) memcpy(dst + i * Bytes, value, Bytes);
            pos += Bytes;
        } else {
            if (n * Bytes > size - pos) return -1;
            memcpy(dst, data + pos, (size_t)(n * Bytes));
            pos += (int)(n * Bytes);
        }
        done += n;
    }
    return 0;
}

typedef int (*RunLengthDecoder)(const uint8_t *data, int size, int64_t count, uint8_t *out);
// By value size: indexes, then 16-, 24- and 32-bit pixels.
const RunLengthDecoder RunLengthDecoders[5] = {nullptr, DecodeRunLengthOf<1>, DecodeRunLengthOf<2>,
                                               DecodeRunLengthOf<3>, DecodeRunLengthOf<4>};

// The image data of `bytes` a value: read as it is, or run-length decoded
// from the rest of the stream (less the footer).
int ReadValues(DataStream *stream, const TgaHeader &h, bool footer, int length, int bytes, uint8_t *out)
{
    int64_t count = (int64_t)h.Width * h.Height;
    if (!h.RunLength) return ReadExact(stream, out, (unsigned)(count * bytes));
    int position = stream->Functions.Tell(stream->Handle);
    int size = length - position - (footer ? FooterSize : 0);
    if (position < 0 || size < 0) size = 0;
    uint8_t *data = (uint8_t *)MV_ALLOC(size);
    if (!data) return -1;
    int r = ReadExact(stream, data, (unsigned)size);
    if (r == 0) r = RunLengthDecoders[bytes](data, size, count, out);
    MV_FREE(data);
    return r;
}

// Colour-mapped data: indexes, each replaced by its map entry.
int ReadMapped(DataStream *stream, const TgaHeader &h, bool footer, int length, int bytes, uint8_t *out)
{
    if (h.MapFirst + h.MapLength > MapEntries) return -1;
    uint8_t *map = (uint8_t *)MV_ALLOC_ZEROED(MapEntries * bytes);
    uint8_t *indexes = (uint8_t *)MV_ALLOC(h.Width * h.Height);
    int r = -1;
    if (map && indexes && ReadExact(stream, map + h.MapFirst * bytes, (unsigned)(h.MapLength * bytes)) == 0 &&
        ReadValues(stream, h, footer, length, 1, indexes) == 0) {
        for (int i = 0; i < h.Width * h.Height; i++) memcpy(out + i * bytes, map + indexes[i] * bytes, bytes);
        r = 0;
    }
    MV_FREE(map);
    MV_FREE(indexes);
    return r;
}

// The stored order turned, in place, into rows from the top, each from the left.
void Reorder(const TgaHeader &h, int bytes, uint8_t *pixels)
{
    const size_t rowBytes = (size_t)h.Width * bytes;
    if ((h.Descriptor & 0x20) == 0) {  // bottom-up
        for (int y = 0; y < h.Height / 2; y++) {
            uint8_t *top = pixels + y * rowBytes, *bottom = pixels + (h.Height - 1 - y) * rowBytes;
            std::swap_ranges(top, top + rowBytes, bottom);
        }
    }
    if (h.Descriptor & 0x10) {  // right to left
        for (int y = 0; y < h.Height; y++) {
            uint8_t *row = pixels + y * rowBytes;
            for (int x = 0; x < h.Width / 2; x++) {
                uint8_t *left = row + (size_t)x * bytes;
                std::swap_ranges(left, left + bytes, row + (size_t)(h.Width - 1 - x) * bytes);
            }
        }
    }
}

// Only the fields the format names: the unused-bit position and width and
// the palette are left alone. The 16-bit attribute bit is never alpha.
void SetFormat(PixelFormat *f, int depth)
{
    f->ColorBitDepth = (uint16_t)depth;
    f->PixelByte = (uint16_t)(depth / 8);
    if (depth == 16) {
        f->RW = 5, f->RL = 10, f->RM = 0x7C00;
        f->GW = 5, f->GL = 5, f->GM = 0x03E0;
        f->BW = 5, f->BL = 0, f->BM = 0x001F;
        f->NM = 0x8000;
    } else {
        f->RW = 8, f->RL = 16, f->RM = 0xFF0000;
        f->GW = 8, f->GL = 8, f->GM = 0xFF00;
        f->BW = 8, f->BL = 0, f->BM = 0xFF;
        f->NM = 0;
    }
    if (depth == 32) f->AW = 8, f->AL = 24, f->AM = 0xFF000000;
    else f->AW = 0, f->AL = 0, f->AM = 0;
}

}  // namespace

int DecodeTGAImage(DataStream *stream, GraphImage *result)
{
    int length = StreamBytesFromHere(stream);  // the front end put the stream at 0
    if (length < 0) return -1;
    bool footer = HasFooter(stream);
    uint8_t raw[HeaderSize];
    TgaHeader h;
    if (SeekStream(stream, 0, 0) < 0 || ReadExact(stream, raw, sizeof raw) < 0 || ParseHeader(raw, &h) < 0) {
        return -1;
    }
    int bytes = h.Depth / 8;
    int skip = h.IdLength + (h.ColourMapped ? 0 : h.MapLength * ((h.MapEntryBits + 7) / 8));
    int size;
    if (SeekStream(stream, skip, 1) < 0 || CheckedImageSize(h.Width, h.Height, bytes, &size) < 0) return -1;
    uint8_t *pixels = (uint8_t *)MV_ALLOC(size);
    if (!pixels) return -1;
    int r = h.ColourMapped ? ReadMapped(stream, h, footer, length, bytes, pixels)
                           : ReadValues(stream, h, footer, length, bytes, pixels);
    if (r < 0) {
        MV_FREE(pixels);
        return -1;
    }
    Reorder(h, bytes, pixels);
    SetFormat(&result->Format, h.Depth);
    result->Width = h.Width;
    result->Height = h.Height;
    result->Pitch = h.Width * bytes;
    result->Pixels = pixels;
    return 0;
}
