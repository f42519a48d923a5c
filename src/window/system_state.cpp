/*
 * Defines the global SystemState and clears it for start: the callback copies each
 * MORVA_SYSTEM_SETTINGS field back from the kept copy, then the core's record is cleared.
 */
#include "window/system_state.h"
#include "core/core_state.h"
#include <string.h>

SystemState Sys;

void ClearSystemStateKeepingSettings()
{
    ClearKeepingSettings(Sys, [](const SystemState &kept) {
#define MORVA_KEEP(field) memcpy(&Sys.field, &kept.field, sizeof Sys.field);
        MORVA_SYSTEM_SETTINGS(MORVA_KEEP)
#undef MORVA_KEEP
    });
    ClearCoreStateKeepingSettings();  // the core's part of the record
}
