// The mask screen. Nothing in the library makes a mask yet; the display needs
// its state and the steps that start, end and restore call.
#pragma once

struct MaskState {
    int MaskCreated;
    void *MaskBuffer;
};
extern MaskState Mask;

// 0; -1 when there is no mask buffer.
int SetMaskEnabled(int flag);
int IsMaskEnabled();
int DestroyMaskScreen();
int DeleteAllMasks();
int ReleaseMaskScreenObjects();
int RebuildMaskScreen();
