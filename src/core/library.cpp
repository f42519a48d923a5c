#include "core/library.h"
#include "window/system_state.h"

int EndLibrary()
{
    if (Sys.LibraryStarted != 1) return 0;
    return 0;
}
