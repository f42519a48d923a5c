/*
 * Fakes DirectSound in memory: FakeFactory hands out a FakeDevice, which makes FakeBuffer objects,
 * and every method reads its failure switches from the installed FakeSound and records there what
 * the library did. Each secondary buffer keeps its state in a FakeBufferState that is shared with
 * the device's Buffers list, or with Silent. The test can therefore read the cursor, the flags and
 * the release after the library has let go of the object. InstallFakeSound must run before any
 * object is made, because every constructor counts itself in FakeSound->LiveObjects.
 */
#include "fake_dsound.h"
#include "dsound_rules.h"
#include "fake_com.h"
#include <algorithm>
#include <string.h>

// Set by InstallFakeSound and cleared by UninstallFakeSound; every fake method reads its switches
// from it.
FakeSoundDevice *FakeSound;

namespace {

// The reference count of a fake object, counted among the device's live objects.
template <class Interface> struct FakeObject : FakeUnknown<Interface> {
    // This dereferences FakeSound unchecked, so objects may only be made while a device is
    // installed. FakeFactory refuses when none is.
    FakeObject() { FakeSound->LiveObjects++; }
    ~FakeObject() override
    {
        // The check lets a buffer be released after the uninstall without touching a device that
        // is gone.
        if (FakeSound) FakeSound->LiveObjects--;
    }
};

// The primary buffer has no state (S is null). A secondary buffer shares S with the device's
// records.
struct FakeBuffer : FakeObject<IDirectSoundBuffer> {
    bool Primary = false;
    std::shared_ptr<FakeBufferState> S;

    FakeBuffer(bool primary, std::shared_ptr<FakeBufferState> s) : Primary(primary), S(std::move(s)) {}
    ~FakeBuffer() override
    {
        // The state outlives this object, so the flag is how a test sees that the library released
        // the buffer.
        if (S) S->Released = true;
    }

    STDMETHOD(GetCaps)(LPDSBCAPS) override { return DS_OK; }
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override
    {
        // Both the play and the write cursor report the cursor the test set, and nothing advances
        // it.
        if (play) *play = S ? S->Cursor : 0;
        if (write) *write = S ? S->Cursor : 0;
        return DS_OK;
    }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return DS_OK; }
    STDMETHOD(GetVolume)(LPLONG v) override
    {
        *v = S ? S->Volume : 0;
        return DS_OK;
    }
    STDMETHOD(GetPan)(LPLONG p) override
    {
        *p = S ? S->Pan : 0;
        return DS_OK;
    }
    STDMETHOD(GetFrequency)(LPDWORD f) override
    {
        *f = S ? S->Frequency : 0;
        return DS_OK;
    }
    STDMETHOD(GetStatus)(LPDWORD status) override
    {
        // FailStatus fails every status query before the output is written.
        if (FakeSound && FakeSound->FailStatus) return DSERR_INVALIDCALL;
        *status = S && S->Playing ? DSBSTATUS_PLAYING | (S->Looping ? DSBSTATUS_LOOPING : 0) : 0;
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID *p1, LPDWORD s1, LPVOID *p2, LPDWORD s2, DWORD) override
    {
        // Each of start and length must fit in the buffer, but their sum may pass the end and
        // wrap. With 1000 bytes, offset 900 and 300 bytes, the first part is 100 bytes at 900 and
        // the second is 200 bytes at the start.
        if (Primary || !S || offset > S->Bytes || bytes > S->Bytes) return DSERR_INVALIDPARAM;
        // This fails only the lock of the silent buffer.
        if (FakeSound && FakeSound->FailSilentLock && S == FakeSound->Silent) return DSERR_INVALIDCALL;
        BYTE *d = S->Data->data();
        DWORD first = std::min(bytes, S->Bytes - offset);
        *p1 = d + offset;
        *s1 = first;
        if (p2) *p2 = bytes > first ? d : nullptr;
        if (s2) *s2 = bytes - first;
        return DS_OK;
    }
    STDMETHOD(Play)(DWORD, DWORD, DWORD flags) override
    {
        if (S) {
            S->Playing = true;
            S->Looping = (flags & DSBPLAY_LOOPING) != 0;
        }
        return DS_OK;
    }
    STDMETHOD(SetCurrentPosition)(DWORD position) override
    {
        if (S) S->Cursor = position;
        return DS_OK;
    }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX f) override
    {
        // The format is kept on the device, since the primary buffer has no state. The call is
        // recorded even when it is made to fail.
        FakeSound->SetFormatCalled = true;
        if (FakeSound->FailSetFormat) return DSERR_BADFORMAT;
        FakeSound->PrimaryFormat = *f;
        return DS_OK;
    }
    STDMETHOD(SetVolume)(LONG v) override
    {
        if (S) S->Volume = v;
        return DS_OK;
    }
    STDMETHOD(SetPan)(LONG p) override
    {
        if (S) S->Pan = p;
        return DS_OK;
    }
    STDMETHOD(SetFrequency)(DWORD f) override
    {
        if (S) S->Frequency = f;
        return DS_OK;
    }
    STDMETHOD(Stop)() override
    {
        if (S) S->Playing = false;
        return DS_OK;
    }
    // Lock hands out pointers straight into Data, so the writes have already landed.
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
    STDMETHOD(Restore)() override { return DS_OK; }
};

