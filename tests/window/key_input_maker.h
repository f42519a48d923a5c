// Key inputs for tests: nothing in the library makes one, so a test fills a
// free record as a creator would and makes it the active key input.
#pragma once
#include "core/memory.h"
#include "window/char_input.h"
#include <string.h>

struct KeyInputOptions {
    int CancelAllowed = 0, SingleByteOnly = 0, DigitsOnly = 0;
};

inline ResourceHandle MakeTestKeyInput(int maxLength, const char *text = "", KeyInputOptions options = {})
{
    static int counter;
    for (int slot = 0; slot < KeyInputTableSize; slot++) {
        KeyInputRecord &k = CharInput.KeyInputTable[slot];
        if (k.Used) continue;
        k = {};
        k.Used = 1;
        k.Counter = counter++ % HandleCounterLimit;
        k.MaxLength = maxLength;
        k.Text = (char *)MV_ALLOC_ZEROED(maxLength + 1);
        strcpy(k.Text, text);
        k.Length = k.Cursor = (int)strlen(text);
        k.CancelAllowed = options.CancelAllowed;
        k.SingleByteOnly = options.SingleByteOnly;
        k.DigitsOnly = options.DigitsOnly;
        ResourceHandle h = MakeResourceHandle(slot, k.Counter, HandleKindKeyInput);
        CharInput.ActiveKeyInput = h;
        EnableIme(1);
        return h;
    }
    return -1;
}
