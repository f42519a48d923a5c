/*
 * Fakes of DirectShow's multimedia streaming objects, made by MakeFake once the FakeDirectShow
 * constructor has put it behind Platform.Calls.CreateObject and published itself as FakeShow.
 * Every fake reads and writes that one shared object: the single step to refuse, the stream's
 * size, the queued answers of Update, the next frame tag, the stream's time and state, and the log
 * of calls. The graph hands out control, seeking and audio objects. The multimedia stream hands
 * out the video stream, which makes samples over a prepared surface or one of its own, and each
 * sample paints numbered frames into its surface. A FakeDirectShow must exist before any fake is
 * made, since every fake's construction counts into it.
 */
#include "fake_directshow.h"
#include "com_stubs.h"
#include "fake_com.h"
#include "movie_fixture.h"
#include <uuids.h>
#include <string.h>

// The FakeDirectShow in force, or null once it is destroyed; fakes reach the shared state only
// through it.
FakeDirectShow *FakeShow;

namespace {

// A fake object's reference count; its end is noted as a release.
template <class Interface> struct Counted : FakeUnknown<Interface> {
    // Set by each derived constructor; it is the name written in the release entry.
    const char *Name = "";
    // Dereferences FakeShow unchecked, so fakes may only be made while a FakeDirectShow exists.
    Counted() { FakeShow->Live++; }
    ~Counted() override
    {
        // A fake outliving its FakeDirectShow is destroyed without counting or logging.
        if (!FakeShow) return;
        FakeShow->Live--;
        // The order of these entries is what the close-order test compares.
        FakeShow->Calls.push_back(std::string("release ") + Name);
    }
};

// Compares against the one step a test names, so only one step fails at a time.
bool Failing(const char *step) { return FakeShow->FailAt == step; }

// Stores the object and reports success; it adds no reference, so each caller passes either a new
// object or one it has already AddRef'd.
template <class T> HRESULT Give(T *object, void **out)
{
    *out = object;
    return S_OK;
}

struct FakeControl : StubMediaControl<Counted<IMediaControl>> {
    FakeControl() { Name = "MediaControl"; }
    STDMETHOD(Pause)() override
    {
        FakeShow->Calls.push_back("Pause");
        return S_OK;
    }
};
struct FakeSeeking : StubMediaSeeking<Counted<IMediaSeeking>> {
    FakeSeeking() { Name = "MediaSeeking"; }
};
struct FakeAudio : StubBasicAudio<Counted<IBasicAudio>> {
    FakeAudio() { Name = "BasicAudio"; }
};

struct FakeGraph : StubGraphBuilder<Counted<IGraphBuilder>> {
    FakeGraph() { Name = "FilterGraph"; }
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        *out = nullptr;
        // Each successful query makes a new object, so control, seeking and audio are separate
        // fakes; a failing step leaves *out null.
        if (iid == IID_IMediaControl) return Failing("MediaControl") ? E_NOINTERFACE : Give(new FakeControl, out);
        if (iid == IID_IMediaSeeking) return Failing("MediaSeeking") ? E_NOINTERFACE : Give(new FakeSeeking, out);
        if (iid == IID_IBasicAudio) return Failing("BasicAudio") ? E_NOINTERFACE : Give(new FakeAudio, out);
        // Every other interface, IUnknown included, is refused.
        return E_NOINTERFACE;
    }
};

// A stand-in for the sample's surface whose other interfaces are refused.
struct FakeSurface : StubDirectDrawSurface<Counted<IDirectDrawSurface>> {
    FakeSurface() { Name = "FakeSurface"; }
};

// The tag of a frame in the surface's own pixel format (grey levels).
void PaintTag(IDirectDrawSurface *surface, int frame)
{
    DDSURFACEDESC d;
    memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    // If the lock fails, nothing is painted.
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return;
    // Bytes per pixel come from the bit count: 32 gives 4 and 24 gives 3.
    int w = (int)d.dwWidth, h = (int)d.dwHeight, bytes = (int)d.ddpfPixelFormat.dwRGBBitCount / 8;
    std::vector<uint8_t> luma((size_t)w * h);
    // The tag is drawn as one grey byte per pixel with a pitch of w.
    DrawFrameTag(luma.data(), w, w, h, frame);
    // Scales a grey level from 0 to 255 into a mask's field, rounded: for mask 0xF800 the shift is
    // 11 and the max is 31, and v = 128 gives (3968 + 127) / 255 = 16, placed at bit 11.
    auto scale = [](uint32_t mask, int v) {
        // An absent channel contributes 0, which also keeps the shift loop below from running
        // forever.
        if (!mask) return 0u;
        int shift = 0;
        while (!(mask >> shift & 1)) shift++;
        uint32_t max = mask >> shift;
        return (uint32_t)((v * max + 127) / 255) << shift;
    };
    const DDPIXELFORMAT &f = d.ddpfPixelFormat;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int v = luma[(size_t)y * w + x];
            // The same level in every channel gives grey.
            uint32_t p = scale(f.dwRBitMask, v) | scale(f.dwGBitMask, v) | scale(f.dwBBitMask, v);
            // Only the pixel's low bytes are copied; on little-endian x86 these hold the masked
            // fields for 16-, 24- and 32-bit formats.
            memcpy((uint8_t *)d.lpSurface + (intptr_t)y * d.lPitch + (intptr_t)x * bytes, &p, bytes);
        }
    surface->Unlock(nullptr);
}

