// A row of the window's release and restore sequence (window/restore_steps.cpp)
// and the triggers that run rows: what the sequence's table is made of, and
// what code below the window names when it runs the sequence.
#pragma once

// The triggers, as bits: a row lists every trigger that runs it.
enum RestoreTrigger {
    TriggerModeChange = 1,            // ApplyScreenMode: release before the new mode, restore after
    TriggerLostDevice = 2,            // RestoreGraphicsDevice
    TriggerDisplayChange = 4,         // the desktop's mode changed under a window-mode screen
    TriggerActivation = 8,            // activation in window mode, or of a minimized window
    TriggerFullScreenActivation = 16, // activation in full screen: the device is made again too
    TriggerWaitEnd = 32,              // the wait while inactive is over
};

struct RestoreStep {
    const char *Part;   // screens, 2D surfaces, Direct3D device and piece textures, graphs, movies, input...
    const char *Name;   // the function the row calls: what the step trace records
    int (*Run)();
    int Triggers;       // RestoreTrigger bits
    int NeedsGraphics;  // skipped while the library runs without graphics
    int (*When)();      // null, or the row runs only while it answers 1
    int StopsOn;        // RestoreTrigger bits for which a result of -1 ends the run
};
