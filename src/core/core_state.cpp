#include "core/core_state.h"
#include <string.h>

CoreState Core;

void ClearCoreStateKeepingSettings()
{
    // Kept fields are copied aside whole (arrays included) and put back.
    static CoreState kept;
    memcpy(&kept, &Core, sizeof Core);
    memset(&Core, 0, sizeof Core);
#define MORVA_KEEP(field) memcpy(&Core.field, &kept.field, sizeof Core.field);
    MORVA_CORE_SETTINGS(MORVA_KEEP)
#undef MORVA_KEEP
}
