// Runs of draws of one set-up. A draw's set-up reads the draw state, looks up
// its piece and texture and compares every cached state; once all of them are
// in force the device remembers what they were read from (its DrawRun). The
// next draw of the same piece (or the next box) with the same flags, while no
// draw-state setting has changed since (the draw state's settings generation),
// then finds them in force without asking again and writes its vertices at
// once. Every state change sends the batch first, and resetting the batch
// forgets the run, so a remembered run never outlives the states it stands
// for; deleting a piece forgets every run.
#pragma once
#include "d3d/d3d_blend.h"
#include "d3d/d3d_state.h"
#include "graphics/draw_state.h"
#include <stddef.h>
#include <string.h>

// Marks a live run's flags: a device's zeroed run matches no draw.
const int DrawRunLive = 0x100;
// The key of the filled box's run; no piece handle is negative.
const int DrawRunBox = -1;

static_assert(offsetof(DrawRun, Flags) == offsetof(DrawRun, Key) + sizeof(int), "Key and Flags lie together");

// Called once the draw's every state is in force; a box has no piece (null,
// size 0).
inline void BeginDrawRun(D3DDeviceRecord *d, int key, const Surface3DData *piece, int textureWidth,
                         int textureHeight, int flags)
{
    DrawRun &r = d->Run;
    r.Key = key;
    r.Flags = (flags & ~DrawFlagZ) | DrawRunLive;
    r.SettingsGeneration = Draw.SettingsGeneration;
    r.Piece = piece;
    r.TextureWidth = textureWidth;
    r.TextureHeight = textureHeight;
}

inline uint64_t RunWord(const void *p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

// The draw continues the device's run: its set-up would change nothing.
// Key and flags compared as one word, with one branch. (The flags' DrawFlagZ
// follows from ZEnable, a setting the generation stands for.)
inline bool ContinuesDrawRun(const D3DDeviceRecord *d, int key, int flags)
{
    const DrawRun &r = d->Run;
    const int draw[2] = {key, (flags & ~DrawFlagZ) | DrawRunLive};
    uint64_t differ = (RunWord(&r.Key) ^ RunWord(draw)) | (r.SettingsGeneration ^ Draw.SettingsGeneration);
    return differ == 0;
}

// The current device, when a draw of a run may write at once: Direct3D is
// started, the draw screen renderable and no scene ends after each draw.
inline D3DDeviceRecord *RunDevice()
{
    if (!D3D.Direct3D || (D3D.NotRenderable | D3D.EndSceneAfterDrawFlag)) return nullptr;
    return UsableDevice(D3D.CurrentDevice);
}

// Six more vertices fit the batch as it is. (A run begins once its draw made
// room for a triangle list, and another primitive resets the batch.)
inline bool RunHasRoom(const D3DDeviceRecord *d, int capacity) { return d->Batch.Count + 6 <= capacity; }

inline void ForgetDrawRun(D3DDeviceRecord *d) { d->Run.Flags = 0; }
void ForgetAllDrawRuns();
