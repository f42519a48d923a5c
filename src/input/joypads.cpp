/*
 * Registers the attached game controllers in Input.Pads through whichever DirectInput object was
 * made, and releases them again. SetupJoypads first releases any earlier pads, then lets the
 * enumeration call AddJoypadDevice once per controller. That call configures the device, makes its
 * two force-feedback effects and a notification event, and acquires it. StopJoypadVibration clears
 * a pad's request and hands the change to ApplyJoypadVibration; EndJoypadVibration starts input
 * instead when no DirectInput object exists.
 */
#include "core/log.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "window/message_step.h"
#include <initializer_list>
#include <string.h>

// The effect record with its start delay: 56 bytes in the 32-bit build, 80 in
// the 64-bit one (its pointers).
static_assert(sizeof(DIEFFECT) == (sizeof(void *) == 4 ? 56 : 80), "the effect record with its start delay");
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "the device record of DirectInput 8");

int SetupJoypads()
{
    // With no object, or with the multimedia mark, these pads are not handled here, so -1 is
    // returned.
    if (!DirectInputRuns()) return -1;
    // Releasing first lets a repeated setup start from an empty table instead of adding pads
    // twice.
    ReleaseJoypads();
    WriteLogText("ジョイパッドの初期化... \n");
    Input.PadCount = 0;
    // Version 8 enumerates by device class and version 7 by device type. Both feed
    // AddJoypadDevice, which stops the enumeration once 8 pads are held.
    if (Input.DirectInput8)
        static_cast<IDirectInput8A *>(Input.DirectInput)
            ->EnumDevices(DI8DEVCLASS_GAMECTRL, AddJoypadDevice, nullptr, DIEDFL_ATTACHEDONLY);
    else
        static_cast<IDirectInput7A *>(Input.DirectInput)
            ->EnumDevices(DIDEVTYPE_JOYSTICK, AddJoypadDevice, nullptr, DIEDFL_ATTACHEDONLY);
    // 0 is returned whatever the enumeration gave, also when no pad was found.
    WriteLogText("ジョイパッドの初期化は正常に終了しました\n");
    return 0;
}

int ReleaseJoypads()
{
    if (!DirectInputRuns()) return -1;
    // Only the first PadCount records hold devices; each is zeroed afterwards so nothing is
    // released twice.
    for (int i = 0; i < Input.PadCount; i++) {
        JoypadRecord &pad = Input.Pads[i];
        if (pad.Device) {
            pad.Device->Unacquire();
            // The device stops signalling the event before the event handle is closed below.
            pad.Device->SetEventNotification(nullptr);
        }
        // Effects that could not be made are null and are skipped; the others are stopped before
        // release.
        for (IDirectInputEffect *effect : {pad.ConstantEffect, pad.SineEffect}) {
            if (!effect) continue;
            effect->Stop();
            effect->Release();
        }
        if (pad.Device) pad.Device->Release();
        if (pad.Event) CloseHandle(pad.Event);
        memset(&pad, 0, sizeof pad);
    }
    Input.PadCount = 0;
    return 0;
}

static HRESULT SetAxisRange(IDirectInputDevice7A *device, DWORD axis)
{
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = axis;
    // The axis is named by its offset in the joystick data format, so this needs SetDataFormat to
    // have run first.
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -1000;
    range.lMax = 1000;
    return device->SetProperty(DIPROP_RANGE, &range.diph);
}

