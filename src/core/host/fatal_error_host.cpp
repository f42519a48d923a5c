// Host form of the end on a fatal error for the native build: there is no
// library to end, so the text goes to stderr and the process exits.
#include "core/fatal_error.h"
#include <stdio.h>
#include <stdlib.h>

int ExitWithError(const char *text)
{
    fprintf(stderr, "%s\n", text);
    exit(255);
}