struct FakeSample;
// The most recently made sample, which CompletePending paints into; a sample clears it when it is
// destroyed.
FakeSample *CurrentSample;

struct FakeSample : StubDirectDrawStreamSample<Counted<IDirectDrawStreamSample>> {
    // Holds one reference to its surface, released in the destructor.
    IDirectDrawSurface *Surface;
    explicit FakeSample(IDirectDrawSurface *surface) : Surface(surface) { Name = "Sample"; }
    ~FakeSample() override
    {
        Surface->Release();
        if (CurrentSample == this) CurrentSample = nullptr;
    }
    STDMETHOD(GetSurface)(IDirectDrawSurface **out, RECT *rect) override
    {
        if (Failing("GetSurface")) return E_FAIL;
        // For these steps the library is given a FakeSurface, whose refusal of other interfaces is
        // the failure under test.
        if (Failing("Surface4") || Failing("Surface7")) {
            *out = new FakeSurface;
        } else {
            // The caller gets its own reference to release.
            Surface->AddRef();
            *out = Surface;
        }
        // The rectangle covers the whole stream, Width × Height.
        if (rect) *rect = {0, 0, FakeShow->Width, FakeShow->Height};
        return S_OK;
    }
    // The last parameter is DWORD as mingw-w64's mmstream.h declares it (the
    // same type as DWORD_PTR in the 32-bit build, narrower in the 64-bit one).
    STDMETHOD(Update)(DWORD, HANDLE event, PAPCFUNC, DWORD) override
    {
        // Tests count the "Update async" entries; a non-null event marks that form.
        FakeShow->Calls.push_back(event ? "Update async" : "Update sync");
        HRESULT r = S_OK;
        // Answers come from the front of Updates; with none queued, the answer is S_OK.
        if (!FakeShow->Updates.empty()) {
            r = FakeShow->Updates.front();
            FakeShow->Updates.erase(FakeShow->Updates.begin());
        }
        // Only S_OK paints at once; Frame is read before it is incremented, so after the paint
        // Frame - 1 is the tag on the surface.
        if (r == S_OK) PaintTag(Surface, FakeShow->Frame++);
        // A pending answer keeps its event for CompletePending to signal.
        if (r == MS_S_PENDING) FakeShow->LastEvent = event;
        return r;
    }
};

struct FakeAMStream : StubAMMediaStream<Counted<IAMMediaStream>> {
    FakeAMStream() { Name = "AMMediaStream"; }
};

struct FakeVideo : StubDirectDrawMediaStream<Counted<IDirectDrawMediaStream>> {
    // A reference from AddMediaStream's query, or null; released in the destructor.
    IDirectDraw *DirectDraw;
    explicit FakeVideo(IDirectDraw *dd) : DirectDraw(dd) { Name = "VideoStream"; }
    ~FakeVideo() override
    {
        if (DirectDraw) DirectDraw->Release();
    }
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        *out = nullptr;
        // The AMMediaStream is a new object on each query, while the DirectDraw media stream is
        // this object with one more reference.
        if (iid == IID_IAMMediaStream) return Failing("AMMediaStream") ? E_NOINTERFACE : Give(new FakeAMStream, out);
        if (iid == IID_IDirectDrawMediaStream) {
            if (Failing("DDMediaStream")) return E_NOINTERFACE;
            AddRef();
            return Give(this, out);
        }
        return E_NOINTERFACE;
    }
    STDMETHOD(GetFormat)(DDSURFACEDESC *, IDirectDrawPalette **, DDSURFACEDESC *desired, DWORD *) override
    {
        // Only the size is described; a Width of 0 is how the NotAMovie case fails.
        desired->dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
        desired->dwWidth = (DWORD)FakeShow->Width;
        desired->dwHeight = (DWORD)FakeShow->Height;
        return S_OK;
    }
    STDMETHOD(CreateSample)(IDirectDrawSurface *surface, const RECT *, DWORD, IDirectDrawStreamSample **out) override
    {
        *out = nullptr;
        if (surface) {
            // The prepared surface's description is kept before the failure checks, so it is
            // recorded even for a surface that is then refused.
            FakeShow->SampleDesc = {};
            FakeShow->SampleDesc.dwSize = sizeof(DDSURFACEDESC);
            surface->GetSurfaceDesc(&FakeShow->SampleDesc);
            if (Failing("CreateSample") || Failing("OwnSample")) return E_FAIL;
            // The sample releases this reference when it is destroyed.
            surface->AddRef();
        } else {
            // The stream's own surface, in the screen's format.
            if (Failing("OwnSample") || !DirectDraw) return E_FAIL;
            DDSURFACEDESC d;
            memset(&d, 0, sizeof d);
            d.dwSize = sizeof d;
            d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            d.dwWidth = (DWORD)FakeShow->Width;
            d.dwHeight = (DWORD)FakeShow->Height;
            d.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
            if (FAILED(DirectDraw->CreateSurface(&d, &surface, nullptr))) return E_FAIL;
        }
        // A later sample replaces the current one.
        CurrentSample = new FakeSample(surface);
        *out = CurrentSample;
        return S_OK;
    }
};

