/*
 * Starts the library for the graph benchmarks from freshly reset system and core state, windowed
 * with sound and logging off, then holds its lock; ending reverses this and clears the display's
 * software-rendering flags.
 */
#include "bench_library.h"
#include "core/core_state.h"
#include "core/lock.h"
#include "graphics/display.h"
#include "graphics/display_mode.h"
#include "morva/morva.h"
#include "window/system_state.h"

bool StartBenchLibrary(bool software, int depth)
{
    Sys = SystemState{};
    Core = CoreState{};
    Sys.WindowMode = 1;
    Sys.NoSound = 1;
    Core.Log.LogOff = 1;
    if (software) SetHardwareRendering(0);
    ApplyScreenMode(640, 480, depth, 0, -1);
    if (ApiInitLibrary() != 0) return false;
    EnterLibraryLock();
    SetNewGraphTexture(0);
    return true;
}

void EndBenchLibrary()
{
    // Released before the library ends, the reverse of the start's order.
    LeaveLibraryLock();
    ApiEndLibrary();
    SetHardwareRendering(1);
    Screen.GdiOutput = 0;
    Screen.SoftwareRendering = 0;
    Screen.SoftwareForced = 0;
}
