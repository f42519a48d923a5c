// Fuzz target of one image loader (FUZZ_LOADER, a loader's name) over a
// memory stream, or of the whole front end (FUZZ_CHAIN: the loaders in their
// order, then mirroring and DIB data as the first byte asks). Whatever the
// bytes, a load succeeds with a pixel block that covers Pitch × Height or
// fails, and leaves no tracked block behind. PNG chunks get their check sums
// made right first, so that changed bytes reach the decoder and not only
// libpng's check.
#include "core/memory.h"
#include "fuzz_support.h"
#include "file/memory_stream.h"
#include "file/stream.h"
#include "image/dib.h"
#include "image/image_loader.h"
#include <stdlib.h>
#include <string.h>
#include <vector>
#include <zlib.h>

namespace {

volatile uint8_t Sink;

// Reads every byte of a block, so that a block shorter than its image shows.
void Touch(const void *block, size_t bytes)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i++) sum += ((const uint8_t *)block)[i];
    Sink = sum;
}

void TouchImage(const GraphImage &g)
{
    if (g.Width < 0 || g.Height < 0 || g.Pitch < 0) FuzzFail("image", "a negative size");
    int pixelByte = g.Format.PixelByte;
    if (g.Height > 0 && g.Width > 0 && (pixelByte < 1 || pixelByte > 4 || g.Pitch < g.Width * pixelByte)) {
        FuzzFail("image", "rows shorter than the width");
    }
    Touch(g.Pixels, (size_t)g.Pitch * g.Height);
}

uint32_t BigEndian32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::vector<uint8_t> WithPngChecksRepaired(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> b(data, data + size);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || memcmp(data, signature, 8) != 0) return b;
    for (size_t at = 8; at + 12 <= size;) {
        uint32_t length = BigEndian32(&b[at]);
        if (length > size - at - 12) break;
        uint32_t crc = (uint32_t)crc32(0, &b[at + 4], length + 4);
        for (int i = 0; i < 4; i++) b[at + 8 + length + i] = (uint8_t)(crc >> (24 - 8 * i));
        at += 12 + (size_t)length;
    }
    return b;
}

// A run-length BMP or a JPEG may rightly declare a picture of up to 256 MiB
// in a few bytes, which the loader then clears or libjpeg fills; such inputs
// slow a run a thousandfold and prove nothing the small ones do not, so they
// are passed over.
const int64_t HugePicture = 1 << 22;

bool HugeRunLengthBmp(const uint8_t *data, size_t size)
{
    if (size < 34 || data[0] != 'B' || data[1] != 'M') return false;
    int32_t width, height;
    uint32_t compression;
    memcpy(&width, data + 18, 4);
    memcpy(&height, data + 22, 4);
    memcpy(&compression, data + 30, 4);
    int64_t pixels = (int64_t)width * (height < 0 ? -(int64_t)height : height);
    return (compression == 1 || compression == 2) && (pixels < 0 || pixels > HugePicture);
}

// Any start-of-frame marker (baseline, extended, progressive, arithmetic)
// with a large picture.
bool HugeJpeg(const uint8_t *data, size_t size)
{
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
    for (size_t i = 2; i + 9 <= size; i++) {
        uint8_t m = data[i + 1];
        if (data[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            int64_t height = data[i + 5] << 8 | data[i + 6], width = data[i + 7] << 8 | data[i + 8];
            if (width * height > HugePicture) return true;
        }
    }
    return false;
}

bool HugePictureIn(const uint8_t *data, size_t size) { return HugeRunLengthBmp(data, size) || HugeJpeg(data, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool tables = (FillStreamTables(), true);
    (void)tables;
    int before = TrackedBlockCount();
    GraphImage image;
    memset(&image, 0, sizeof image);
#ifdef FUZZ_CHAIN
    if (size < 1 || HugePictureIn(data + 1, size - 1)) return 0;
    int mirror = data[0] & 3, wantDIB = (data[0] >> 2) & 1;
    std::vector<uint8_t> file = WithPngChecksRepaired(data + 1, size - 1);
    DIBInfo *header = nullptr;
    void *bits = nullptr;
    if (ReadImageSource(nullptr, file.data(), (int)file.size(), 1, wantDIB, mirror, &image, &header, &bits) == 0) {
        if (wantDIB) {
            int64_t row = DIBRowBytes(header->Header.Width, header->Header.BitCount);
            Touch(bits, (size_t)(row * -header->Header.Height));
            MV_FREE(bits);
            MV_FREE(header);
        } else {
            TouchImage(image);
            FreeGraphImage(&image);
        }
    }
#else
    if (HugePictureIn(data, size)) return 0;
    std::vector<uint8_t> file = WithPngChecksRepaired(data, size);
    MemoryStream *m = OpenMemoryStream(file.data(), (int)file.size());
    DataStream stream = {*GetMemoryStreamTable(), m};
    int r = FUZZ_LOADER(&stream, &image);
    CloseMemoryStream(m);
    if (r == 0) {
        TouchImage(image);
        FreeGraphImage(&image);
    }
#endif
    if (TrackedBlockCount() != before) FuzzFail("image", "a tracked block left behind");
    return 0;
}
