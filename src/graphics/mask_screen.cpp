#include "graphics/mask_screen.h"
#include "graphics/draw_state.h"
#include "graphics/window_link.h"

MaskState Mask;

int SetMaskEnabled(int flag)
{
    if (!Mask.MaskBuffer) return -1;
    Draw.MaskActive = flag && Mask.MaskCreated;
    return 0;
}

int IsMaskEnabled() { return Draw.MaskActive; }
IDirectDrawSurface7 *GetMaskWorkSurface() { return Mask.MaskWorkSurface; }

int DestroyMaskScreen()
{
    WaitWhileInactive();
    if (Draw.MaskUse) SetMaskEnabled(0);
    Mask.MaskCreated = 0;
    Draw.MaskActive = 0;
    return 0;
}

int DeleteAllMasks() { return 0; }
int ReleaseMaskScreenObjects() { return 0; }

int RebuildMaskScreen()
{
    if (Draw.MaskUse) SetMaskEnabled(1);
    return 0;
}
