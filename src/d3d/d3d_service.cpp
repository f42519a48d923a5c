/*
 * The window procedure's restore entry, which restores nothing and returns 0.
 */
#include "d3d/d3d_service.h"

int RestoreAllSurface3DData() { return 0; }
