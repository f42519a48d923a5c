/*
 * Holds the hook TraceStep calls; while it is null, no step is recorded.
 */
#include "window/step_trace.h"

void (*StepTraceHook)(const char *step) = nullptr;
