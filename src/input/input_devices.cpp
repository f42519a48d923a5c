/*
 * Starts and ends the input module, with Input.DirectInput being non-null as the mark that it
 * runs. InitInput clears the shared Input state and tries DirectInput 7, then 8, through the call
 * table. With an object it sets up the joypads, mouse and keyboard on the main window; without one
 * it only counts multimedia joysticks and stores MultimediaJoystickMark instead. The default key
 * table is filled on either path. EndInput releases devices only for a real object, and a fatal
 * mouse or keyboard failure releases everything before the process exits.
 */
#include "input/input_devices.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "input/input.h"
#include "input/input_calls.h"
#include "window/message_step.h"
#include <string.h>

// Which interface is used follows Input.DirectInput8, so Input.DirectInput must already hold the
// real object that InitializeObject stored, not MultimediaJoystickMark.
HRESULT CreateInputDevice(REFGUID guid, IDirectInputDevice7A **out)
{
    *out = nullptr;
    HRESULT hr;
    if (Input.DirectInput8) {
        IDirectInputDevice8A *device = nullptr;
        hr = static_cast<IDirectInput8A *>(Input.DirectInput)->CreateDevice(guid, &device, nullptr);
        *out = device;
    } else {
        hr = static_cast<IDirectInput7A *>(Input.DirectInput)
                 ->CreateDeviceEx(guid, IID_IDirectInputDevice7A, (void **)out, nullptr);
    }
    // A failure leaves *out null even if the object wrote to it, so the release paths skip the
    // slot.
    if (FAILED(hr)) *out = nullptr;
    return hr;
}

HRESULT SetDwordProperty(IDirectInputDevice7A *device, REFGUID property, DWORD how, DWORD object, DWORD value)
{
    // Zero-filled, then both header sizes set; the keyboard's buffer, for example, goes through
    // here with DIPH_DEVICE, object 0 and value 100.
    DIPROPDWORD p = {};
    p.diph.dwSize = sizeof p;
    p.diph.dwHeaderSize = sizeof p.diph;
    p.diph.dwObj = object;
    p.diph.dwHow = how;
    p.dwData = value;
    return device->SetProperty(property, &p.diph);
}

// Nulling the pointer lets the release run twice, first on the fatal path and then at the
// library's end, without a second Release.
template <class T> static void ReleaseAndClear(T *&object)
{
    if (object) object->Release();
    object = nullptr;
}

// Gives back the joypads, the keyboard with its event, the mouse and the
// DirectInput object.
static void ReleaseDevicesAndObject()
{
    ReleaseJoypads();
    // The event is closed only after the keyboard that signals it has been released.
    if (Input.Keyboard) {
        Input.Keyboard->Unacquire();
        ReleaseAndClear(Input.Keyboard);
        if (Input.KeyboardEvent) CloseHandle(Input.KeyboardEvent);
        Input.KeyboardEvent = nullptr;
    }
    if (Input.Mouse) {
        Input.Mouse->Unacquire();
        ReleaseAndClear(Input.Mouse);
    }
    // The object that made the devices goes last.
    ReleaseAndClear(Input.DirectInput);
}

// The mouse and keyboard are indispensable: what was made is given back first,
// so that the library's end finds nothing left to release.
static int FailFatally(const char *text)
{
    ReleaseDevicesAndObject();
    return ExitWithError(text);
}

// Initializes a new DirectInput object; on failure it is released.
static bool InitializeObject(void *object, bool version8)
{
    // The indent opened here is closed on both outcomes.
    IncreaseLogIndent();
    WriteLogText("引き続き初期化処理... ");
    HINSTANCE module = GetModuleHandleA(nullptr);
    HRESULT hr = version8 ? static_cast<IDirectInput8A *>(object)->Initialize(module, 0x0800)
                          : static_cast<IDirectInput7A *>(object)->Initialize(module, 0x0700);
    if (SUCCEEDED(hr)) {
        WriteLogText("初期化成功\n");
        DecreaseLogIndent();
        // The object reaches Input only after Initialize succeeds; a failed one is released here,
        // so the caller holds nothing either way.
        Input.DirectInput = static_cast<IUnknown *>(object);
        Input.DirectInput8 = version8;
        return true;
    }
    WriteLogText("初期化に失敗。");
    DecreaseLogIndent();
    static_cast<IUnknown *>(object)->Release();
    return false;
}

// DirectInput 7, else 8. Without either the no-DirectInput flag is set and the
// log's level is closed; with one it stays open for the devices.
static bool StartDirectInput()
{
    WriteLogText("DirectInput関係初期化処理\n");
    // On success this indent stays open, and InitInput closes it after the keyboard.
    IncreaseLogIndent();
    WriteLogText("DirectInput7 の取得中... ");
    void *object = nullptr;
    HRESULT hr = InputCalls->CreateObject(CLSID_DirectInput, IID_IDirectInput7A, &object);
    if (SUCCEEDED(hr)) {
        WriteLogText("成功\n");
        if (InitializeObject(object, false)) return true;
    } else {
        WriteLogText("取得に失敗。\n");
        WriteLogFormat("エラーコード 0x%x\n", (unsigned)hr);
    }
    WriteLogText("DirectInput8 の取得を試みます...");
    // Cleared so that nothing left from the version-7 attempt is taken for the version-8 object.
    object = nullptr;
    hr = InputCalls->CreateObject(CLSID_DirectInput8, IID_IDirectInput8A, &object);
    if (SUCCEEDED(hr)) {
        WriteLogText("成功\n");
        if (InitializeObject(object, true)) return true;
    } else {
        WriteLogText("取得に失敗。");
    }
    WriteLogText("DirectInput を使用しません。\n");
    DecreaseLogIndent();
    // InitInput carries this flag over its clearing of Input, so later starts go straight to the
    // multimedia joysticks.
    Input.NoDirectInput = 1;
    return false;
}

