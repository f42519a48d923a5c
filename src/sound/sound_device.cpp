// The sound device: the one DirectSound object (or the one behind a DirectMusic
// performance in device mode 1), the primary buffer's format, a looping silent
// buffer that keeps the output open, and the report of the hardware in the log.
#include "core/log.h"
#include "core/platform_function.h"
#include "sound/sound.h"
#include "sound/sound_calls.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include "sound/voice_buffer.h"
#include <mmsystem.h>
#include <dsound.h>
#include <initguid.h>  // the DirectMusic identifiers are defined here
#include <dmusici.h>

namespace {

void ReleaseDirectSound()
{
    // The pointer is cleared after the release, so OpenSoundDevice's check and a second call see
    // no object.
    if (SoundSys.DirectSound) SoundSys.DirectSound->Release();
    SoundSys.DirectSound = nullptr;
}

// Device mode 0: the DirectSound object of the default device, at priority
// level, and the primary buffer in the best format the caps report.
int OpenDirectSound()
{
    WriteLogText("DirectSound の初期化を行います\n");
    WriteLogText("DirectSound インターフェースの取得を行います....  ");
    IDirectSound *ds = nullptr;
    // A COM-created DirectSound object starts uninitialised, so Initialize must come before any
    // other call on it.
    if (FAILED(SoundCalls->CreateObject(CLSID_DirectSound, CLSCTX_ALL, IID_IDirectSound, (void **)&ds)) || !ds) {
        WriteLogText("DirectSoundインターフェースの作成に失敗しました\n");
        return -1;
    }
    SoundSys.DirectSound = ds;
    WriteLogText("成功\n");
    WriteLogText("引き続きインターフェースの初期化処理...  ");
    // A null GUID selects the default device.
    if (FAILED(ds->Initialize(nullptr))) {
        WriteLogText("初期化に失敗しました\n");
        ReleaseDirectSound();
        return -1;
    }
    WriteLogText("成功\n");
    // Priority level is what allows SetFormat on the primary buffer below; the desktop window is
    // given as the window.
    if (FAILED(ds->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) {
        WriteLogText("DirectSoundの協調レベルの設定に失敗しました\n");
        ReleaseDirectSound();
        return -1;
    }
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    // The primary buffer's description has no size and no format, as DirectSound requires for the
    // primary.
    if (FAILED(ds->CreateSoundBuffer(&desc, &SoundSys.PrimaryBuffer, nullptr))) {
        SoundSys.PrimaryBuffer = nullptr;
        WriteLogText("DirectSoundのプライマリサウンドバッファの作成に失敗しました\n");
        ReleaseDirectSound();
        return -1;
    }
    DSCAPS caps = {};
    caps.dwSize = sizeof caps;
    ds->GetCaps(&caps);
    // The rate is capped at 44100: a maximum of 48000 gives 44100, while 22050 stays 22050.
    // Channels and bits follow the primary caps flags.
    int rate = caps.dwMaxSecondarySampleRate >= 44100 ? 44100 : (int)caps.dwMaxSecondarySampleRate;
    WaveFormat f = MakePcmWaveFormat(rate, caps.dwFlags & DSCAPS_PRIMARYSTEREO ? 2 : 1,
                                     caps.dwFlags & DSCAPS_PRIMARY16BIT ? 16 : 8);
    // A refused format is only logged; the device stays open with its default format.
    if (FAILED(SoundSys.PrimaryBuffer->SetFormat((WAVEFORMATEX *)&f)))
        WriteLogText("DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n");
    return 0;
}

void ReleaseMusicObjects()
{
    if (SoundSys.Performance) SoundSys.Performance->Release();
    if (SoundSys.MusicLoader) SoundSys.MusicLoader->Release();
    SoundSys.Performance = nullptr;
    SoundSys.MusicLoader = nullptr;
}

// Logs the DirectMusic ports, one line each; -1 when DirectMusic cannot be had.
int LogMusicPorts()
{
    IDirectMusic *dm = nullptr;
    if (FAILED(SoundCalls->CreateObject(CLSID_DirectMusic, CLSCTX_INPROC_SERVER, IID_IDirectMusic, (void **)&dm)) ||
        !dm) {
        WriteLogText("DirectMusic オブジェクトの取得に失敗しました\n");
        return -1;
    }
    IDirectMusic8 *dm8 = nullptr;
    if (FAILED(dm->QueryInterface(IID_IDirectMusic8, (void **)&dm8)) || !dm8) {
        dm->Release();
        WriteLogText("DirectMusic8 オブジェクトの取得に失敗しました\n");
        return -1;
    }
    for (DWORD i = 0;; i++) {
        DMUS_PORTCAPS caps = {};
        caps.dwSize = sizeof caps;
        // Ports are indexed from 0 until EnumPort returns anything other than S_OK.
        if (dm8->EnumPort(i, &caps) != S_OK) break;
        char name[256] = {};
        // The wide description is converted in the ANSI code page, one byte short of the buffer,
        // so the name stays zero-terminated.
        WideCharToMultiByte(CP_ACP, 0, caps.wszDescription, -1, name, sizeof name - 1, nullptr, nullptr);
        WriteLogFormat("%s  Device%d:%s ", caps.dwClass == DMUS_PC_OUTPUTCLASS ? "出力ポート" : "入力ポート", (int)i,
                       name);
    }
    dm8->Release();
    dm->Release();
    return 0;
}

// Device mode 1: a DirectMusic performance that makes the DirectSound object.
// 1 when the loader is missing (mode 0 is tried instead), 0 or -1 otherwise.
int OpenDirectMusic()
{
    WriteLogText("DirectSound8 の初期化を行います\n");
    // A missing loader switches DeviceMode to 0 and returns 1, which OpenSoundDevice takes as the
    // signal to open DirectSound instead.
    if (FAILED(SoundCalls->CreateObject(CLSID_DirectMusicLoader, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                                        (void **)&SoundSys.MusicLoader)) ||
        !SoundSys.MusicLoader) {
        SoundSys.MusicLoader = nullptr;
        WriteLogText("DirectMusicLoader8 オブジェクトの作成に失敗しました\n");
        WriteLogText("前バージョンでの初期化処理に移ります\n");
        SoundSys.DeviceMode = SoundDeviceDirectSound;
        return 1;
    }
    if (FAILED(SoundCalls->CreateObject(CLSID_DirectMusicPerformance, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                                        (void **)&SoundSys.Performance)) ||
        !SoundSys.Performance) {
        SoundSys.Performance = nullptr;
        WriteLogText("DirectMusicPerformance オブジェクトの作成に失敗しました\n");
        // A failure after the loader releases both objects and returns -1, with no fallback to
        // mode 0.
        ReleaseMusicObjects();
        return -1;
    }
    if (LogMusicPorts() != 0) {
        ReleaseMusicObjects();
        return -1;
    }
    DMUS_AUDIOPARAMS params = {};
    params.dwSize = sizeof params;
    params.fInitNow = TRUE;
    params.dwValidData = DMUS_AUDIOPARAMS_FEATURES | DMUS_AUDIOPARAMS_SAMPLERATE;
    params.dwFeatures = DMUS_AUDIOF_ALL;
    params.dwSampleRate = 44100;
    IDirectSound *ds = nullptr;
    // InitAudio creates the DirectSound object and returns it in ds, using the shared
    // stereo-plus-reverb path, 64 performance channels and 44100 Hz.
    if (FAILED(SoundSys.Performance->InitAudio(nullptr, &ds, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64,
                                               DMUS_AUDIOF_ALL, &params))) {
        WriteLogText("DirectMusicPerformanceオブジェクトの初期化に失敗しました\n");
        if (ds) ds->Release();
        ReleaseMusicObjects();
        return -1;
    }
    SoundSys.DirectSound = ds;
    long volume = SoundSys.MusicVolume;
    // The stored music volume becomes the performance's master volume, passed as a long with its
    // size.
    SoundSys.Performance->SetGlobalParam(GUID_PerfMasterVolume, &volume, sizeof volume);
    return 0;
}

// A short silent buffer that loops for as long as the device is open.
void StartSilentBuffer()
{
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS;
    // 100 frames at 44100 Hz stereo 16-bit: block align 4, so 400 bytes.
    desc.dwBufferBytes = f.BlockAlign * 100;
    desc.lpwfxFormat = (WAVEFORMATEX *)&f;
    IDirectSoundBuffer *b = nullptr;
    // A failure is only logged; the device open goes on without the silent buffer.
    if (FAILED(SoundSys.DirectSound->CreateSoundBuffer(&desc, &b, nullptr)) || !b) {
        WriteLogText("無音バッファの作成に失敗しました");
        return;
    }
    void *p1 = nullptr, *p2 = nullptr;
    DWORD s1 = 0, s2 = 0;
    if (FAILED(b->Lock(0, desc.dwBufferBytes, &p1, &s1, &p2, &s2, 0))) {
        WriteLogText("無音バッファのロックに失敗しました");
        b->Release();
        return;
    }
    // Lock may return two regions, and both are zeroed before the buffer is played from offset 0
    // in a loop.
    if (p1) ZeroMemory(p1, s1);
    if (p2) ZeroMemory(p2, s2);
    b->Unlock(p1, s1, p2, s2);
    b->SetCurrentPosition(0);
    b->Play(0, 0, DSBPLAY_LOOPING);
    SoundSys.SilentBuffer = b;
}

const char *Supported(DWORD flags, DWORD bit) { return flags & bit ? "OK" : "NO"; }

// The report of the drivers and the caps; the indent is back where it was at its end.
void LogSoundDevice()
{
    IncreaseLogIndent();
    DSCAPS caps = {};
    caps.dwSize = sizeof caps;
    SoundSys.DirectSound->GetCaps(&caps);
    WriteLogText("DirectSound デバイスを列挙します\n");
    IncreaseLogIndent();
    // The enumeration function is looked up at run time in DSOUND.DLL; the library stays loaded
    // until the end of the report.
    HMODULE dll = LoadLibraryA("DSOUND.DLL");
    if (!dll) {
        WriteLogText("DSOUND.DLL のロードに失敗しました\n");
    } else {
        auto enumerate = FindExport<decltype(DirectSoundEnumerateA)>(dll, "DirectSoundEnumerateA");
        if (!enumerate) {
            // With no export, the library is freed at once and dll is set to null, so the final
            // FreeLibrary does not run again.
            FreeLibrary(dll);
            dll = nullptr;
            WriteLogText("DirectSound デバイスの列挙用関数のポインタ取得に失敗しました\n");
        } else {
            enumerate(LogSoundDriver, nullptr);
        }
    }
    // Closes the inner indent of the driver list; the outer one opened at the start is closed just
    // before the library is freed.
    DecreaseLogIndent();
    WriteLogFormat("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz ",
                   caps.dwMaxSecondarySampleRate / 1000.0, caps.dwMinSecondarySampleRate / 1000.0);
    WriteLogFormat("総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n", caps.dwTotalHwMemBytes / 1024.0,
                   caps.dwFreeHwMemBytes / 1024.0);
    WriteLogText("利用可能サンプリング精度\n");
    WriteLogFormat(" プライマリ １６bit = %s  ８bit = %s ", Supported(caps.dwFlags, DSCAPS_PRIMARY16BIT),
                   Supported(caps.dwFlags, DSCAPS_PRIMARY8BIT));
    WriteLogFormat(" セカンダリ １６bit = %s  ８bit = %s \n", Supported(caps.dwFlags, DSCAPS_SECONDARY16BIT),
                   Supported(caps.dwFlags, DSCAPS_SECONDARY8BIT));
    WriteLogText("利用可能チャンネル\n");
    WriteLogFormat(" プライマリ MONO = %s  STEREO = %s ", Supported(caps.dwFlags, DSCAPS_PRIMARYMONO),
                   Supported(caps.dwFlags, DSCAPS_PRIMARYSTEREO));
    WriteLogFormat(" セカンダリ MONO = %s  STEREO = %s \n", Supported(caps.dwFlags, DSCAPS_SECONDARYMONO),
                   Supported(caps.dwFlags, DSCAPS_SECONDARYSTEREO));
    DecreaseLogIndent();
    if (dll) FreeLibrary(dll);
}

}  // namespace

BOOL CALLBACK LogSoundDriver(LPGUID, LPCSTR description, LPCSTR module, LPVOID)
{
    // Null strings print as empty; returning TRUE continues the enumeration through every driver.
    WriteLogFormat("モジュール名:%15s  ドライバ記述:%s ", module ? module : "", description ? description : "");
    return TRUE;
}

int OpenSoundDevice()
{
    // An existing DirectSound object means the device is already open.
    if (SoundSys.DirectSound) return -1;
    PrepareSoundTables();
    // The voice buffer operations are set to the DirectSound table before any buffer can be
    // created.
    VoiceDevice = &DirectSoundVoiceDevice;
    // Starting at 1 sends mode 0 straight to OpenDirectSound; a DirectMusic open that returns 1
    // falls through to it as well.
    int opened = 1;
    if (SoundSys.DeviceMode == SoundDeviceDirectMusic) opened = OpenDirectMusic();
    if (opened == 1) opened = OpenDirectSound();
    if (opened != 0) return -1;

    StartSilentBuffer();
    // These create settings are reset on each open: StoreMode 0 and 2-byte Ogg samples.
    SoundSys.Create.StoreMode = 0;
    SoundSys.Create.OggBytesPerSample = 2;
    // The stream list is emptied before any stream sound can join it.
    InitHandleList(&SoundSys.StreamListHead, &SoundSys.StreamListTail);
    if (SoundSys.DirectSound) LogSoundDevice();
    WriteLogText("DirectSound の初期化は正常に終了しました\n");
    DeleteAllSoundHandles();
    return 0;
}

int CloseSoundDevice()
{
    if (!SoundSys.DirectSound) return -1;
    // The capture header is written first, then every sound and music handle is deleted, while the
    // objects they use still exist.
    FinishSoundCaptureFile();
    DeleteAllSoundHandles();
    DeleteAllMusicHandles();
    if (SoundSys.MidiTempPath[0]) DeleteFileA(SoundSys.MidiTempPath);  // a missing file is no error
    if (SoundSys.DeviceMode == SoundDeviceDirectMusic && SoundSys.Performance) {
        // The performance stops all segments and closes down before ReleaseMusicObjects drops it.
        SoundSys.Performance->Stop(nullptr, nullptr, 0, 0);
        SoundSys.Performance->CloseDown();
    }
    ReleaseMusicObjects();
    // The primary and silent buffers are stopped and released before the DirectSound object that
    // made them.
    if (SoundSys.PrimaryBuffer) {
        SoundSys.PrimaryBuffer->Stop();
        SoundSys.PrimaryBuffer->Release();
        SoundSys.PrimaryBuffer = nullptr;
    }
    if (SoundSys.SilentBuffer) {
        SoundSys.SilentBuffer->Stop();
        SoundSys.SilentBuffer->Release();
        SoundSys.SilentBuffer = nullptr;
    }
    ReleaseDirectSound();
    WriteLogText("DirectSound の終了処理は正常に終了しました\n");
    return 0;
}
