/*
 * Builds a RIFF WAVE image in one new block from a format record and PCM bytes, and reads a whole
 * file or DataStream into a new block. Both readers go through ReadWholeStream, which measures and
 * rewinds the stream, then allocates and reads it in one go. Its -2 for a failed allocation is
 * logged by the caller and then returned as -1, like every other failure. On success each block
 * passes to the caller.
 */
#include "sound/wave_image.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "file/file_access.h"
#include <string.h>

static void PutLe32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

int BuildWaveFileImage(uint8_t **image, int *size, const void *format, int formatSize, const void *pcm,
                       int pcmSize)
{
    int total;
    // The image is 28 header bytes plus the two payloads: for formatSize 16 and pcmSize 100, total
    // is 144, the RIFF size field holds 136 and the PCM starts at byte 44.
    if (formatSize < 0 || pcmSize < 0 || CheckedBlockSize((int64_t)pcmSize + formatSize + 28, 1, &total) != 0)
        return -1;
    uint8_t *p = (uint8_t *)MV_ALLOC(total);
    if (!p) return -1;
    memcpy(p, "RIFF", 4);
    PutLe32(p + 4, (uint32_t)(total - 8));
    memcpy(p + 8, "WAVEfmt ", 8);
    PutLe32(p + 16, (uint32_t)formatSize);
    memcpy(p + 20, format, formatSize);
    memcpy(p + 20 + formatSize, "data", 4);
    PutLe32(p + 24 + formatSize, (uint32_t)pcmSize);
    memcpy(p + 28 + formatSize, pcm, pcmSize);
    *image = p;
    *size = total;
    return 0;
}

// Measures the stream from its start to its end and leaves it at its start.
static int MeasureStream(DataStream *s)
{
    s->Functions.Seek(s->Handle, 0, 2);
    int size = s->Functions.Tell(s->Handle);
    s->Functions.Seek(s->Handle, 0, 0);
    return size;
}

// The whole stream into a new block: 0, -2 when the block cannot be had, -1
// when the read comes up short (the block is freed).
static int ReadWholeStream(DataStream *s, uint8_t **data, int *size)
{
    int n = MeasureStream(s);
    if (n < 0) return -1;
    uint8_t *block = (uint8_t *)MV_ALLOC(n);
    if (!block) return -2;
    if (ReadExact(s, block, (unsigned)n) != 0) {
        MV_FREE(block);
        return -1;
    }
    *data = block;
    *size = n;
    return 0;
}

int ReadSoundFileData(const char *fileName, uint8_t **data, int *size)
{
    int file = OpenDataFile(fileName, 0, 1, 0);
    // OpenDataFile reports failure as 0; once the file is open, it is closed on every path.
    if (!file) {
        WriteLogFormat("右記のファイルのオープンに失敗しました：%s", fileName);
        return -1;
    }
    DataStream s = {*GetFileStreamTable(), FileStreamHandle(file)};
    int r = ReadWholeStream(&s, data, size);
    if (r == -2) WriteLogFormat("右記のファイルのロードに必要なメモリの確保に失敗しました：%s", fileName);
    CloseDataFile(file);
    return r == 0 ? 0 : -1;
}

int ReadSoundStreamData(DataStream *stream, uint8_t **data, int *size)
{
    int r = ReadWholeStream(stream, data, size);
    if (r == -2) WriteLogFormat("ストリームの読み込みに必要なメモリの確保に失敗しました");
    return r == 0 ? 0 : -1;
}
