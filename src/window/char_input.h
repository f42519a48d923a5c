// Text typed into the main window: the character ring that the window
// procedure fills and the key-input step empties, and the IME state the
// window procedure consults. Key inputs themselves (editing, composition) join
// with the key-input handles.
#pragma once
#include <windows.h>

const int InputCharRingSize = 1025;  // holds at most 1024 bytes

struct CharInputState {
    unsigned char InputCharRing[InputCharRingSize];
    int RingRead;   // next byte to take
    int RingWrite;  // next byte to fill
    int ImeComposing;
    int ImeEnabled;
    int ImeOpen;
    int ImeRestoreStep;  // 0 none; 1 to 4: the step of the IME restore still to run
    int ActiveKeyInput;  // -1 for none
};

extern CharInputState CharInput;
// 1 while ProcessMessage runs the key-input step; ProcessMessage then returns at once.
extern int InKeyInputStep;

int InitCharInput();
int PushInputChar(int byte);
// Takes (consume 1) or peeks at (consume 0) one character into buffer[0..1];
// returns its size, 0 when the ring holds no complete character.
int PopInputChar(char *buffer, int consume);
int IsControlCharCode(int c);

LRESULT HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int EnableIme(int flag);
// Disables the main window's IME whatever ImeEnabled says (start does this).
void DisableWindowIme(HWND window);
int StepKeyInput();
int DeleteAllKeyInputs();
