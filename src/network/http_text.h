// Numbers in response lines and URLs, read as ParseInt reads them (from the
// first digit or '-'; -1 when no digit follows) but in 64 bits and saturating,
// so that eleven digits cannot wrap into a small value.
#pragma once
#include <stdint.h>

int64_t ParseHttpNumber(const char *text);
