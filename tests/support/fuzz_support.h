// What the fuzz targets and their seed makers share: the failure report, the
// small generator that fills images from a seed, and the seed files.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

// Reads a fuzz input front to back; past its end every byte is 0.
struct FuzzReader {
    const uint8_t *Data;
    size_t Size, At;
    uint32_t Byte() { return At < Size ? Data[At++] : 0; }
    // n bytes, low byte first.
    uint32_t Bytes(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v |= Byte() << (8 * i);
        return v;
    }
};

// Names the broken promise on stderr (libFuzzer keeps the input) and stops.
[[noreturn]] inline void FuzzFail(const char *target, const char *what)
{
    fprintf(stderr, "%s: %s\n", target, what);
    abort();
}

// xorshift32: a seed other than 0 gives a long run of values.
inline uint32_t FuzzNext(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// The seed maker's directory for one target: DIR/name, made if missing; empty
// (with a usage line) when the arguments are not one directory.
inline std::string FuzzSeedDir(int argc, char **argv, const char *name)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return "";
    }
    std::string dir = std::string(argv[1]) + "/" + name;
    mkdir(dir.c_str(), 0777);
    return dir;
}

// Writes the next seed file of the directory from whole records.
inline bool SaveFuzzSeed(const std::string &dir, const void *bytes, size_t size)
{
    static int count;
    FILE *f = fopen((dir + "/seed" + std::to_string(count++)).c_str(), "wb");
    if (!f) return false;
    fwrite(bytes, 1, size, f);
    return fclose(f) == 0;
}
