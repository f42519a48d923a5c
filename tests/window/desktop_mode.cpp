// Puts the default desktop's display mode back (in the registry as well): a
// virtual desktop of another size leaves its size as the mode that a later
// ChangeDisplaySettings(NULL) restores.
// Usage: desktop_mode <width> <height>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 3) return 2;
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = (DWORD)atoi(argv[1]);
    mode.dmPelsHeight = (DWORD)atoi(argv[2]);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    LONG r = ChangeDisplaySettingsA(&mode, CDS_UPDATEREGISTRY);
    if (r != DISP_CHANGE_SUCCESSFUL) {
        printf("desktop_mode: ChangeDisplaySettings gave %ld\n", r);
        return 1;
    }
    return 0;
}
