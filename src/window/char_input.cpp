#include "window/char_input.h"
#include "core/log.h"
#include "core/routines.h"
#include "window/system_state.h"

CharInputState CharInput = {{}, 0, 0, 0, 0, 0, 0, -1};
int InKeyInputStep;

// The window procedure's edit keys: Delete, left, right, up, down.
static const unsigned char ControlCharCodes[5] = {16, 29, 28, 30, 31};

static int NextRingPosition(int p) { return p == InputCharRingSize - 1 ? 0 : p + 1; }
static int PreviousRingPosition(int p) { return p == 0 ? InputCharRingSize - 1 : p - 1; }

static bool RingFull()
{
    return CharInput.RingWrite + 1 == CharInput.RingRead ||
           (CharInput.RingRead == 0 && CharInput.RingWrite == InputCharRingSize - 1);
}

int InitCharInput()
{
    WriteLogText("文字コードバッファの初期化を行います... ");
    CharInput = {};
    CharInput.ActiveKeyInput = -1;
    WriteLogText("完了しました\n");
    return 0;
}

int PushInputChar(int byte)
{
    if (RingFull()) return -1;
    CharInput.InputCharRing[CharInput.RingWrite] = (unsigned char)byte;
    CharInput.RingWrite = NextRingPosition(CharInput.RingWrite);
    return 0;
}

int PopInputChar(char *buffer, int consume)
{
    buffer[0] = buffer[1] = 0;
    if (CharInput.RingRead == CharInput.RingWrite) return 0;
    buffer[0] = (char)CharInput.InputCharRing[CharInput.RingRead];
    CharInput.RingRead = NextRingPosition(CharInput.RingRead);
    int size = 1;
    if (!IsControlCharCode((unsigned char)buffer[0]) && IsCharLeadByte(buffer, Sys.CharsetMode)) {
        if (CharInput.RingRead == CharInput.RingWrite) {
            // The trail byte has not arrived: leave the lead byte in the ring.
            CharInput.RingRead = PreviousRingPosition(CharInput.RingRead);
            buffer[0] = 0;
            return 0;
        }
        buffer[1] = (char)CharInput.InputCharRing[CharInput.RingRead];
        if (consume) CharInput.RingRead = NextRingPosition(CharInput.RingRead);
        size = 2;
    }
    if (!consume) CharInput.RingRead = PreviousRingPosition(CharInput.RingRead);
    return size;
}

int IsControlCharCode(int c)
{
    for (unsigned char code : ControlCharCodes)
        if (c == code) return 1;
    return 0;
}

LRESULT HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IME_STARTCOMPOSITION:
        CharInput.ImeComposing = 1;
        return 0;
    case WM_IME_ENDCOMPOSITION:
        CharInput.ImeComposing = 0;
        return 0;
    case WM_IME_SETCONTEXT:
        // The IME shows none of its own windows.
        return DefWindowProcA(window, message, wParam, 0);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// WINNLSEnableIME is looked up at run time: not every import library has it.
static void CallWinnlsEnableIme(HWND window, BOOL enable)
{
    typedef BOOL(WINAPI * EnableImeProc)(HWND, BOOL);
    static EnableImeProc proc = (EnableImeProc)(void *)GetProcAddress(GetModuleHandleA("user32.dll"), "WINNLSEnableIME");
    if (proc) proc(window, enable);
}

void DisableWindowIme(HWND window) { CallWinnlsEnableIme(window, FALSE); }

int EnableIme(int flag)
{
    if (flag == CharInput.ImeEnabled) return 0;
    CallWinnlsEnableIme(Sys.MainWindow, flag ? TRUE : FALSE);
    CharInput.ImeEnabled = flag;
    if (!flag) CharInput.ImeComposing = 0;
    return 0;
}

// No key input exists yet, so the step ends at its first test.
int StepKeyInput()
{
    if (CharInput.ActiveKeyInput == -1) return 0;
    return -1;
}

int DeleteAllKeyInputs()
{
    CharInput.ActiveKeyInput = -1;
    return 0;
}
