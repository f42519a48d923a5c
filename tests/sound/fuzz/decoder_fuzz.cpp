// Random files through the sound decoders over a memory stream: open, read,
// seek back and forth, decode whole and close; then as sounds, loaded whole
// and streamed, through the buffer creation over the device fake in the
// voice-buffer seam, which refuses what DirectSound refuses (a refusal that
// ended the program would stop the target). Whatever the bytes, nothing may
// crash, hang or stay allocated. Built twice: with the stand-in ACM installed
// (WAVE, compressed WAVE and the MP3 scan) and without it (the Ogg reader).
#include "core/memory.h"
#include "file/memory_stream.h"
#include "file/stream.h"
#include "sound/sound_decoder.h"
#include "../fake_acm.h"
#include "../fake_voice_device.h"
#include "core/host/log_host.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include "sound/stream_sound.h"
#include "fuzz_support.h"
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = [] {
        FillStreamTables();
#ifdef MORVA_FUZZ_ACM
        Acm = &FakeAcm;
#endif
        return true;
    }();
    (void)ready;
    if (size > (1 << 20)) return 0;
    int blocks = TrackedBlockCount();
    MemoryStream *m = OpenMemoryStream(data, (int)size);
    DataStream s = {*GetMemoryStreamTable(), m};
    SoundDecoder d;
    if (OpenSoundDecoder(&s, &d) == 0) {
        static uint8_t buffer[8192];
        uint32_t seed = size >= 4 ? data[size - 1] | data[size - 2] << 8 | data[size - 3] << 16 : 7;
        ReadSoundDecoder(&d, buffer, sizeof buffer);
        for (int i = 0; i < 4; i++) {
            seed = seed * 1664525u + 1013904223u;
            SeekSoundDecoder(&d, (int)(seed % (uint32_t)(size + 64)));
            ReadSoundDecoder(&d, buffer, (int)((seed >> 8) % sizeof buffer));
        }
        WaveFormat format;
        uint8_t *pcm;
        int pcmSize;
        if (DecodeWholeSound(&d, &format, &pcm, &pcmSize) == 0) MV_FREE(pcm);
        CloseSoundDecoder(&d);
    }
    CloseMemoryStream(m);

    // As sounds: whole (store mode 0) and streamed from the image (mode 2).
    FakeVoiceDevice device;
    device.MaxBytes = 256 << 10;  // little buffer memory: low rates stream, larger rings are refused
    InstallFakeVoiceDevice(&device);
    for (int mode : {0, 2}) {
        SetSoundStoreMode(mode);
        int h = CreateSoundFromImage(data, (int)size, 2, -1);
        if (h != -1) {
            PlaySoundHandle(h, 1, 1);
            RefillStreamSounds();
            DeleteSoundHandle(h, 0);
        }
    }
    UninstallFakeVoiceDevice();
    ClearHostLog();
    if (device.Live != 0) FuzzFail("sound decoders", "a device buffer stayed alive");
    if (TrackedBlockCount() != blocks) FuzzFail("sound decoders", "a tracked block stayed allocated");
    if (FakeAcmLog.OpenStreams != 0) FuzzFail("sound decoders", "an ACM stream stayed open");
    return 0;
}
