// The Direct3D entries that the window procedure calls.
#pragma once

// Restores every lost piece texture (empty, until the graphs are reloaded). 0.
int RestoreAllSurface3DData();
