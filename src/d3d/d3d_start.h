// Direct3D start, end and restore (the entries the display calls are in
// d3d.h): the device enumeration's callback, and one device slot's
// interface released and made again around a lost device.
#pragma once
#include "d3d/d3d_records.h"

int G_D3D_EnumDeviceCallback(char *description, char *name, D3DDeviceDescRecord *desc, void *found);
int G_D3D_ReleaseDevice(int device);
int G_D3D_RecreateDevice(int device);
