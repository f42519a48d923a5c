// What is released before the display changes under the library, and what is
// made again after: one ordered table for each, whose rows are the subsystems'
// own functions. Every trigger (a mode change, a lost device, a display change,
// an activation, the end of the wait while inactive) runs the rows marked for
// it, in table order, and each row that runs is recorded in the step trace.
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

// The step trace of the sequence: each row that runs, by Name, before it runs.
// Its own hook, apart from the start and end's StepTraceHook: a mode change
// runs inside the library start.
extern void (*RestoreStepHook)(const char *step);

// Run the rows of one trigger in order. Null, or the row whose failure ended the run.
const RestoreStep *RunReleaseSteps(int trigger);
const RestoreStep *RunRestoreSteps(int trigger);
