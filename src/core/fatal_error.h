// The end on a fatal error. Start installs the routine that ends the library,
// so that code anywhere can end on an error without reaching start and end.
#pragma once

// Logs the text, ends the library and the process with exit code -1. Code that
// only computes calls it too: the host build has a form of its own.
int ExitWithError(const char *text);
int ExitWithErrorFormat(const char *format, ...);

// Ends the library before the process ends: null until start installs it.
extern void (*FatalErrorEndRoutine)();
