// Writes the seed corpus of the file fuzz targets under the given directory:
// archive/, a few small archives of every version (both forms of the archive
// target's input); lz/, a few LZ streams; path/, patterns, names and paths.
#include "fuzz_support.h"
#include "lz_encode.h"
#include "mixed_data.h"
#include "mva_writer.h"
#include <string>
#include <vector>

namespace {

// Each input starts with the byte that chooses its form.
bool Save(const std::string &dir, uint8_t form, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> input = {form};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return SaveFuzzSeed(dir, input.data(), input.size());
}

// The path target's input after its form: output size, accepted candidate,
// then pattern, name, path, base and extension apart by NUL bytes.
std::vector<uint8_t> PathInput(uint8_t size, uint8_t accept, const std::vector<std::string> &parts)
{
    std::vector<uint8_t> bytes = {size, accept};
    for (size_t i = 0; i < parts.size(); i++) {
        if (i) bytes.push_back(0);
        bytes.insert(bytes.end(), parts[i].begin(), parts[i].end());
    }
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string archiveDir = FuzzSeedDir(argc, argv, "archive"), lzDir = FuzzSeedDir(argc, argv, "lz"),
                      pathDir = FuzzSeedDir(argc, argv, "path");
    if (archiveDir.empty()) return 2;
    std::vector<MvaEntry> tree(5);
    tree[0].Path = "A.BMP";
    tree[0].Data = BytesOf("BM and a few bytes");
    tree[1].Path = "IMG\\b.bmp";
    tree[1].Data = BytesOf("abcabcabcabcabcabcabcabc xyz xyz xyz");
    tree[1].Compress = true;
    tree[2].Path = "IMG\\SUB\\C.TXT";
    tree[2].Data = BytesOf("text text text text");
    tree[2].Compress = true;
    tree[3].Path = "\x95\x5C\\D.WAV";
    tree[3].Data = BytesOf("RIFF....WAVE");
    tree[4].Path = "EMPTY";
    tree[4].Directory = true;
    bool ok = true;
    for (int version = 0; version <= 3; version++) {
        MvaOptions o;
        o.Version = version;
        o.DirBlockFirst = version == 1;
        MvaImage image = BuildMva(tree, o);
        ok &= Save(archiveDir, 1, image.Bytes);
        ScrambleMva(image);
        ok &= Save(archiveDir, 0, image.Bytes);
    }

    const char *texts[] = {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                           "the archive member, the archive member, the member of the archive",
                           "\xFF\xFE\xFF\x00\x01\x02\x03\x00\x01\x02\x03\xFF\xFF"};
    for (const char *t : texts) {
        std::vector<uint8_t> lz = EncodeArchiveLz(BytesOf(t), 8);
        ok &= Save(lzDir, 1, lz);
        ok &= Save(lzDir, 0, lz);
    }
    // Streams of a few KB, long enough that most of their tokens are decoded
    // far from both ends, where the decoder takes its fast path; also in the
    // forms that decode with a 32-bit build's escape windows.
    for (uint32_t seed = 1; seed <= 2; seed++) {
        std::vector<uint8_t> lz = EncodeArchiveLz(MakeMixedData(12000, seed), 8);
        for (uint8_t form : {1, 0, 3, 2}) ok &= Save(lzDir, form, lz);
    }

    const std::vector<std::string> pathCases[] = {
        {"*.BMP", "A.BMP", "data\\img\\a.bmp", "C:\\game", "MVA"},
        {"*\x92\x9A", "A\x92\x9A", "\x95\x5C\\..\\x", "C:\\\x95\x5C", "DAT"},
        {"?\x95\x5C*.*", "B\x95\x5C\x88\x9F.T", "\\\\server\\share\\d\\f.bmp", "c:\\", ""},
        {"A*", "A", "d:x\\.\\y\\..", "C:\\a\\b\\", "MVA"},
        {"**\x88", "\x88", "//s/h/\x81", "C:", "X"},
    };
    for (const std::vector<std::string> &p : pathCases) {
        ok &= Save(pathDir, 0, PathInput(40, 2, p));
        ok &= Save(pathDir, 2, PathInput(255, 1, p));
    }
    return ok ? 0 : 1;
}
