// The two sides of a whole-sound load benchmark, in turn in one run:
// CreateSoundFromFile of the file, and the peer's plain load of the same data.
// Each side frees what it made before its next pass; what the last passes
// made is freed at the end.
#pragma once
#include "compare.h"
#include "sound/sound_handle.h"
#include <functional>
#include <string>

inline void RunLoadSides(benchmark::State &state, const char *fileName, int bytes, const std::string &peerName,
                         const std::function<bool()> &peerLoad, const std::function<void()> &peerFree)
{
    int handle = -1;
    bool ok = true;
    auto deleteSound = [&] {
        if (handle != -1) DeleteSoundHandle(handle, 0);
        handle = -1;
    };
    benchcompare::RunSides(state,
                           {{"morva", [&] { ok &= (handle = CreateSoundFromFile(fileName, 1, -1)) != -1; }, deleteSound},
                            {peerName, [&] { ok &= peerLoad(); }, peerFree}},
                           (double)bytes);
    deleteSound();
    peerFree();
    if (!ok) state.SkipWithError("a load failed");
}
