// A seam through which tests see the order in which start, end and the window
// procedure hand over to other subsystems. MV_STEP(f)(args) records "f" and calls f.
#pragma once

extern void (*StepTraceHook)(const char *step);

inline void TraceStep(const char *step)
{
    if (StepTraceHook) StepTraceHook(step);
}

#define MV_STEP(f) (TraceStep(#f), f)
