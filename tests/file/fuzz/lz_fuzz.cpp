// Fuzz target of the LZ decoder: any bytes as a stream, its header's sizes
// made to fit the input and a bounded output (unless the first byte asks for
// the header as it is). The decoder must agree with the plain reference:
// success exactly when the reference fills the output, with the same bytes.
// The first byte's second bit decodes with a 32-bit build's escape windows.
#include "file/lz_decode.h"
#include "lz_encode.h"
#include <memory>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 + 9) return 0;
    std::vector<uint8_t> stream(data + 1, data + size);
    uint32_t decoded;
    memcpy(&decoded, stream.data(), 4);
    if (!(data[0] & 1)) {
        decoded %= 1u << 18;
        uint32_t total = (uint32_t)stream.size();
        memcpy(stream.data(), &decoded, 4);
        memcpy(stream.data() + 4, &total, 4);
    } else if (decoded > (1u << 18)) {
        return 0;
    }

    // Outputs of the exact size, so that ASan sees any write past them, and
    // not cleared: most streams fail after a few bytes, and clearing the whole
    // of each (up to 256 KiB twice a run) took most of the target's time. A
    // stream that decodes writes every byte, and the reference does.
    std::unique_ptr<uint8_t[]> out(new uint8_t[decoded ? decoded : 1]), expect(new uint8_t[decoded ? decoded : 1]);
    LzNarrowWindow = (data[0] & 2) != 0;
    int64_t got = DecodeArchiveLz(stream.data(), (uint32_t)stream.size(), out.get(), decoded);
    long long reference = DecodeArchiveLzReference(stream.data(), stream.size(), expect.get(), decoded);
    uint32_t total;
    memcpy(&total, stream.data() + 4, 4);
    bool shouldDecode = total == stream.size() && reference == (long long)decoded;
    if ((got >= 0) != shouldDecode) abort();
    if (got >= 0 && (got != decoded || memcmp(out.get(), expect.get(), decoded) != 0)) abort();
    return 0;
}
