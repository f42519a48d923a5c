#include "window/system_state.h"
#include "core/core_state.h"
#include <string.h>

SystemState Sys;

void ClearSystemStateKeepingSettings()
{
    // Kept fields are copied aside whole (arrays included) and put back.
    static SystemState kept;
    memcpy(&kept, &Sys, sizeof Sys);
    memset(&Sys, 0, sizeof Sys);
#define MORVA_KEEP(field) memcpy(&Sys.field, &kept.field, sizeof Sys.field);
    MORVA_SYSTEM_SETTINGS(MORVA_KEEP)
#undef MORVA_KEEP
    ClearCoreStateKeepingSettings();  // the core's part of the record
}
