// Writes the starting corpus of the Theora fuzz target into DIR/theora: short
// movies of the fixture writer (plain, with sound, small pages, empty
// packets, headers only) and a Vorbis-only file.
#include "fuzz_support.h"
#include "movie_fixture.h"

int main(int argc, char **argv)
{
    std::string dir = FuzzSeedDir(argc, argv, "theora");
    if (dir.empty()) return 1;
    MovieFixture plain;
    plain.Width = 32, plain.Height = 32, plain.Frames = 6, plain.KeyInterval = 3;
    MovieFixture sound = plain, pages = plain, empty = plain, headers = plain;
    sound.Sound = true;
    pages.PageFill = 40;
    pages.Textured = true;
    empty.Empty = {2, 5};
    headers.HeadersOnly = true;
    bool ok = true;
    for (const MovieFixture *f : {&plain, &sound, &pages, &empty, &headers}) {
        MovieBytes b = MakeTheoraMovie(*f);
        ok &= SaveFuzzSeed(dir, b.data(), b.size());
    }
    MovieBytes vorbis = MakeVorbisOnly(0.2);
    ok &= SaveFuzzSeed(dir, vorbis.data(), vorbis.size());
    return ok ? 0 : 1;
}
