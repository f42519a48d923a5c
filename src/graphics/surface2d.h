// 2D surfaces: the parts of 2D graphs and the fonts' work surfaces. None can be
// made yet; the display calls the table's bulk steps, which walk the table.
#pragma once

int InitSurface2DTable();
int DeleteAllSurface2D();
int RestoreAllSurface2D();
// Device loss: the DirectDraw surfaces behind every 2D surface go and come back.
int ReleaseAllSurface2DData();
int RecreateAllSurface2DData();
