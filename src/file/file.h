// What the rest of the library may call of the file system: reading through
// the access table, in which files inside archives and loose files look the
// same (file_access.h), and streams over them (stream.h); and the archives'
// start and end, which library start and end call.
#pragma once
#include "file/file_access.h"
#include "file/stream.h"

// Clears the archive state.
int InitArchives();
// Closes the archives that nothing references any more.
int EndArchives();
