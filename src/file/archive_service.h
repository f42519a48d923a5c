// The archive entries that library start and end call: start clears the
// archive state, end closes the archives that nothing references any more.
#pragma once
#include "file/archive_cache.h"