std::string Narrow(const std::wstring &w)
{
    // Converted through the ANSI code page so the log and the tests compare plain strings.
    char text[600];
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, text, sizeof text, nullptr, nullptr);
    return text;
}

struct FakeStream : StubAMMultiMediaStream<Counted<IAMMultiMediaStream>> {
    // The video stream made by AddMediaStream; this object keeps that reference until its
    // destructor.
    FakeVideo *Video = nullptr;
    FakeStream() { Name = "MultiMediaStream"; }
    ~FakeStream() override
    {
        // Released before the base destructor logs this object, so a video stream held only here
        // is logged first.
        if (Video) Video->Release();
    }
    STDMETHOD(Initialize)(STREAM_TYPE, DWORD, IGraphBuilder *) override
    {
        return Failing("Initialize") ? E_FAIL : S_OK;
    }
    STDMETHOD(AddMediaStream)(IUnknown *object, const MSPID *purpose, DWORD, IMediaStream **) override
    {
        // Any purpose other than primary video, the audio renderer included, is accepted unless
        // AddAudio is failing.
        if (*purpose == MSPID_PrimaryVideo) {
            if (Failing("AddVideo")) return E_FAIL;
            IDirectDraw *dd = nullptr;
            // The query's result, possibly null, passes to the video stream, which releases it.
            if (object) object->QueryInterface(IID_IDirectDraw, (void **)&dd);
            Video = new FakeVideo(dd);
            return S_OK;
        }
        return Failing("AddAudio") ? E_FAIL : S_OK;
    }
    STDMETHOD(OpenFile)(LPCWSTR name, DWORD) override
    {
        // Logged before the failure checks, so refused names show in Calls too.
        FakeShow->Calls.push_back("OpenFile " + Narrow(name));
        if (Failing("OpenFile")) return E_FAIL;
        // Without an answer function, every open succeeds.
        return FakeShow->OpenFileAnswer ? FakeShow->OpenFileAnswer(name) : S_OK;
    }
    STDMETHOD(GetMediaStream)(REFMSPID, IMediaStream **out) override
    {
        // Fails when no video stream was added; the purpose asked for is not looked at.
        if (Failing("GetMediaStream") || !Video) return E_FAIL;
        Video->AddRef();
        *out = Video;
        return S_OK;
    }
    STDMETHOD(GetState)(STREAM_STATE *state) override
    {
        *state = FakeShow->State;
        return S_OK;
    }
    STDMETHOD(SetState)(STREAM_STATE state) override
    {
        FakeShow->State = state;
        FakeShow->Calls.push_back("SetState " + std::to_string((int)state));
        return S_OK;
    }
    STDMETHOD(GetTime)(STREAM_TIME *time) override
    {
        *time = FakeShow->Time;
        return S_OK;
    }
    STDMETHOD(Seek)(STREAM_TIME time) override
    {
        // Logged only; Time does not change.
        FakeShow->Calls.push_back("Seek " + std::to_string((long long)time));
        return S_OK;
    }
};

HRESULT MakeFake(REFCLSID clsid, DWORD, REFIID, void **out)
{
    *out = nullptr;
    if (clsid == CLSID_FilterGraph) return Failing("FilterGraph") ? E_FAIL : Give(new FakeGraph, out);
    if (clsid == CLSID_AMMultiMediaStream)
        return Failing("MultiMediaStream") ? REGDB_E_CLASSNOTREG : Give(new FakeStream, out);
    return REGDB_E_CLASSNOTREG;
}

}  // namespace

FakeDirectShow::FakeDirectShow()
{
    // Fakes made from now on report to this object.
    FakeShow = this;
    Platform.Calls.CreateObject = MakeFake;
}

FakeDirectShow::~FakeDirectShow()
{
    // Left null so that fakes still alive skip their bookkeeping.
    FakeShow = nullptr;
}

int FakeDirectShow::Count(const std::string &call) const
{
    // Exact matches only, so "Update async" does not count "Update sync".
    int n = 0;
    for (const std::string &c : Calls) n += c == call;
    return n;
}

void FakeDirectShow::CompletePending()
{
    // Stands for the stream finishing a pending update: the next tag is painted into the current
    // sample, then the kept event is signalled; each part is skipped when there is nothing to act
    // on.
    if (CurrentSample) PaintTag(CurrentSample->Surface, Frame++);
    if (LastEvent) SetEvent(LastEvent);
}
