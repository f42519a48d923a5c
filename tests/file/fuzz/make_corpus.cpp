// Writes the seed corpus of the two fuzz targets into the given directories:
// a few small archives of every version (both forms of the archive target's
// input) and a few LZ streams.
#include "lz_encode.h"
#include "mva_writer.h"
#include <stdio.h>
#include <string>
#include <vector>

namespace {

bool Save(const std::string &dir, const std::string &name, uint8_t form, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return false;
    fputc(form, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_corpus ARCHIVE_DIR LZ_DIR\n");
        return 2;
    }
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
        std::string v = std::to_string(version);
        ok &= Save(argv[1], "plain-v" + v, 1, image.Bytes);
        ScrambleMva(image);
        ok &= Save(argv[1], "scrambled-v" + v, 0, image.Bytes);
    }

    const char *texts[] = {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                           "the archive member, the archive member, the member of the archive",
                           "\xFF\xFE\xFF\x00\x01\x02\x03\x00\x01\x02\x03\xFF\xFF"};
    int n = 0;
    for (const char *t : texts) {
        std::vector<uint8_t> lz = EncodeArchiveLz(BytesOf(t), 8);
        ok &= Save(argv[2], "lz" + std::to_string(n), 1, lz);
        ok &= Save(argv[2], "lz-sized" + std::to_string(n++), 0, lz);
    }
    return ok ? 0 : 1;
}
