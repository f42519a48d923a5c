/*
 * Resets out, fails under 24 bytes, accepts header and key, copies the directory block, applies
 * the key with its file offset, then lets the block checks decide against the file size.
 */
#include "mva_bytes.h"
#include <string.h>

int OpenArchiveBytes(const std::vector<uint8_t> &file, ArchiveBytes &out, const char *keyString)
{
    out.Archive = ArchiveObject();
    out.Block.clear();
    if (file.size() < 24) return -1;
    ArchiveObject &a = out.Archive;
    if (AcceptArchiveHeader(file.data(), keyString, &a.Header, a.Key) < 0) return -1;
    // Summed in 64 bits, so it cannot wrap.
    if ((uint64_t)a.Header.DirOffset + a.Header.DirSize > file.size()) return -1;
    out.Block.assign(file.begin() + a.Header.DirOffset, file.begin() + a.Header.DirOffset + a.Header.DirSize);
    ApplyArchiveKey(out.Block.data(), (uint32_t)out.Block.size(), a.Header.DirOffset, a.Key);
    a.Block = out.Block.data();
    return AcceptArchiveBlock(&a, file.size());
}
