// The mask screen. Nothing in the library makes a mask yet; the display needs
// its state and the steps that start, end and restore call.
#pragma once

struct IDirectDrawSurface7;

struct MaskState {
    int MaskCreated;
    void *MaskBuffer;
    IDirectDrawSurface7 *MaskWorkSurface;  // the saved target pixels; nothing makes it yet
};
extern MaskState Mask;

// 0; -1 when there is no mask buffer.
int SetMaskEnabled(int flag);
int IsMaskEnabled();
IDirectDrawSurface7 *GetMaskWorkSurface();
int DestroyMaskScreen();
int DeleteAllMasks();
int ReleaseMaskScreenObjects();
int RebuildMaskScreen();
