// The BMP loader: 4- and 8-bit palette images, 24-bit images and the two
// run-length compressions are decoded here; every other kind of bitmap goes
// to GDI, which draws it into 24 bits. The result is always top-down.
#include "core/log.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "image/bmp_gdi.h"
#include "image/image_loader.h"
#include "image/pixel_access.h"
#include "image/loader_stream.h"
#include <string.h>

namespace {

struct RunLengthJob {
    const uint8_t *Data;
    int Size;
    int Width, Height, Pitch;
    bool BottomUp;
    bool Nibbles;    // RLE4: two pixels a byte, high nibble first
    uint8_t *Out;    // Pitch × Height bytes, zeroed
};

// The run-length codes, clipped to the image: what would land right of a row
// or past the last row is dropped, and data that ends early leaves the rest 0
// as an early end-of-bitmap would. The position is kept within the image so
// that no count of runs can make it wrap.
void DecodeRunLength(const RunLengthJob &j)
{
    int pos = 0, x = 0, y = 0;  // y counts rows in the order they are decoded
    auto row = [&]() { return j.Out + (intptr_t)(j.BottomUp ? j.Height - 1 - y : y) * j.Pitch; };
    auto advance = [&](int n) { x = n >= j.Width - x ? j.Width : x + n; };
    while (pos + 2 <= j.Size && y < j.Height) {
        int n = j.Data[pos], code = j.Data[pos + 1];
        pos += 2;
        if (n > 0) {
            uint8_t *r = row();
            int visible = n < j.Width - x ? n : j.Width - x;
            for (int i = 0; i < visible; i++) {
                r[x + i] = j.Nibbles ? (uint8_t)(i & 1 ? code & 15 : code >> 4) : (uint8_t)code;
            }
            advance(n);
        } else if (code == 0) {
            x = 0;
            y++;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (pos + 2 > j.Size) break;
            advance(j.Data[pos]);
            y += j.Data[pos + 1];
            pos += 2;
        } else {
            int bytes = j.Nibbles ? (code + 1) / 2 : code;
            int present = bytes < j.Size - pos ? bytes : j.Size - pos;
            int pixels = j.Nibbles ? (present * 2 < code ? present * 2 : code) : present;
            uint8_t *r = row();
            int visible = pixels < j.Width - x ? pixels : j.Width - x;
            for (int i = 0; i < visible; i++) {
                uint8_t b = j.Data[pos + (j.Nibbles ? i / 2 : i)];
                r[x + i] = j.Nibbles ? (uint8_t)(i & 1 ? b & 15 : b >> 4) : b;
            }
            advance(code);
            pos += bytes;
            pos += pos & 1;  // absolute runs end on an even offset of the pixel data
        }
    }
}

// 4-bit rows into one index byte a pixel, the rows turned top-down.
void Unpack4Bit(const uint8_t *data, int rowBytes, int width, int height, bool bottomUp, int pitch, uint8_t *out)
{
    for (int r = 0; r < height; r++) {
        const uint8_t *src = data + (intptr_t)r * rowBytes;
        uint8_t *dst = out + (intptr_t)(bottomUp ? height - 1 - r : r) * pitch;
        for (int x = 0; x < width; x++) {
            uint8_t b = src[x >> 1];
            dst[x] = x & 1 ? b & 15 : b >> 4;
        }
    }
}

void SetPaletteFormat(PixelFormat *format, const DIBInfo &block, int entries)
{
    MakePalette8PixelFormat(format);
    for (int i = 0; i < entries; i++) {
        format->Palette[i] = block.Colors[i];
        format->Palette[i].Alpha = 0;
    }
}

// The colour table, which starts right after the info header whatever its
// size, read a byte at a time up to the pixel data: a short table leaves its
// missing entries 0 from plain files, archives and memory alike.
int ReadColorTable(DataStream *stream, const DIBInfoHeader &h, uint32_t dataOffset, int length, DIBInfo *block)
{
    int64_t start = 14 + (int64_t)h.Size;
    int64_t bytes = (int64_t)4 << h.BitCount;
    if (bytes > (int64_t)dataOffset - start) bytes = (int64_t)dataOffset - start;
    if (bytes > length - start) bytes = length - start;
    if (bytes <= 0) return 0;
    if (SeekStream(stream, (int)start, 0) < 0) return -1;
    int got = stream->Functions.Read(block->Colors, 1, (unsigned)bytes, stream->Handle);
    return got < 0 ? -1 : 0;
}

// Everything from the pixel-data offset to the end of the stream.
uint8_t *ReadPixelData(DataStream *stream, uint32_t dataOffset, int length, int *size)
{
    if (dataOffset > (uint32_t)length) return nullptr;
    *size = length - (int)dataOffset;
    int checked;
    if (CheckedBlockSize(*size, 1, &checked) < 0) return nullptr;
    if (SeekStream(stream, (int)dataOffset, 0) < 0) return nullptr;
    uint8_t *data = (uint8_t *)MV_ALLOC(*size);
    if (data && ReadExact(stream, data, (unsigned)*size) < 0) {
        MV_FREE(data);
        return nullptr;
    }
    return data;
}

struct BmpLayout {
    DIBInfo Block;
    int Width, Height;   // Height as stored
    int AbsHeight;
    int64_t RowBytes;    // of a file row
};

int Decode(const BmpLayout &b, uint8_t *data, int dataSize, GraphImage *result)
{
    const DIBInfoHeader &h = b.Block.Header;
    const bool bottomUp = b.Height > 0;
    const int width = b.Width, height = b.AbsHeight;
    const bool fileRowsPresent = b.RowBytes * height <= dataSize;
    int size;
    result->Width = width;
    result->Height = height;

    if (h.Compression == DIBRLE8 || h.Compression == DIBRLE4) {
        bool nibbles = h.Compression == DIBRLE4;
        // An RLE8 file with fewer than 8 bits per pixel would have rows
        // shorter than its width.
        int64_t pitch = nibbles ? DIBRowBytes(width, 8) : b.RowBytes;
        if (pitch < width || CheckedBlockSize(height, pitch, &size) < 0) return -1;
        uint8_t *out = (uint8_t *)MV_ALLOC_ZEROED(size);
        if (!out) return -1;
        DecodeRunLength({data, dataSize, width, height, (int)pitch, bottomUp, nibbles, out});
        MV_FREE(data);
        SetPaletteFormat(&result->Format, b.Block, nibbles ? 16 : 256);
        result->Pitch = (int)pitch;
        result->Pixels = out;
        return 0;
    }

    if (!fileRowsPresent) return -1;
    if (h.Compression == DIBRGB && h.BitCount == 4) {
        int64_t pitch = DIBRowBytes(width, 8);
        if (CheckedBlockSize(height, pitch, &size) < 0) return -1;
        uint8_t *out = (uint8_t *)MV_ALLOC(size);
        if (!out) return -1;
        Unpack4Bit(data, (int)b.RowBytes, width, height, bottomUp, (int)pitch, out);
        MV_FREE(data);
        SetPaletteFormat(&result->Format, b.Block, 16);
        result->Pitch = (int)pitch;
        result->Pixels = out;
        return 0;
    }

    if (h.Compression == DIBRGB && (h.BitCount == 8 || h.BitCount == 24)) {
        if (h.BitCount == 8) SetPaletteFormat(&result->Format, b.Block, 256);
        else MakeRGB888PixelFormat(&result->Format);
        result->Pitch = (int)b.RowBytes;
        if (!bottomUp) {
            result->Pixels = data;  // the file's rows are the image's rows
            return 0;
        }
        if (CheckedBlockSize(height, b.RowBytes, &size) < 0) return -1;
        uint8_t *out = (uint8_t *)MV_ALLOC(size);
        if (!out) return -1;
        for (int y = 0; y < height; y++) {
            memcpy(out + (intptr_t)y * b.RowBytes, data + (intptr_t)(height - 1 - y) * b.RowBytes,
                   (size_t)b.RowBytes);
        }
        MV_FREE(data);
        result->Pixels = out;
        return 0;
    }

    // GDI reads the header as a plain 40-byte one, and its colour table as
    // the 2^bits entries the block holds.
    DIBInfo block = b.Block;
    block.Header.Size = sizeof(DIBInfoHeader);
    block.Header.ClrUsed = 0;
    if (ConvertBMPWithGDI(&block, data, dataSize, result) < 0) return -1;
    MV_FREE(data);
    return 0;
}

}  // namespace

