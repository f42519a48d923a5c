// The calls that the window procedure, the message step and the restore steps
// make into the subsystems above the window: input, sound, network and
// movies. Start's file (core/library.cpp), which binds every subsystem, holds
// the real table, so that the window includes none of them.
#pragma once
#include "window/step_trace.h"
#include <stdint.h>

struct WindowServiceCalls {
    // The per-call services of every message step.
    int (*RefillStreamSounds)();
    int (*UpdateMusicStates)();
    int (*UpdateJoypadVibrationTimers)();
    int (*PumpNetWorkWindow)(int closeLost);
    int (*StepAllDownloads)();
    // Messages of the window procedure.
    int (*UpdateMciMusic)();
    intptr_t (*DispatchSocketEvent)(void *window, unsigned message, uintptr_t socket, intptr_t event);
    int (*SetInputHookFlag1)();
    int (*ClearInputHookFlag1)();
    int (*SetInputHookFlag2)();
    int (*ClearInputHookFlag2)();
    // Activation, and rows of the restore steps.
    int (*ReacquireInputDevices)();
    int (*ApplyJoypadVibration)();
    int (*EndInput)();
    int (*SuspendAllMovies)();
    int (*ResumeAllMovies)();
    int (*DropDirectShowMovies)();
    int (*ReopenDirectShowMovies)();
};
extern WindowServiceCalls WindowServices;

// MV_STEP for a service: records "f" and calls the table's f.
#define MV_SERVICE_STEP(f) (TraceStep(#f), WindowServices.f)
