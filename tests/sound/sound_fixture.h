// What the sound tests share: the device opened over the emulation (natively
// and under Wine) or over the DirectSound fake (under Wine; natively the fake
// voice-buffer device, for the tests that name that back end), the log of the
// build at hand, and WAVE files made from PCM whose samples tell their place.
#pragma once
#include "core/memory.h"
#include "file/memory_stream.h"
#include "file/stream.h"
#include "sound/sound.h"
#include "sound/sound_decoder.h"
#include "sound/sound_format.h"
#include "sound/sound_handle.h"
#include "sound/sound_record.h"
#include "sound/sound_state.h"
#include "sound/voice_buffer.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <memory>
#include <string>
#include <vector>
#ifdef _WIN32
#include "fake_dsound.h"
#include "log_capture.h"
#include "mva_writer.h"
#else
#include "core/host/log_host.h"
#include "fake_voice_device.h"
#endif

typedef std::vector<uint8_t> Bytes;

enum class SoundBackend { Emulated, FakeDirectSound };

inline std::string BackendName(const testing::TestParamInfo<SoundBackend> &info)
{
    return info.param == SoundBackend::Emulated ? "Emulated" : "FakeDirectSound";
}

// The log as the build writes it: Log.txt under Wine, memory natively.
struct SoundLog {
#ifdef _WIN32
    LogCapture Capture;
    std::string Text() const { return Capture.Text(); }
    void Clear() { Capture.Clear(); }
#else
    SoundLog() { ClearHostLog(); }
    std::string Text() const { return HostLogText(); }
    void Clear() { ClearHostLog(); }
#endif
    bool Has(const std::string &text) const { return Text().find(text) != std::string::npos; }
};

// An open sound device for the length of a test.
struct SoundDeviceScope {
    SoundBackend Backend;
#ifdef _WIN32
    FakeSoundDevice Fake;
#else
    FakeVoiceDevice Fake;  // the device form natively: the fake in the voice-buffer seam
#endif
    explicit SoundDeviceScope(SoundBackend backend) : Backend(backend) {}

    // The emulation has no device object: any non-null pointer marks it open.
    bool Open()
    {
        FillStreamTables();  // as library start fills them
        if (Backend == SoundBackend::Emulated) {
            static char marker;
            PrepareSoundTables();
            SoundSys.EmulationMode = 1;
            SoundSys.DirectSound = (IDirectSound *)&marker;
            SoundSys.Create.StoreMode = 0;
            SoundSys.Create.OggBytesPerSample = 2;
            return true;
        }
#ifdef _WIN32
        InstallFakeSound(&Fake);
        return OpenSoundDevice() == 0;
#else
        InstallFakeVoiceDevice(&Fake);
        return true;
#endif
    }

    void Close()
    {
        if (Backend == SoundBackend::Emulated) {
            DeleteAllSoundHandles();
            SoundSys.DirectSound = nullptr;
            SoundSys.EmulationMode = 0;
            return;
        }
#ifdef _WIN32
        CloseSoundDevice();
        UninstallFakeSound();
#else
        DeleteAllSoundHandles();
        UninstallFakeVoiceDevice();
#endif
    }
};

// A test over an open device, once per back end of the build.
struct SoundDeviceTest : testing::TestWithParam<SoundBackend> {
    std::unique_ptr<SoundLog> Log;
    std::unique_ptr<SoundDeviceScope> Device;
    int BlocksBefore = 0;

    void SetUp() override
    {
        Log = std::make_unique<SoundLog>();
        BlocksBefore = TrackedBlockCount();
        Device = std::make_unique<SoundDeviceScope>(GetParam());
        ASSERT_TRUE(Device->Open());
    }
    void TearDown() override
    {
        Device->Close();
        EXPECT_EQ(TrackedBlockCount(), BlocksBefore) << "the sounds left blocks behind";
        Log.reset();
    }
};

#ifdef _WIN32
#define SOUND_BACKENDS testing::Values(SoundBackend::Emulated, SoundBackend::FakeDirectSound)
#else
#define SOUND_BACKENDS testing::Values(SoundBackend::Emulated)
#endif

