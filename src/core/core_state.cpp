/*
 * Start's clear of CoreState: it zeroes the record, then copies each MORVA_CORE_SETTINGS field
 * back from the saved copy.
 */
#include "core/core_state.h"
#include <string.h>

CoreState Core;

void ClearCoreStateKeepingSettings()
{
    ClearKeepingSettings(Core, [](const CoreState &kept) {
#define MORVA_KEEP(field) memcpy(&Core.field, &kept.field, sizeof Core.field);
        MORVA_CORE_SETTINGS(MORVA_KEEP)
#undef MORVA_KEEP
    });
}