// The standard joystick format, exclusive use in the foreground, axes from -1000
// to 1000 with a quarter dead zone. The failure's text, or null. Z and Rz are
// optional: their failures are ignored.
static const char *ConfigureJoypad(IDirectInputDevice7A *device)
{
    // The data format must be set before the per-axis properties, which name axes by their offsets
    // in it.
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick)))
        return "ジョイパッドデバイスではありませんでした、又は設定に失敗しました\n";
    if (FAILED(device->SetCooperativeLevel(GetMainWindow(), DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
        return "ジョイパッドデバイスの協調レベルの設定に失敗しました\n";
    if (FAILED(SetAxisRange(device, DIJOFS_X))) return "ジョイパッドデバイスのＸ軸関係の設定に失敗しました\n";
    if (FAILED(SetAxisRange(device, DIJOFS_Y))) return "ジョイパッドデバイスのＹ軸関係の設定に失敗しました\n";
    SetAxisRange(device, DIJOFS_Z);
    SetAxisRange(device, DIJOFS_RZ);
    // The dead zone is on a scale of 10000, so 2500 is a quarter of the axis.
    if (FAILED(SetDwordProperty(device, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_X, 2500)))
        return "ジョイパッドデバイスのＸ軸の無効ゾーンの設定に失敗しました\n";
    if (FAILED(SetDwordProperty(device, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_Y, 2500)))
        return "ジョイパッドデバイスのＹ軸の無効ゾーンの設定に失敗しました\n";
    SetDwordProperty(device, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_Z, 2500);
    SetDwordProperty(device, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_RZ, 2500);
    return nullptr;
}

// The two effects of a pad, on the X and Y axes, both endless at full gain: a
// sine that swells in over half a second, and a constant force. Null when the
// device refuses one.
static IDirectInputEffect *CreateJoypadEffect(IDirectInputDevice7A *device, bool sine)
{
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG direction[2] = {0, 0};
    // The attack starts at level 0 and lasts 500000 µs, which is half a second; the sine's
    // magnitude is 10000 and its period 1.5 s.
    DIENVELOPE envelope = {sizeof envelope, 0, 500000, 0, 1000000};
    DIPERIODIC periodic = {10000, 0, 0, 1500000};
    DICONSTANTFORCE constant = {10000};
    DIEFFECT effect = {};
    effect.dwSize = sizeof effect;
    effect.dwFlags = DIEFF_OBJECTOFFSETS | (sine ? DIEFF_POLAR : DIEFF_CARTESIAN);
    effect.dwDuration = INFINITE;
    effect.dwGain = DI_FFNOMINALMAX;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cAxes = 2;
    effect.rgdwAxes = axes;
    effect.rglDirection = direction;
    if (sine) {
        effect.lpEnvelope = &envelope;
        effect.cbTypeSpecificParams = sizeof periodic;
        effect.lpvTypeSpecificParams = &periodic;
    } else {
        effect.cbTypeSpecificParams = sizeof constant;
        effect.lpvTypeSpecificParams = &constant;
    }
    IDirectInputEffect *made = nullptr;
    // On failure null is returned, and the caller keeps it as the absent effect.
    if (FAILED(device->CreateEffect(sine ? GUID_Sine : GUID_ConstantForce, &effect, &made, nullptr))) return nullptr;
    return made;
}

BOOL CALLBACK AddJoypadDevice(const DIDEVICEINSTANCEA *instance, void *)
{
    if (Input.PadCount >= MaxJoypads) return DIENUM_STOP;
    WriteLogText("入力装置を見つけました\n");
    JoypadRecord &pad = Input.Pads[Input.PadCount];
    // The slot is zeroed before use. PadCount grows only on success, so a failed device leaves the
    // slot for the next one.
    memset(&pad, 0, sizeof pad);
    IDirectInputDevice7A *device;
    if (FAILED(CreateInputDevice(instance->guidInstance, &device))) {
        WriteLogText("入力装置の取得に失敗しました\n");
        return DIENUM_CONTINUE;
    }
    DIDEVICEINSTANCEA info;
    memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    device->GetDeviceInfo(&info);
    // The full 260 bytes are copied and the last one is forced to 0, so longer names are cut at
    // 259 characters.
    CopyMemory(pad.InstanceName, info.tszInstanceName, sizeof pad.InstanceName);
    CopyMemory(pad.ProductName, info.tszProductName, sizeof pad.ProductName);
    pad.InstanceName[sizeof pad.InstanceName - 1] = 0;
    pad.ProductName[sizeof pad.ProductName - 1] = 0;
    IncreaseLogIndent();
    WriteLogFormat("デバイスの登録名:%s", pad.InstanceName);
    WriteLogFormat("デバイスの製品登録名:%s", pad.ProductName);
    DecreaseLogIndent();

    if (const char *failure = ConfigureJoypad(device)) {
        device->Release();
        WriteLogText(failure);
        return DIENUM_CONTINUE;
    }
    pad.SineEffect = CreateJoypadEffect(device, true);
    pad.ConstantEffect = CreateJoypadEffect(device, false);
    // Only a missing constant effect is logged; a missing sine effect is not.
    if (!pad.ConstantEffect) WriteLogText("周期的エフェクトの作成に失敗しました。\n");
    pad.VibrationRequested = 0;
    pad.VibrationPower = 10000;
    pad.ConstantPlaying = pad.SinePlaying = 0;

    // The event is manual-reset and starts unsignalled.
    pad.Event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HRESULT hr = device->SetEventNotification(pad.Event);
    // DI_POLLEDDEVICE is accepted too: such a device does not signal the event, but the pad is
    // still kept.
    if (hr != DI_OK && hr != DI_POLLEDDEVICE) {
        WriteLogText("ジョイパッドイベントのセットアップが失敗しました\n");
        if (pad.ConstantEffect) pad.ConstantEffect->Release();
        if (pad.SineEffect) pad.SineEffect->Release();
        device->Release();
        if (pad.Event) CloseHandle(pad.Event);
        memset(&pad, 0, sizeof pad);
        return DIENUM_CONTINUE;
    }
    // The result of Acquire is not checked; the pad is registered either way.
    device->Acquire();
    pad.Device = device;
    pad.Factor = 0.25;
    memset(&pad.State, 0, sizeof pad.State);
    Input.PadCount++;
    WriteLogText("ジョイパッドの追加は正常に終了しました\n");
    // Reaching the eighth pad ends the enumeration early.
    return Input.PadCount == MaxJoypads ? DIENUM_STOP : DIENUM_CONTINUE;
}

int StopJoypadVibration(int padNumber)
{
    // padNumber counts from 1 with bit 0x1000 ignored. For example, 0x1002 selects index 1.
    // Numbers out of range do nothing.
    int index = (padNumber & ~0x1000) - 1;
    if (index < 0 || index >= Input.PadCount) return 0;
    JoypadRecord &pad = Input.Pads[index];
    if (!pad.Device || !pad.ConstantEffect) return 0;
    // Only a pending request is undone. Power returns to 10000 before ApplyJoypadVibration updates
    // the effects.
    if (!pad.VibrationRequested) return 0;
    pad.VibrationRequested = 0;
    pad.VibrationPower = 10000;
    ApplyJoypadVibration();
    return 0;
}

int EndJoypadVibration(int padNumber)
{
    WaitWhileInactive();
    // With no DirectInput object at all, and the window not closing, input is started and its
    // result returned in place of a stop.
    if (!Input.DirectInput && !IsWindowClosing()) return InitInput();
    return StopJoypadVibration(padNumber);
}
