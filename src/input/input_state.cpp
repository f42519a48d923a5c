/*
 * Defines the single shared Input state and fills its key table: every entry of every pad is
 * emptied to -1 keys, then pad 1's first fourteen entries receive their keys.
 */
#include "input/input_state.h"

InputState Input;

static_assert(sizeof(DIJOYSTATE) == 80, "the standard joystick state");

// Pad 1's default keys: the numeric keypad and the arrows for the directions,
// then ten buttons.
static const struct {
    int Key1, Key2;
} DefaultPad1Keys[14] = {
    {DIK_NUMPAD2, DIK_DOWN}, {DIK_NUMPAD4, DIK_LEFT}, {DIK_NUMPAD6, DIK_RIGHT}, {DIK_NUMPAD8, DIK_UP},
    {DIK_Z, -1},             {DIK_X, -1},             {DIK_C, -1},              {DIK_A, -1},
    {DIK_S, -1},             {DIK_D, -1},             {DIK_Q, -1},              {DIK_W, -1},
    {DIK_ESCAPE, -1},        {DIK_SPACE, -1},
};

void FillDefaultKeyTable()
{
    // -1 is also the second key of the ten button entries below.
    for (auto &pad : Input.KeyTable)
        for (KeyPadEntry &e : pad) e = {-1, -1, 0, 0};
    // Only the two keys are set, so the other two fields of pad 1's entries keep the 0 from the
    // first loop.
    for (int i = 0; i < 14; i++) {
        Input.KeyTable[0][i].Key1 = DefaultPad1Keys[i].Key1;
        Input.KeyTable[0][i].Key2 = DefaultPad1Keys[i].Key2;
    }
}
