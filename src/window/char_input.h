// Text typed into the main window: the character ring that the window
// procedure fills, the IME state (composition, cursor, clauses, candidate list,
// open status) and the key inputs whose strings the key-input step edits.
#pragma once
#include <windows.h>
#include "core/handle.h"
#include "window/key_input_edit.h"

const int InputCharRingSize = 1025;  // holds at most 1024 bytes
const int KeyInputTableSize = 20;

struct CharInputState {
    unsigned char InputCharRing[InputCharRingSize];
    int RingRead;   // next byte to take
    int RingWrite;  // next byte to fill
    int ImeComposing;
    int ImeCursorChars;
    char CompositionText[1025];  // 1024 bytes are read
    char SavedCompositionText[1024];
    void *CandidateList;  // the IME's CANDIDATELIST in a tracked block
    int CandidateListSize;
    int ImeEnabled;
    int ImeOpen;
    int LimitCompositionToRoom;  // setting: trim the composition to the active key input's room
    int CompositionMaxLength;    // setting: longest composition in bytes, 0 for no limit
    int ImeRestoreStep;  // 0 none; 1 to 4: the step of the IME restore still to run
    void *KeyInputExtraBlock;
    unsigned char CompositionClauses[1024];
    int CompositionClauseCount;
    // For drawing key inputs: colours, one int kept at 0, the last key-input
    // time in ms, the blink period and the blink state.
    uint32_t KeyInputColors[12];
    int KeyInputUnused;
    int LastKeyInputTime;
    int BlinkPeriod;
    int BlinkState;
    ResourceHandle ActiveKeyInput;  // -1 for none
    int FurtherHandle;
    KeyInputRecord KeyInputTable[KeyInputTableSize];
};

extern CharInputState CharInput;
// 1 while ProcessMessage runs the key-input step; ProcessMessage then returns at once.
extern int InKeyInputStep;
// 1 while an IME open-status notification is handled.
extern int ImeNotifyBusy;

int InitCharInput();
int PushInputChar(int byte);
// Takes (consume 1) or peeks at (consume 0) one character into buffer[0..1];
// returns its size, 0 when the ring holds no complete character.
int PopInputChar(char *buffer, int consume);
int IsControlCharCode(int c);
int StampKeyInputTime();
int CountDbcsChars(const char *text, int n);
int CountCommonDbcsPrefix(const char *a, const char *b);

LRESULT HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int EnableIme(int flag);
int SetImeOpen(int flag);
// Disables the main window's IME whatever ImeEnabled says (start does this).
void DisableWindowIme(HWND window);

// The record a key-input handle names, or null.
KeyInputRecord *LookupKeyInput(ResourceHandle handle);
int DeleteKeyInputHandle(ResourceHandle handle);
int DeleteAllKeyInputs();
int StepKeyInput();
