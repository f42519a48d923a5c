// The Direct3D entries that the window procedure calls. Until the Direct3D
// renderer exists there are no texture pieces to restore.
#pragma once

int RestoreAllSurface3DData();
