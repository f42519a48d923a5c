#include "image/image_loader.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "file/file_access.h"
#include "file/memory_stream.h"
#include "image/convert_blt.h"
#include <string.h>
#include <thread>

const ImageLoader BuiltinImageLoaders[7] = {
    DecodeBMPImage, DecodeJPEGImage, DecodePNGImage, DecodeBGRAImage, DecodeTGAImage, DecodeDDSImage, nullptr,
};

ImageState Images;

namespace {

// Each loader starts from offset 0 with a cleared record, so that the fields a
// loader leaves alone (palette tails, the unused-bit fields) are 0, not what
// an earlier loader or the caller's stack held.
int TryLoader(ImageLoader loader, DataStream *stream, GraphImage *image)
{
    stream->Functions.Seek(stream->Handle, 0, 0);
    memset(image, 0, sizeof *image);
    return loader(stream, image);
}

// The image mirrored left to right into a new block that replaces its own.
int MirrorLoadedImage(GraphImage *image)
{
    int size;
    if (CheckedBlockSize(image->Height, image->Pitch, &size) < 0) return -1;
    void *mirrored = MV_ALLOC(size);
    if (!mirrored) return -1;
    IntRect all = {0, 0, image->Width, image->Height};
    if (BltConvertPixelFormat(mirrored, image->Pitch, &image->Format, image->Pixels, image->Pitch, &image->Format,
                              nullptr, 0, nullptr, 0, 0, &all, 1, 0, 0, 0, 0, 0, 0, 0) == -1) {
        MV_FREE(mirrored);
        return -1;
    }
    MV_FREE(image->Pixels);
    image->Pixels = mirrored;
    return 0;
}

// The DIB header and bits of a decoded image, which it then no longer owns.
int HandOverAsDIB(GraphImage *image, DIBInfo **header, void **bits)
{
    DIBInfo *info = (DIBInfo *)MV_ALLOC(sizeof(DIBInfo));
    if (!info) return -1;
    void *dibBits = nullptr;
    int r = ConvertGraphImageToDIB(image, info, &dibBits, 0, 0);
    if (r < 0) {
        MV_FREE(info);
        return -1;
    }
    if (r == 1) MV_FREE(image->Pixels);
    image->Pixels = nullptr;
    *header = info;
    *bits = dibBits;
    return 0;
}

}  // namespace

int RunImageLoaders(DataStream *stream, GraphImage *image)
{
    int users = Images.UserImageLoaderCount;
    if (users > UserImageLoaderSlots) users = UserImageLoaderSlots;
    for (int i = 0; i < users; i++) {
        ImageLoader loader = Images.UserImageLoaders[i];
        if (loader && TryLoader(loader, stream, image) == 0) return 0;
    }
    for (const ImageLoader *loader = BuiltinImageLoaders; *loader; loader++) {
        if (TryLoader(*loader, stream, image) == 0) return 0;
    }
    return -1;
}

int ReadImageSource(const char *name, const void *memory, int memorySize, int fromMemory, int wantDIB,
                    int mirror, GraphImage *image, DIBInfo **header, void **bits)
{
    DataStream stream;
    int file = 0;
    if (fromMemory) {
        MemoryStream *m = OpenMemoryStream(memory, memorySize);
        if (!m) return -1;
        stream.Functions = *GetMemoryStreamTable();
        stream.Handle = m;
    } else {
        if (!name) return -1;  // an image from memory asks for its companion file without a name
        file = OpenDataFile(name, 0, 0, 0);
        if (file == 0) return -1;
        stream.Functions = *GetFileStreamTable();
        stream.Handle = FileStreamHandle(file);
    }

    GraphImage loaded;
    int r = RunImageLoaders(&stream, &loaded);
    if (fromMemory) stream.Functions.Close(stream.Handle);
    if (r == 0) {
        if (mirror == 1 && MirrorLoadedImage(&loaded) < 0) r = -1;
        else if (wantDIB && HandOverAsDIB(&loaded, header, bits) < 0) r = -1;
        if (r < 0) FreeGraphImage(&loaded);
        else if (!wantDIB) *image = loaded;
    }
    if (!fromMemory) CloseDataFile(file);
    return r;
}

int ReadGraphImage(const char *name, const void *memory, int memorySize, int fromMemory, GraphImage *image,
                   int mirror)
{
    return ReadImageSource(name, memory, memorySize, fromMemory, 0, mirror, image, nullptr, nullptr);
}

int MakeAlphaCompanionName(const char *name, char *buffer, int size)
{
    // Only the last dot counts, wherever it is: a dot in a directory name
    // takes the mark when the file name has none.
    int length = (int)strlen(name);
    int dot = length;
    for (int i = 0; i < length; i++) {
        if (name[i] == '.') dot = i;
    }
    if (length + 3 > size) return -1;
    memcpy(buffer, name, dot);
    memcpy(buffer + dot, "_a", 2);
    memcpy(buffer + dot + 2, name + dot, length - dot + 1);
    return 0;
}

int ReadGraphImageWithAlpha(const char *name, const void *memory, int memorySize, int fromMemory,
                            const void *alphaMemory, int alphaSize, int alphaFromMemory, GraphImage *image,
                            GraphImage *alphaImage, int mirror)
{
    if (ReadGraphImage(name, memory, memorySize, fromMemory, image, mirror) < 0) return -1;
    bool lookForAlpha = alphaFromMemory == 0 || (alphaFromMemory == 1 && alphaMemory);
    if (!lookForAlpha || !alphaImage) return 1;

    char companion[260];
    const char *companionName = nullptr;
    if (name) {
        // A name too long for its companion has none.
        if (MakeAlphaCompanionName(name, companion, sizeof companion) < 0) return 1;
        companionName = companion;
    }
    if (ReadGraphImage(companionName, alphaMemory, alphaSize, alphaFromMemory, alphaImage, mirror) < 0) return 1;
    return 0;
}

int SkipStreamBlanks(int file, int *end)
{
    if (end) *end = 0;
    for (;;) {
        unsigned char c;
        int got = ReadDataFile(&c, 1, 1, file);
        int idle;
        while ((idle = IsDataFileIdle(file)) == 0) std::this_thread::yield();
        if (got <= 0) {
            if (end) *end = 1;
            return idle;
        }
        if (c != ' ' && c != '\n' && c != '\r') return SeekDataFile(file, -1, 1);
    }
}
