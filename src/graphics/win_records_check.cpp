// The computing code declares its own copies of system records; here the target
// build checks that they have the system's layout.
#include "core/rect.h"
#include <windows.h>
#include <stddef.h>

static_assert(sizeof(IntRect) == sizeof(RECT), "IntRect is a RECT");
static_assert(offsetof(IntRect, left) == offsetof(RECT, left), "RECT.left");
static_assert(offsetof(IntRect, top) == offsetof(RECT, top), "RECT.top");
static_assert(offsetof(IntRect, right) == offsetof(RECT, right), "RECT.right");
static_assert(offsetof(IntRect, bottom) == offsetof(RECT, bottom), "RECT.bottom");
