// The launcher: asks for full screen or window mode, starts Morva in that mode
// and runs a frame loop until the window is closed or Return is down.
#include "app/chooser.h"
#include "morva/morva.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int mode = ChooseWindowModeOrExit("タイトル", 1);
    ApiChangeWindowMode(mode);
    if (ApiInitLibrary() == -1) return -1;
    ApiSelectDrawScreen(DrawScreenBack);
    while (ApiProcessMessage() != -1 && GetKeyState(VK_RETURN) >= 0) {
        ApiClearDrawTarget();
        ApiFlipScreen();
    }
    ApiEndLibrary();
    return 0;
}
