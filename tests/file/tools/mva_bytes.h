// An archive held in a byte vector, accepted by the reader's own steps (header,
// key, block checks), for the native tests and the fuzz target.
#pragma once
#include "file/archive_dir.h"
#include <vector>

struct ArchiveBytes {
    ArchiveObject Archive = {};
    std::vector<uint8_t> Block;   // descrambled, exactly the header's size
};

// 0 when the bytes are an archive that the reader accepts, else -1.
int OpenArchiveBytes(const std::vector<uint8_t> &file, ArchiveBytes &out, const char *keyString = nullptr);
