// Test-only entry: nothing in the library starts a download, so tests start
// one as a starting operation would: a slot, the connection, and the fields
// that the steps read. The file (when given) then belongs to the download,
// which closes it; a memory download puts its body block into *memoryTarget.
// One of the two must be given.
#pragma once
#include "network/http.h"

int StartTestDownload(const char *url, int method, void *file, void **memoryTarget, const void *postData = nullptr,
                      int postLength = 0);
