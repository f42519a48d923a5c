// Generated: every method of the faked COM interfaces, answering E_NOTIMPL,
// so that each fake overrides only the calls the movie code makes.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <strmif.h>
#include <control.h>
#include <mmstream.h>
#include <amstream.h>
#include <ddstream.h>

// Provides one class template per faked COM interface. Each template derives from its parameter
// and overrides every listed method to return E_NOTIMPL without reading or writing any argument. A
// fake instantiates a template with the interface, or with a class already deriving from it, and
// then derives again to replace only the calls it needs. Any method it leaves alone then fails
// with a failing HRESULT instead of staying pure virtual. No template here defines QueryInterface,
// AddRef or Release, so Base or the final fake must supply them before an object can be created.
// Each method is marked override, so a signature that no longer matches Base stops the build
// instead of adding an unrelated virtual.
template <class Base> struct StubGraphBuilder : Base {
    // Base must declare each method below as virtual with exactly this signature, which holds for
    // IGraphBuilder or any class deriving from it. The first eight calls are the IFilterGraph
    // methods that IGraphBuilder extends.
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter *, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR, IBaseFilter **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ConnectDirect(IPin *, IPin *, const AM_MEDIA_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reconnect(IPin *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Disconnect(IPin *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return E_NOTIMPL; }
    // Connect through ShouldOperationContinue are the methods IGraphBuilder adds on top of
    // IFilterGraph.
    HRESULT STDMETHODCALLTYPE Connect(IPin *, IPin *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Render(IPin *) override { return E_NOTIMPL; }
    // These take wide strings. The BSTR forms with the same names belong to StubMediaControl, and
    // each template overrides only the overload its own Base declares.
    HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Abort() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return E_NOTIMPL; }
};

// For a Base of IMediaControl, which is a dual interface, so the four IDispatch calls are stubbed
// as well and any automation-style lookup on the fake also fails.
template <class Base> struct StubMediaControl : Base {
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override { return E_NOTIMPL; }
    // A caller that checks the result of Run, Pause or Stop sees FAILED(E_NOTIMPL) and takes its
    // error path, unless the fake overrides the call.
    HRESULT STDMETHODCALLTYPE Run() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    // The OAFilterState output is never written, so a caller that reads it after this stub gets
    // whatever value it stored there before the call.
    HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenderFile(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR, IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StopWhenReady() override { return E_NOTIMPL; }
};

// For IMediaSeeking. No stub fills its LONGLONG, GUID or double output, so a caller that zeroes a
// duration before calling GetDuration still holds 0 afterwards.
template <class Base> struct StubMediaSeeking : Base {
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG *, const GUID *, LONGLONG, const GUID *) override { return E_NOTIMPL; }
    // The position pointers and flags are ignored, so a seek request through this stub changes
    // nothing and reports only E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG *, DWORD, LONGLONG *, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG *, LONGLONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG *, LONGLONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRate(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRate(double *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG *) override { return E_NOTIMPL; }
};

// IBasicAudio is also dual, so it repeats the IDispatch group that StubMediaControl stubs.
template <class Base> struct StubBasicAudio : Base {
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override { return E_NOTIMPL; }
    // Volume and balance use __LONG32 because that is how the header spells the type, and override
    // compiles only with an exact match.
    HRESULT STDMETHODCALLTYPE put_Volume(__LONG32) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Volume(__LONG32 *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Balance(__LONG32) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Balance(__LONG32 *) override { return E_NOTIMPL; }
};

// For IAMMultiMediaStream. The first nine methods come from IMultiMediaStream, which it extends,
// and the rest are its own.
template <class Base> struct StubAMMultiMediaStream : Base {
    HRESULT STDMETHODCALLTYPE GetInformation(DWORD *, STREAM_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaStream(REFMSPID, IMediaStream **) override { return E_NOTIMPL; }
    // The IMediaStream** output is left as the caller set it, so an enumeration loop that stops on
    // failure ends at once on the first call.
    HRESULT STDMETHODCALLTYPE EnumMediaStreams(LONG, IMediaStream **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(STREAM_STATE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetState(STREAM_STATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTime(STREAM_TIME *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDuration(STREAM_TIME *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(STREAM_TIME) override { return E_NOTIMPL; }
    // No event handle is created or returned, so code that waits on the end-of-stream handle must
    // not reach that wait after this failure.
    HRESULT STDMETHODCALLTYPE GetEndOfStreamEventHandle(HANDLE *) override { return E_NOTIMPL; }
    // Initialize neither stores nor releases the IGraphBuilder passed in, so ownership stays
    // entirely with the caller.
    HRESULT STDMETHODCALLTYPE Initialize(STREAM_TYPE, DWORD, IGraphBuilder *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFilterGraph(IGraphBuilder **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFilter(IMediaStreamFilter **) override { return E_NOTIMPL; }
    // The returned IMediaStream pointer is not written, so a caller must not Release or use it
    // after this call fails.
    HRESULT STDMETHODCALLTYPE AddMediaStream(IUnknown *, const MSPID *, DWORD, IMediaStream **) override { return E_NOTIMPL; }
    // OpenFile ignores both the file name and the flags, so no file is touched when this stub
    // answers.
    HRESULT STDMETHODCALLTYPE OpenFile(LPCWSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenMoniker(IBindCtx *, IMoniker *, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Render(DWORD) override { return E_NOTIMPL; }
};

// For IDirectDrawMediaStream. Its first six methods are the IMediaStream base calls, repeated in
// StubAMMediaStream because each template stands alone over a different Base.
template <class Base> struct StubDirectDrawMediaStream : Base {
    HRESULT STDMETHODCALLTYPE GetMultiMediaStream(IMultiMediaStream **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInformation(MSPID *, STREAM_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSameFormat(IMediaStream *, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AllocateSample(DWORD, IStreamSample **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateSharedSample(IStreamSample *, DWORD, IStreamSample **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendEndOfStream(DWORD) override { return E_NOTIMPL; }
    // Neither DDSURFACEDESC output is filled, so fields such as dwSize keep whatever the caller
    // put there before the call.
    HRESULT STDMETHODCALLTYPE GetFormat(DDSURFACEDESC *, IDirectDrawPalette **, DDSURFACEDESC *, DWORD *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFormat(const DDSURFACEDESC *, IDirectDrawPalette *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDirectDraw(IDirectDraw **) override { return E_NOTIMPL; }
    // The IDirectDraw pointer is neither kept nor AddRef'd, so the caller's reference count is
    // unchanged.
    HRESULT STDMETHODCALLTYPE SetDirectDraw(IDirectDraw *) override { return E_NOTIMPL; }
    // The output sample pointer is not written, and the given surface and rectangle are ignored,
    // so no sample object exists after this call.
    HRESULT STDMETHODCALLTYPE CreateSample(IDirectDrawSurface *, const RECT *, DWORD, IDirectDrawStreamSample **) override { return E_NOTIMPL; }
    // The STREAM_TIME output is not set, so any frame rate derived from it after a failed call
    // would come from the caller's prior value.
    HRESULT STDMETHODCALLTYPE GetTimePerFrame(STREAM_TIME *) override { return E_NOTIMPL; }
};

// For IAMMediaStream, which extends IMediaStream with the Initialize and Join calls that follow
// the first six methods.
template <class Base> struct StubAMMediaStream : Base {
    HRESULT STDMETHODCALLTYPE GetMultiMediaStream(IMultiMediaStream **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInformation(MSPID *, STREAM_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSameFormat(IMediaStream *, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AllocateSample(DWORD, IStreamSample **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateSharedSample(IStreamSample *, DWORD, IStreamSample **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendEndOfStream(DWORD) override { return E_NOTIMPL; }
    // The top-level const on the STREAM_TYPE parameter is not part of the function type in C++, so
    // this still overrides a declaration that omits it.
    HRESULT STDMETHODCALLTYPE Initialize(IUnknown *, DWORD, REFMSPID, const STREAM_TYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetState(FILTER_STATE) override { return E_NOTIMPL; }
    // None of the Join calls keep the object handed to them, so no back-reference from the stream
    // to a multimedia stream, filter or graph is ever held.
    HRESULT STDMETHODCALLTYPE JoinAMMultiMediaStream(IAMMultiMediaStream *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE JoinFilter(IMediaStreamFilter *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph *) override { return E_NOTIMPL; }
};

// For IDirectDrawStreamSample. The first five methods belong to IStreamSample, and GetSurface and
// SetRect are its own.
template <class Base> struct StubDirectDrawStreamSample : Base {
    HRESULT STDMETHODCALLTYPE GetMediaStream(IMediaStream **) override { return E_NOTIMPL; }
    // None of the three STREAM_TIME outputs are set.
    HRESULT STDMETHODCALLTYPE GetSampleTimes(STREAM_TIME *, STREAM_TIME *, STREAM_TIME *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSampleTimes(const STREAM_TIME *, const STREAM_TIME *) override { return E_NOTIMPL; }
    // The event handle and APC function are ignored, so no event is signalled and no APC is
    // queued. A caller that waits on that handle after a failed Update gets no signal from this
    // stub.
    HRESULT STDMETHODCALLTYPE Update(DWORD, HANDLE, PAPCFUNC, DWORD) override { return E_NOTIMPL; }
    // CompletionStatus reports E_NOTIMPL whatever flags and timeout it is given.
    HRESULT STDMETHODCALLTYPE CompletionStatus(DWORD, DWORD) override { return E_NOTIMPL; }
    // Neither the surface pointer nor the RECT is written, so no surface reference is handed out
    // that the caller would need to release.
    HRESULT STDMETHODCALLTYPE GetSurface(IDirectDrawSurface **, RECT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRect(const RECT *) override { return E_NOTIMPL; }
};

// For IDirectDrawSurface7, whose methods take LPDIRECTDRAWSURFACE7, DDSURFACEDESC2 and DDSCAPS2.
// Signatures that use the older surface types belong to StubDirectDrawSurface.
template <class Base> struct StubDirectDrawSurface7 : Base {
    HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override { return E_NOTIMPL; }
    // Blt and BltFast copy no pixels, so a destination surface keeps its previous contents after a
    // call here.
    HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2, LPDIRECTDRAWSURFACE7 *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS2) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDC(HDC *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
    // The DDSURFACEDESC2 is left untouched, including dwSize and the dimensions, so size checks
    // after a failed call see the caller's own values.
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsLost() override { return E_NOTIMPL; }
    // No lpSurface or lPitch is filled in, so code that writes pixels must first check FAILED on
    // this result before using the description.
    HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Restore() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
    // In this interface version Unlock takes an LPRECT, unlike the LPVOID form in
    // StubDirectDrawSurface.
    HRESULT STDMETHODCALLTYPE Unlock(LPRECT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    // GetDDInterface through GetLOD are the methods later surface versions added, from PageLock up
    // to the priority and LOD calls of version 7.
    HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PageLock(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PageUnlock(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) override { return E_NOTIMPL; }
    // Private data is neither stored nor returned, so a GetPrivateData after a SetPrivateData
    // still fails and leaves the buffer unchanged.
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, LPVOID, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
    // The uniqueness value is never written, so a caller comparing two reads sees only what it
    // stored itself.
    HRESULT STDMETHODCALLTYPE GetUniquenessValue(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ChangeUniquenessValue() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLOD(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLOD(LPDWORD) override { return E_NOTIMPL; }
};

// For the original IDirectDrawSurface. It stops at UpdateOverlayZOrder because that interface has
// none of the version 7 additions.
template <class Base> struct StubDirectDrawSurface : Base {
    HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDBLTFX) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS, LPDIRECTDRAWSURFACE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDC(HDC *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsLost() override { return E_NOTIMPL; }
    // Lock takes the older DDSURFACEDESC here, and as in the version 7 stub it fills no part of
    // it.
    HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC, DWORD, HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Restore() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
    // Unlock takes LPVOID in this first interface version rather than LPRECT, and the signature
    // must match Base exactly for override to compile.
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDOVERLAYFX) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
};