struct FakeDevice : FakeObject<IDirectSound> {
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER *out, LPUNKNOWN) override
    {
        *out = nullptr;
        FakeSoundDevice *f = FakeSound;
        // A descriptor of any other size is refused before its flags are read.
        if (desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (f->FailPrimary) return DSERR_GENERIC;
            *out = new FakeBuffer(true, nullptr);
            return DS_OK;
        }
        // A static, global-focus buffer of exactly 400 bytes counts as the silent buffer. It is
        // kept apart from Buffers.
        bool silent = desc->dwFlags == (DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS) && desc->dwBufferBytes == 400;
        if (silent && f->FailSilentBuffer) return DSERR_OUTOFMEMORY;
        // The whole flags word must match a refused entry exactly; this is not a bitwise test.
        if (std::find(f->RefusedFlags.begin(), f->RefusedFlags.end(), desc->dwFlags) != f->RefusedFlags.end())
            return DSERR_CONTROLUNAVAIL;
        WaveFormat format;
        // The format is copied into a WaveFormat so that the refusal rule shared with the voice
        // fake can judge it.
        memcpy(&format, desc->lpwfxFormat, sizeof format);
        if (DirectSoundRefusesBuffer(desc->dwBufferBytes, format)) return DSERR_INVALIDPARAM;  // as DirectSound does
        auto s = std::make_shared<FakeBufferState>();
        s->Flags = desc->dwFlags;
        s->Bytes = desc->dwBufferBytes;
        s->Format = *desc->lpwfxFormat;
        // Fresh buffers hold a nonzero byte rather than silence.
        s->Data = std::make_shared<std::vector<BYTE>>(desc->dwBufferBytes, 0xEE);
        if (silent)
            f->Silent = s;
        else
            f->Buffers.push_back(s);
        *out = new FakeBuffer(false, s);
        return DS_OK;
    }
    STDMETHOD(GetCaps)(LPDSCAPS caps) override
    {
        // The caller's dwSize survives, and every other field is zeroed before the switches are
        // filled in.
        DWORD size = caps->dwSize;
        memset(caps, 0, sizeof *caps);
        caps->dwSize = size;
        caps->dwFlags = FakeSound->CapsFlags;
        caps->dwMaxSecondarySampleRate = FakeSound->MaxRate;
        caps->dwMinSecondarySampleRate = FakeSound->MinRate;
        return DS_OK;
    }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER source, LPDIRECTSOUNDBUFFER *out) override
    {
        *out = nullptr;
        FakeSoundDevice *f = FakeSound;
        // Zero refuses, a positive count is used up one per duplicate, and a negative value never
        // runs out. With 2, two duplicates succeed and the third fails.
        if (f->DuplicatesAllowed == 0) return DSERR_OUTOFMEMORY;
        if (f->DuplicatesAllowed > 0) f->DuplicatesAllowed--;
        auto from = static_cast<FakeBuffer *>(source)->S;
        // The copy keeps the same Data pointer, so a duplicate and its source see one set of
        // bytes. Playback state starts fresh.
        auto s = std::make_shared<FakeBufferState>(*from);
        s->Cursor = 0;
        s->Playing = s->Looping = false;
        s->Duplicate = true;
        s->Released = false;
        // Duplicates, even of the silent buffer, go to Buffers.
        f->Buffers.push_back(s);
        *out = new FakeBuffer(false, s);
        return DS_OK;
    }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD level) override
    {
        if (FakeSound->FailCooperativeLevel) return DSERR_INVALIDPARAM;
        FakeSound->CooperativeLevel = level;
        return DS_OK;
    }
    STDMETHOD(Compact)() override { return DS_OK; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD c) override
    {
        *c = 0;
        return DS_OK;
    }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return DS_OK; }
    STDMETHOD(Initialize)(LPCGUID) override { return FakeSound->FailInitialize ? DSERR_NODRIVER : DS_OK; }
};

HRESULT FakeFactory(REFCLSID clsid, DWORD, REFIID, void **out)
{
    *out = nullptr;
    // The factory answers "class not registered" when no device is installed, for any other class,
    // or when FailCreateObject is set.
    if (!FakeSound || !IsEqualCLSID(clsid, CLSID_DirectSound) || FakeSound->FailCreateObject)
        return REGDB_E_CLASSNOTREG;
    *out = static_cast<IDirectSound *>(new FakeDevice());
    return S_OK;
}

}  // namespace

static SoundCallTable FakeCalls;
static const SoundCallTable *KeptCalls;

void InstallFakeSound(FakeSoundDevice *device)
{
    FakeSound = device;
    // On a second install, KeptCalls still holds the table from before the first install, and only
    // the device changes.
    if (SoundCalls != &FakeCalls) {
        KeptCalls = SoundCalls;
        FakeCalls = *SoundCalls;
    }
    FakeCalls.CreateObject = FakeFactory;
    SoundCalls = &FakeCalls;
}

void UninstallFakeSound()
{
    // The kept table is put back only if the fake's table is still in place.
    if (SoundCalls == &FakeCalls) SoundCalls = KeptCalls;
    FakeSound = nullptr;
}
