// The public entries, generated from the one list in morva.h so that none is
// written by hand and none forgets the lock.
#include "core/core_state.h"
#include "morva/morva.h"
#include "core/clock.h"
#include "core/library.h"
#include "core/lock.h"
#include "core/rect.h"
#include "graphics/display.h"
#include "image/graph_image.h"
#include "image/pixel_format.h"
#include "window/message_step.h"
#include "window/window_mode.h"

static_assert(sizeof(RECT) == sizeof(IntRect), "IntRect has the layout of RECT");

// The public rectangle clip takes the system's RECT, which IntRect mirrors.
static int ClipWindowsRectByRect(RECT *rect, RECT *clip)
{
    return ClipRectByRect(reinterpret_cast<IntRect *>(rect), reinterpret_cast<const IntRect *>(clip));
}

#define MORVA_API_BODY_Lock(result, call) \
    EnterLibraryLock();                   \
    result r = call;                      \
    LeaveLibraryLock();                   \
    return r;
#define MORVA_API_BODY_NoLock(result, call) return call;

#define MORVA_DEFINE_API(lock, result, name, internal, params, args) \
    result Api##name params { MORVA_API_BODY_##lock(result, internal args) }
MORVA_API_ENTRIES(MORVA_DEFINE_API)
#undef MORVA_DEFINE_API

int ApiInitLibrary()
{
    if (Core.LibraryStarted == 1) return 0;
    EnterLibraryLock();
    int r = InitLibrary();
    LeaveLibraryLock();
    return r;
}

int ApiEndLibrary()
{
    if (Core.LibraryStarted == 0) return 0;
    EnterLibraryLock();
    int r = EndLibrary();
    LeaveLibraryLock();
    ReleaseLibraryLockResources();
    return r;
}
