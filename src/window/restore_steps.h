// What is released before the display changes under the library, and what is
// made again after: one ordered table for each, whose rows are the subsystems'
// own functions. Every trigger (a mode change, a lost device, a display change,
// an activation, the end of the wait while inactive) runs the rows marked for
// it, in table order, and each row that runs is recorded in the step trace.
#pragma once
#include "core/restore_step.h"

// The step trace of the sequence: each row that runs, by Name, before it runs.
// Its own hook, apart from the start and end's StepTraceHook: a mode change
// runs inside the library start.
extern void (*RestoreStepHook)(const char *step);

// Run the rows of one trigger in order. Null, or the row whose failure ended the run.
const RestoreStep *RunReleaseSteps(int trigger);
const RestoreStep *RunRestoreSteps(int trigger);