int DecodeBMPImage(DataStream *stream, GraphImage *result)
{
    int length = StreamBytesFromHere(stream);  // the front end put the stream at 0
    uint8_t fileHeader[14], info[44];
    if (length < 0 || ReadExact(stream, fileHeader, sizeof fileHeader) < 0) return -1;
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return -1;
    if (ReadExact(stream, info, sizeof info) < 0) return -1;
    const uint32_t dataOffset = LoadPixel32(fileHeader + 10);

    BmpLayout b;
    memset(&b.Block, 0, sizeof b.Block);
    memcpy(&b.Block.Header, info, sizeof b.Block.Header);
    memcpy(&b.Block.Colors[0], info + 40, 4);
    const DIBInfoHeader &h = b.Block.Header;
    if (h.Size < sizeof(DIBInfoHeader) || h.Compression > DIBBitFields || h.Width <= 0) return -1;
    // A picture of no rows: GDI makes no section for one, and every kind is
    // refused alike with the line of such a section.
    if (h.Height == 0) return WriteLogText("ＤＩＢの作成に失敗しました3\n");
    b.Width = h.Width;
    b.Height = h.Height;
    int64_t absHeight = h.Height < 0 ? -(int64_t)h.Height : h.Height;
    int size;
    if (CheckedImageSize(b.Width, absHeight, 1, &size) < 0) return -1;
    b.AbsHeight = (int)absHeight;
    b.RowBytes = DIBRowBytes(b.Width, h.BitCount);
    if (b.RowBytes < 0) return -1;

    if (h.BitCount <= 8) {
        if (h.BitCount == 0) return -1;  // a palette of no entries: nothing to read
        if (ReadColorTable(stream, h, dataOffset, length, &b.Block) < 0) return -1;
    } else if (h.BitCount == 16 || h.BitCount == 32 || h.Compression == DIBBitFields) {
        // The green and blue masks; red came with the info header's read.
        if (ReadExact(stream, &b.Block.Colors[1], 8) < 0) return -1;
    }
    if ((h.Compression == DIBRLE8 || h.Compression == DIBRLE4) && h.BitCount > 8) return -1;

    int dataSize = 0;
    uint8_t *data = ReadPixelData(stream, dataOffset, length, &dataSize);
    if (!data) return -1;
    if (Decode(b, data, dataSize, result) < 0) {
        MV_FREE(data);  // Decode hands the block on only when it succeeds
        return -1;
    }
    return 0;
}