// Without DirectInput the multimedia joysticks are only counted; the pad count
// is the full eight whatever answered.
static void CountMultimediaJoysticks()
{
    IncreaseLogIndent();
    int answered = 0;
    // The loop stops at the first id that does not answer: if ids 0 and 1 answer and 2 fails,
    // answered is 2 and only pads 0 and 1 get HasZAndR.
    for (; answered < MaxJoypads; answered++) {
        JOYCAPSA caps;
        memset(&caps, 0, sizeof caps);
        if (InputCalls->JoystickCaps(answered, &caps) != JOYERR_NOERROR) break;
        const UINT zAndR = JOYCAPS_HASZ | JOYCAPS_HASR;
        Input.Pads[answered].HasZAndR = (caps.wCaps & zAndR) == zAndR;
    }
    WriteLogFormat("パッドの数は %d 個です\n", answered);
    DecreaseLogIndent();
    // The mark makes InitInput treat the module as started and makes EndInput skip the device
    // release.
    Input.DirectInput = MultimediaJoystickMark;
    WriteLogText("入力関連の初期化をしました\n");
    Input.PadCount = MaxJoypads;
}

static int OpenMouse(HWND window)
{
    WriteLogText("マウスデバイスの初期化... ");
    // Any failing step ends the process, and SetupTime is stamped only after all three succeed.
    if (FAILED(CreateInputDevice(GUID_SysMouse, &Input.Mouse))) return FailFatally("マウスデバイスの取得に失敗しました");
    if (FAILED(Input.Mouse->SetDataFormat(&c_dfDIMouse2)))
        return FailFatally("マウスデバイスのデータ形式の設定に失敗しました");
    if (FAILED(Input.Mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
        return FailFatally("マウスデバイスの協調レベルの設定に失敗しました");
    WriteLogText("初期化成功\n");
    Input.SetupTime = InputCalls->Milliseconds();
    return 0;
}

// 0, or 1 when the keyboard's event could not be set up (the keyboard then
// stays unacquired). The fatal failures do not come back.
static int OpenKeyboard(HWND window)
{
    WriteLogText("キーボードデバイスの初期化... ");
    if (FAILED(CreateInputDevice(GUID_SysKeyboard, &Input.Keyboard)))
        return FailFatally("キーボードデバイスの取得に失敗しました");
    IDirectInputDevice7A *keyboard = Input.Keyboard;
    if (FAILED(keyboard->SetDataFormat(&c_dfDIKeyboard)))
        return FailFatally("キーボードデバイスのデータ形式の設定に失敗しました");
    if (FAILED(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
        return FailFatally("キーボードデバイスの協調レベルの設定に失敗しました");
    if (FAILED(SetDwordProperty(keyboard, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 100)))
        WriteLogText("キーボードのプロパティ設定に失敗しました\n");
    // Kept at once, so that the end closes it on every way out.
    Input.KeyboardEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HRESULT hr = keyboard->SetEventNotification(Input.KeyboardEvent);
    // Returning 1 here skips Acquire and SetupTime, while the event handle stays in Input for the
    // release.
    if (hr != DI_OK && hr != DI_POLLEDDEVICE) {
        WriteLogText("キーボードイベントのセットアップが失敗しました\n");
        return 1;
    }
    // A second Acquire is tried before the failure counts.
    if (FAILED(keyboard->Acquire()) && FAILED(keyboard->Acquire()))
        return FailFatally("キーボードデバイスの取得に失敗しました");
    WriteLogText("初期化成功\n");
    Input.SetupTime = InputCalls->Milliseconds();
    return 0;
}

int InitInput()
{
    // A real object or MultimediaJoystickMark both mean the module has started already.
    if (Input.DirectInput) return 0;
    int noDirectInput = Input.NoDirectInput;
    // Every field is wiped except the no-DirectInput flag.
    memset(&Input, 0, sizeof Input);
    Input.NoDirectInput = noDirectInput;

    if (!noDirectInput && StartDirectInput()) {
        HWND window = GetMainWindow();
        // The window is brought up and one message step run before the devices are given
        // cooperative levels on it.
        BringWindowToTop(window);
        ProcessMessage();
        SetupJoypads();
        OpenMouse(window);
        int keyboard = OpenKeyboard(window);
        // Closes the indent StartDirectInput left open.
        DecreaseLogIndent();
        // A return of 1 also skips FillDefaultKeyTable.
        if (keyboard) return keyboard;
        WriteLogText("DirectInput 関連の初期化は正常に終了しました\n");
    } else {
        CountMultimediaJoysticks();
    }
    FillDefaultKeyTable();
    return 0;
}

int EndInput()
{
    // Never started or already ended: nothing to release.
    if (!Input.DirectInput) return 0;
    if (Input.DirectInput == MultimediaJoystickMark) {
        WriteLogText("入力関連の終了処理... 完了\n");
    } else {
        WriteLogText("DirectInput 関連の終了処理... 完了\n");
        ReleaseDevicesAndObject();
    }
    // Cleared so that InitInput can start again, while NoDirectInput keeps its value.
    Input.DirectInput = nullptr;
    return 0;
}