// ---- decoders ----

// A decoder opened over a memory stream of the bytes, closed with the stream.
struct DecoderOverMemory {
    Bytes Data;
    MemoryStream *Memory = nullptr;
    DataStream Stream = {};
    SoundDecoder Decoder = {};
    int Result = -1;
    explicit DecoderOverMemory(Bytes data) : Data(std::move(data))
    {
        FillStreamTables();
        Memory = OpenMemoryStream(Data.data(), (int)Data.size());
        Stream = {*GetMemoryStreamTable(), Memory};
        Result = Data.empty() ? -2 : OpenSoundDecoder(&Stream, &Decoder);
    }
    ~DecoderOverMemory()
    {
        if (Result == 0) CloseSoundDecoder(&Decoder);
        CloseMemoryStream(Memory);
    }
    Bytes Read(int n)
    {
        Bytes b(n);
        int got = ReadSoundDecoder(&Decoder, b.data(), n);
        b.resize(got < 0 ? 0 : got);
        return b;
    }
    Bytes Whole(WaveFormat *format = nullptr)
    {
        WaveFormat f;
        uint8_t *pcm;
        int size;
        EXPECT_EQ(DecodeWholeSound(&Decoder, &f, &pcm, &size), 0);
        Bytes out(pcm, pcm + size);
        MV_FREE(pcm);
        if (format) *format = f;
        return out;
    }
};

// ---- media files ----

// A fixture file made by the sound_media test (sox, lame, oggenc, ffmpeg).
inline Bytes MediaFile(const std::string &name)
{
    const char *dir = getenv("MORVA_SOUND_MEDIA");
    std::string path = std::string(dir ? dir : "sound-media") + "/" + name;
    FILE *f = fopen(path.c_str(), "rb");
    Bytes b;
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    return b;
}

// ---- WAVE files ----

inline void PutLe(Bytes &b, uint32_t v, int n)
{
    for (int i = 0; i < n; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

inline Bytes Chunk(const char *id, const Bytes &body, bool pad = true)
{
    Bytes b(id, id + 4);
    PutLe(b, (uint32_t)body.size(), 4);
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) b.push_back(0);
    return b;
}

inline Bytes FmtBody(const WaveFormat &f, int size = 18)
{
    Bytes b((const uint8_t *)&f, (const uint8_t *)&f + 18);
    b.resize(size, 0);
    return b;
}

// "RIFF" size "WAVE" and the chunks as given.
inline Bytes RiffWave(const std::vector<Bytes> &chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body, false);
}

inline Bytes WaveFile(const WaveFormat &f, const Bytes &pcm, int fmtSize = 16)
{
    return RiffWave({Chunk("fmt ", FmtBody(f, fmtSize)), Chunk("data", pcm)});
}

// 16-bit PCM whose samples tell their place: each frame's first sample is its
// index (low 16 bits), the other channel the tag and the index's high bits.
inline Bytes PositionPcm(const WaveFormat &f, int frames, int tag)
{
    Bytes b;
    b.reserve((size_t)frames * f.BlockAlign);
    for (int i = 0; i < frames; i++) {
        PutLe(b, (uint32_t)(i & 0x7FFF), 2);
        for (int c = 1; c < f.Channels; c++) PutLe(b, (uint32_t)(tag << 8 | ((i >> 15) & 0xFF)), 2);
    }
    return b;
}

#ifdef _WIN32
inline void WriteFileBytes(const std::string &name, const Bytes &b)
{
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    DWORD done = 0;
    if (!b.empty()) WriteFile(h, b.data(), (DWORD)b.size(), &done, nullptr);
    CloseHandle(h);
}

// An MVA archive holding one compressed member.
inline void WriteOneMemberArchive(const std::string &archive, const std::string &member, const Bytes &data)
{
    MvaEntry e;
    e.Path = member;
    e.Data = data;
    e.Compress = true;
    WriteFileBytes(archive, WriteMva({e}));
}
#endif
