// The LZ encoder of the tests and benchmarks: makes the streams that Morva's
// archive reader decodes. Morva itself only reads archives.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

// The whole stream, its 9-byte header included. The escape byte is the least
// frequent byte of the data. effort is the number of earlier positions tried
// for each match (1 is fast, 64 compresses well).
std::vector<uint8_t> EncodeArchiveLz(const uint8_t *data, size_t size, int effort = 32);
inline std::vector<uint8_t> EncodeArchiveLz(const std::vector<uint8_t> &data, int effort = 32)
{
    return EncodeArchiveLz(data.data(), data.size(), effort);
}

// The plain reference of the format: byte by byte, as the rules say, with no
// check beyond staying inside both buffers. Returns the bytes written, or -1
// when the stream leaves its buffers or the tokens do not finish cleanly.
long long DecodeArchiveLzReference(const uint8_t *stream, size_t streamSize, uint8_t *dest, size_t destSize);
