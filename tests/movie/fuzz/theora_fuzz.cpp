// Random files through the Theora player over an in-memory file: the Ogg
// scan, the headers, the open's first frame, then a few advances and a seek
// with their conversions, and the close. Whatever the bytes, nothing may
// crash or hang, a refusal gives null, and nothing stays allocated.
#include "core/memory.h"
#include "fuzz_support.h"
#include "memory_files.h"
#include "movie/theora_player.h"
#include <string.h>

// Pictures above a megapixel only make the runs slow (the decoder allocates
// for them); the size check itself is tested elsewhere.
static bool ClaimsHugePicture(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 16 <= size; i++) {
        if (data[i] != 0x80 || memcmp(data + i + 1, "theora", 6) != 0) continue;
        long mbw = data[i + 10] << 8 | data[i + 11], mbh = data[i + 12] << 8 | data[i + 13];
        if (mbw * mbh > 4096) return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (BuildYuvToRgbTables(), true);
    (void)ready;
    if (size > (1 << 20) || ClaimsHugePicture(data, size)) return 0;
    int blocks = TrackedBlockCount();
    int file = AddMemoryFile(MovieBytes(data, data + size));
    TheoraContext *c = OpenTheoraMovie(&MemoryFileTable, file, 3);
    if (c) {
        if (c->TotalFrames <= 0 || !c->Pages || c->Pages[0].Offset != 0) FuzzFail("theora", "an opened movie without frames");
        uint32_t seed = size >= 4 ? data[size - 1] | data[size - 2] << 8 : 7;
        for (int i = 0; i < 3; i++) {
            AdvanceTheoraMovie(c, 1 + (int)(FuzzNext(seed += 1) % 4));
            PrepareTheoraFrame(c, 1, 0);
        }
        SeekTheoraMovie(c, (int)(c->TotalFrames - 1));
        PrepareTheoraFrame(c, 1, 0);
        CloseTheoraMovie(c);
    }
    RemoveMemoryFile(file);
    if (TrackedBlockCount() != blocks) FuzzFail("theora", "a tracked block stayed allocated");
    return 0;
}
