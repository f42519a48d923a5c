// DirectShow movies: every file the Theora player refuses is opened as a
// multimedia stream that renders its primary video into a DirectDraw stream
// sample and plays its primary audio through the default renderer. A file
// the stream cannot open by its name (an archive member) is played from a
// temporary copy. The refresh updates the sample, asynchronously unless
// forced, and copies each new frame into the graph.
#include "core/log.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "file/file_access.h"
#include "file/plain_file.h"
#include "graphics/graph_table.h"
#include "graphics/renderer.h"
#include "graphics/screen_state.h"
#include "image/pixel_format.h"
#include "memimg/memimg.h"
#include "morva/morva.h"
#include "movie/movie_calls.h"
#include "movie/movie_internal.h"
#include "movie/movie_seam.h"
#include <ddraw.h>
#include <amstream.h>
#include <control.h>
#include <ddstream.h>
#include <mmstream.h>
#include <string.h>
#include <uuids.h>

namespace {

// Plays video files through DirectShow multimedia streams that share one MovieRecord per movie.
// OpenDirectShowMovie runs OpenStream, which builds the filter graph, the stream and its video and
// audio parts and opens the file (from a temporary copy if the name fails). It then runs
// PrepareSample, which makes the sample surface and frame buffer. On failure it releases what was
// made in two partial orders around the still-local stream. RefreshDirectShowMovie updates the
// sample, copies the frame into Frame.Pixels and then into the graph. DropDirectShowMovies saves
// each stream's time and releases everything, and ReopenDirectShowMovies opens again and seeks
// back. Release nulls each pointer it drops, so a released object can be named again without harm.
template <class T> void Release(T *&object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Piece size of the temporary copy (1 MiB); the copy buffer is allocated at exactly this size.
const int CopyPiece = 1 << 20;

// The render kind's sample surface description: caps and pixel format.
void DescribeSampleSurface(int kind, DDSURFACEDESC *desc)
{
    // pf refers into desc, so every format write below lands in the caller's description.
    DDPIXELFORMAT &pf = desc->ddpfPixelFormat;
    if (kind == MovieRenderOverlay) {
        desc->ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
        pf = *GetUsableOverlayFormat();
    } else if (kind == MovieRenderRgb24) {
        desc->ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
        // Zeroed first so the flags and masks not set here stay clear.
        memset(&pf, 0, sizeof pf);
        pf.dwSize = sizeof pf;
        pf.dwFlags = DDPF_RGB;
        pf.dwRGBBitCount = 24;
        pf.dwRBitMask = 0xFF0000;
        pf.dwGBitMask = 0xFF00;
        pf.dwBBitMask = 0xFF;
    } else {
        desc->ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
        const DDPixelFormatRecord *format = ApiGetScreenDDPixelFormat();
        // The screen's own format by default; software rendering at a depth other than 8 uses the
        // standard 16- or 32-bit format of the graph depth instead.
        if (IsSoftwareRendering() && Screen.ColorDepth != 8)
            format = GetStandardDDPixelFormat(GetGraphColorDepth() == 16 ? MemImgColor16 : MemImgColor32, 0, 0);
        memcpy(&pf, format, sizeof pf);
    }
}

// Copies the file, which may be an archive member, into a new temporary
// file whose full name replaces the record's file name. Exactly the bytes
// read are written; a short read or write ends the copy.
bool CopyToTempFile(MovieRecord *r)
{
    int file = OpenDataFile(r->FileName, 0, 1, 0);
    if (!file) return false;
    // The size comes from seeking to the end and reading the position, then the file is rewound
    // for the copy.
    SeekDataFile(file, 0, 2);
    int size = TellDataFile(file);
    SeekDataFile(file, 0, 0);
    uint8_t *buffer = (uint8_t *)MV_ALLOC(CopyPiece);
    if (!buffer) {
        CloseDataFile(file);
        return false;
    }
    HANDLE temp = CreateTempFile(r->FileName);
    if (!temp) {
        CloseDataFile(file);
        MV_FREE(buffer);
        return false;
    }
    // Marked once the temporary file exists, before any byte is copied.
    r->TempCopy = 1;
    // Advances by the bytes written, one piece at a time: a 2.5 MiB file goes as 1 MiB, 1 MiB,
    // then 0.5 MiB.
    for (int copied = 0; copied < size;) {
        int n = size - copied < CopyPiece ? size - copied : CopyPiece;
        int read = ReadDataFile(buffer, 1, (unsigned)n, file);
        DWORD written = 0;
        if (read > 0) WriteFile(temp, buffer, (DWORD)read, &written, nullptr);
        copied += (int)written;
        if (read < n || (int)written < read) break;
    }
    CloseDataFile(file);
    CloseHandle(temp);
    MV_FREE(buffer);
    // A copy cut short still returns true; only failures before the copy begins return false.
    return true;
}

HRESULT OpenStreamFile(IAMMultiMediaStream *stream, const char *name)
{
    WCHAR wide[MovieFileNameSize];
    // MultiByteToWideChar returns 0 when the name, with its terminator, does not fit
    // MovieFileNameSize wide characters, and that becomes E_FAIL.
    if (!MultiByteToWideChar(CP_ACP, 0, name, -1, wide, MovieFileNameSize)) return E_FAIL;
    return stream->OpenFile(wide, 0);
}

// The steps up to the opened file; the failure text, or null.
const char *OpenStream(IDirectDraw7 *directDraw, MovieRecord *r, const char *fileName, IAMMultiMediaStream **stream,
                       bool *madeCopy, char *text, size_t textSize)
{
    // Each failure returns at once; what was already made stays in the record or *stream for the
    // caller to release.
    if (FAILED(MovieCalls->CreateObject(CLSID_FilterGraph, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                        IID_IGraphBuilder, (void **)&r->FilterGraph)))
        return "CLSID_FilterGraph の作成に失敗しました";
    if (FAILED(MovieCalls->CreateObject(CLSID_AMMultiMediaStream, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                                        (void **)stream)))
        return "IAMMultimediaインターフェイスを取得できませんでした！";
    if (FAILED((*stream)->Initialize(STREAMTYPE_READ, AMMSF_NOGRAPHTHREAD, r->FilterGraph)))
        return "ストリームを読み取り用にセットアップできませんでした！";
    if (FAILED(r->FilterGraph->QueryInterface(IID_IMediaControl, (void **)&r->MediaControl)))
        return "IID_IMediaControlインターフェイスの取得に失敗しました";
    // Software rendering has no DirectDraw object: that fails here too.
    if (!directDraw || directDraw->QueryInterface(IID_IDirectDraw4, (void **)&r->DirectDraw4) != S_OK)
        return "DirectDraw4オブジェクトを取得できませんでした";
    // The video stream renders through the IDirectDraw4 obtained just above.
    if (FAILED((*stream)->AddMediaStream(r->DirectDraw4, &MSPID_PrimaryVideo, 0, nullptr)))
        return "プライマリビデオストリームを追加できませんでした！";
    if (FAILED((*stream)->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr)))
        return "デフォルトサウンドレンダラを追加できませんでした！\n";
    // A reopen passes the record's own name.
    if (fileName != r->FileName) memcpy(r->FileName, fileName, strlen(fileName) + 1);
    // The name is tried directly first; the temporary copy is only the fallback.
    if (SUCCEEDED(OpenStreamFile(*stream, r->FileName))) return nullptr;

    // The message names fileName, the name asked for, even if the record's name changes below.
    FormatString(text, textSize, "ファイル:%s が開けませんでした", fileName);
    if (r->TempCopy == 1) return text;  // a reopen of a copy
    if (!CopyToTempFile(r)) return text;
    *madeCopy = true;
    // The second attempt opens the record's name after CopyToTempFile; if it fails, the copy is
    // deleted here.
    if (FAILED(OpenStreamFile(*stream, r->FileName))) {
        DeleteMovieTempCopy(r);
        return text;
    }
    return nullptr;
}

// The steps after the file: the stream's interfaces, the sample surface and
// the sample, the frame image; the failure text, or null.
const char *PrepareSample(IDirectDraw7 *directDraw, MovieRecord *r, int kind, int *width, int *height)
{
    if (FAILED(r->FilterGraph->QueryInterface(IID_IMediaSeeking, (void **)&r->MediaSeeking)))
        return "メディアシーキングインターフェースの取得に失敗しました";
    if (FAILED(r->FilterGraph->QueryInterface(IID_IBasicAudio, (void **)&r->BasicAudio)))
        return "BasicAudio インターフェースの取得に失敗しました";
    if (FAILED(r->MultiMediaStream->GetMediaStream(MSPID_PrimaryVideo, &r->VideoStream)))
        return "プライマリビデオストリームインターフェイスを取得できませんでした！";
    if (FAILED(r->VideoStream->QueryInterface(IID_IAMMediaStream, (void **)&r->AMMediaStream)))
        return "AMMediaStreamインターフェイスの取得に失敗しました";
    if (FAILED(r->VideoStream->QueryInterface(IID_IDirectDrawMediaStream, (void **)&r->DDMediaStream)))
        return "DirectDrawメディアストリームインターフェイスを取得できませんでした！";

    DDSURFACEDESC desired;
    memset(&desired, 0, sizeof desired);
    desired.dwSize = sizeof desired;
    // Asks the stream for its native format; a zero width or height means no usable video.
    r->DDMediaStream->GetFormat(nullptr, nullptr, &desired, nullptr);
    if (desired.dwWidth == 0 || desired.dwHeight == 0) return "動画ファイルではない可能性があります！";
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = desired.dwWidth;
    desc.dwHeight = desired.dwHeight;
    DescribeSampleSurface(kind, &desc);
    IDirectDraw *dd = nullptr;
    IDirectDrawSurface *surface = nullptr;
    // CreateSurface goes through the IDirectDraw interface of the same object, released again
    // straight after.
    HRESULT hr = directDraw->QueryInterface(IID_IDirectDraw, (void **)&dd);
    if (SUCCEEDED(hr)) {
        hr = dd->CreateSurface(&desc, &surface, nullptr);
        dd->Release();
    }
    if (FAILED(hr) || !surface) return "DirectDrawSurface オブジェクトの作成に失敗しました";

    // Set before CreateSample so the fallback below can overwrite it; Reopen later passes this
    // value back as the kind.
    r->RenderKind = kind;
    if (FAILED(r->DDMediaStream->CreateSample(surface, nullptr, DDSFF_PROGRESSIVERENDER, &r->Sample))) {
        // The stream makes a surface of its own, in the screen's format.
        Release(surface);
        r->RenderKind = MovieRenderScreenFormat;
        if (FAILED(r->DDMediaStream->CreateSample(nullptr, nullptr, 0, &r->Sample)))
            return "ストリームサンプルを作成できませんでした！";
    }
    // Release skips null, so this is harmless after the fallback has already released surface.
    Release(surface);  // the sample keeps its own reference
    if (FAILED(r->Sample->GetSurface(&r->SampleSurface, (RECT *)&r->SampleRect)))
        return "ストリームサンプルからIDirectDrawSurfaceインターフェイスを取得できませんでした！";
    r->Width = r->SampleRect.right - r->SampleRect.left;
    r->Height = r->SampleRect.bottom - r->SampleRect.top;
    // HalveWidth halves only the reported width; the record and frame keep the full width.
    if (width) *width = r->HalveWidth ? r->Width / 2 : r->Width;
    if (height) *height = r->Height;

    DDSURFACEDESC2 surfaceDesc;
    memset(&surfaceDesc, 0, sizeof surfaceDesc);
    surfaceDesc.dwSize = sizeof surfaceDesc;
    // The overlay path keeps Surface7 and makes no frame buffer: Frame.Pixels stays null, so a
    // refresh copies nothing.
    if (r->RenderKind == MovieRenderOverlay) {
        if (FAILED(r->SampleSurface->QueryInterface(IID_IDirectDrawSurface7, (void **)&r->Surface7)))
            return "IDirectDrawSurface7インターフェイスを取得できませんでした！";
        r->Surface7->GetSurfaceDesc(&surfaceDesc);
        MakePixelFormatFromDDPF((const DDPixelFormatRecord *)&surfaceDesc.ddpfPixelFormat, &r->Frame.Format);
        return nullptr;
    }
    if (FAILED(r->SampleSurface->QueryInterface(IID_IDirectDrawSurface4, (void **)&r->Surface4)))
        return "IDirectDrawSurface4インターフェイスを取得できませんでした！";
    r->Surface4->GetSurfaceDesc(&surfaceDesc);
    MakePixelFormatFromDDPF((const DDPixelFormatRecord *)&surfaceDesc.ddpfPixelFormat, &r->Frame.Format);
    r->Frame.Width = r->Width;
    r->Frame.Height = r->Height;
    int rowBytes, bytes;
    // CheckedBlockSize returns nonzero when the product does not fit. Rows are padded to a
    // multiple of 4 bytes: 321 pixels at 3 bytes give 963, padded to 964.
    if (CheckedBlockSize(r->Width, r->Frame.Format.PixelByte, &rowBytes) != 0 ||
        CheckedBlockSize(r->Height, (rowBytes + 3) & ~3, &bytes) != 0 || !(r->Frame.Pixels = MV_ALLOC_ZEROED(bytes)))
        return "IDirectDrawSurface4インターフェイスを取得できませんでした！";
    r->Frame.Pitch = (rowBytes + 3) & ~3;
    return nullptr;
}

// The clean-up order of a failed open; the local stream comes after IDirectDraw4.
const MovieReleaseOrder OpenFailureHead = {{MovieObjectVideoStream, MovieObjectDDMediaStream, MovieObjectSample,
                                             MovieObjectSampleSurface, MovieObjectSurface4, MovieObjectSurface7,
                                             MovieObjectAMMediaStream, MovieObjectMultiMediaStream,
                                             MovieObjectDirectDraw4, MovieObjectCount}};
// Released after the local stream: the graph and the interfaces queried from it; MovieObjectCount
// ends the order early.
const MovieReleaseOrder OpenFailureTail = {
    {MovieObjectFilterGraph, MovieObjectMediaControl, MovieObjectMediaSeeking, MovieObjectBasicAudio,
     MovieObjectCount}};

// The sample surface's pixels into the copy buffer: never more rows or bytes
// than the locked surface has, whatever the record says.
void CopySampleToBuffer(MovieRecord *r)
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // A failed lock leaves the previous frame in the buffer.
    if (FAILED(r->Surface4->Lock(nullptr, &desc, DDLOCK_READONLY | DDLOCK_WAIT, nullptr))) return;
    // Rows clamp to the smaller of the record's and the locked surface's height.
    int rows = r->Height < (int)desc.dwHeight ? r->Height : (int)desc.dwHeight;
    // Bytes per row clamp to the record's row, the surface pitch and the buffer pitch, whichever
    // is smallest.
    int bytes = r->Frame.Format.PixelByte * r->Width;
    if (bytes > desc.lPitch) bytes = desc.lPitch;
    if (bytes > r->Frame.Pitch) bytes = r->Frame.Pitch;
    for (int y = 0; y < rows; y++)
        memcpy((uint8_t *)r->Frame.Pixels + (intptr_t)y * r->Frame.Pitch,
               (const uint8_t *)desc.lpSurface + (intptr_t)y * desc.lPitch, bytes);
    r->Surface4->Unlock(nullptr);
}

}  // namespace

// Surfaces and sample first, the multimedia stream last.
const MovieReleaseOrder MovieCloseOrder = {
    {MovieObjectSurface4, MovieObjectSurface7, MovieObjectSampleSurface, MovieObjectSample, MovieObjectDDMediaStream,
     MovieObjectAMMediaStream, MovieObjectVideoStream, MovieObjectBasicAudio, MovieObjectMediaSeeking,
     MovieObjectDirectDraw4, MovieObjectMediaControl, MovieObjectFilterGraph, MovieObjectMultiMediaStream}};
// The order DropDirectShowMovies uses: the video stream and sample chain first, the graph's
// interfaces last.
const MovieReleaseOrder MovieDropOrder = {
    {MovieObjectVideoStream, MovieObjectDDMediaStream, MovieObjectSample, MovieObjectSampleSurface,
     MovieObjectSurface4, MovieObjectSurface7, MovieObjectAMMediaStream, MovieObjectMultiMediaStream,
     MovieObjectDirectDraw4, MovieObjectFilterGraph, MovieObjectMediaControl, MovieObjectMediaSeeking,
     MovieObjectBasicAudio}};

void ReleaseMovieObjects(MovieRecord *r, const MovieReleaseOrder &order)
{
    // Null entries are skipped by Release, so the same object can appear in several orders; the
    // full 13-entry orders need no terminator.
    for (MovieObject o : order.Objects) {
        switch (o) {
        case MovieObjectMultiMediaStream: Release(r->MultiMediaStream); break;
        case MovieObjectVideoStream: Release(r->VideoStream); break;
        case MovieObjectAMMediaStream: Release(r->AMMediaStream); break;
        case MovieObjectDDMediaStream: Release(r->DDMediaStream); break;
        case MovieObjectSample: Release(r->Sample); break;
        case MovieObjectSampleSurface: Release(r->SampleSurface); break;
        case MovieObjectSurface7: Release(r->Surface7); break;
        case MovieObjectSurface4: Release(r->Surface4); break;
        case MovieObjectDirectDraw4: Release(r->DirectDraw4); break;
        case MovieObjectFilterGraph: Release(r->FilterGraph); break;
        case MovieObjectMediaControl: Release(r->MediaControl); break;
        case MovieObjectMediaSeeking: Release(r->MediaSeeking); break;
        case MovieObjectBasicAudio: Release(r->BasicAudio); break;
        case MovieObjectCount: return;  // the end of a shorter order
        }
    }
}

// A movie counts as released when neither surface is held; a successful PrepareSample sets exactly
// one of them.
int IsDirectShowMovieReleased(const MovieRecord *r) { return !r->Surface4 && !r->Surface7; }

void HideMovieOverlay(MovieRecord *r)
{
    // Without Surface7 (any kind but overlay) this does nothing.
    if (r->Surface7) r->Surface7->UpdateOverlay(nullptr, GetFrontSurface(), nullptr, DDOVER_HIDE, nullptr);
}

void DeleteMovieTempCopy(MovieRecord *r)
{
    // Deletes whatever the record's name now is and clears the mark.
    DeleteFileA(r->FileName);
    r->TempCopy = 0;
}

void CloseMovieUpdateEvent(MovieRecord *r)
{
    if (r->UpdateEvent) CloseHandle(r->UpdateEvent);
    r->UpdateEvent = nullptr;
}

int OpenDirectShowMovie(IDirectDraw7 *directDraw, MovieRecord *r, const char *fileName, int *width, int *height,
                        int kind)
{
    // Cleared first so the failure path's MV_FREE and the overlay path both see null.
    r->Frame.Pixels = nullptr;
    // Falls back from overlay to RGB24 without a usable overlay format, and from RGB24 to the
    // screen format at 32-bit graph depth.
    if (kind == MovieRenderOverlay && !GetUsableOverlayFormat()) kind = MovieRenderRgb24;
    if (kind == MovieRenderRgb24 && GetGraphColorDepth() == 32) kind = MovieRenderScreenFormat;
    IAMMultiMediaStream *stream = nullptr;
    bool madeCopy = false;
    char text[MovieFileNameSize + 64];
    const char *message = OpenStream(directDraw, r, fileName, &stream, &madeCopy, text, sizeof text);
    if (!message) {
        // The stream moves into the record only once the file is open; until then a failure
        // releases it as the local stream.
        r->MultiMediaStream = stream;
        stream = nullptr;
        message = PrepareSample(directDraw, r, kind, width, height);
    }
    if (!message) {
        // A manual-reset event, unsignalled at first; each copy resets it. The -1 marks let the
        // first refresh copy without throttling.
        r->UpdateEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        r->UpdatePending = 0;
        r->LastCopyFlip = -1;
        r->LastCopyTime = -1;
        return 0;
    }
    // The head order covers the interfaces obtained before the stream and the ones taken from it,
    // the local stream is released next, then the graph's interfaces.
    ReleaseMovieObjects(r, OpenFailureHead);
    Release(stream);
    ReleaseMovieObjects(r, OpenFailureTail);
    MV_FREE(r->Frame.Pixels);
    r->Frame.Pixels = nullptr;
    // Deletes only the copy this call made that is still marked; OpenStream has already deleted
    // one whose open failed.
    if (madeCopy && r->TempCopy == 1) DeleteMovieTempCopy(r);
    WriteLogText(message);
    return -1;
}

int RefreshDirectShowMovie(MovieRecord *m, GraphRecord *g, int force)
{
    if (IsDirectShowMovieReleased(m)) return 0;
    STREAM_STATE state = STREAMSTATE_STOP;
    m->MultiMediaStream->GetState(&state);
    if (force == 0) {
        // Unforced refreshes run only while the movie plays, is not stopped and the stream runs.
        if (!(m->WasPlaying == 1 && m->Stopped == 0 && state == STREAMSTATE_RUN)) return 0;
        // Without a presented frame since the last copy, at most one copy every 18 ms.
        if ((int64_t)MovieClock.FlipCount() == m->LastCopyFlip && MovieClock.Milliseconds() - m->LastCopyTime <= 17)
            return 0;
    }
    bool completed = false;
    // An unforced refresh with an update pending polls the event without waiting; once it is
    // signalled, that finished sample is copied without a new Update.
    if (m->UpdatePending == 1 && force == 0) {
        if (WaitForSingleObject((HANDLE)m->UpdateEvent, 0) != WAIT_OBJECT_0) return 0;
        completed = true;
    }
    for (int copies = 0;;) {
        if (!completed) {
            // Forced updates pass no event, so they are synchronous; with the event an update may
            // come back MS_S_PENDING.
            HRESULT r = m->Sample->Update(0, force ? nullptr : (HANDLE)m->UpdateEvent, nullptr, 0);
            if (r == MS_S_PENDING) {
                m->UpdatePending = 1;
                return 0;
            }
            if (r != S_OK) {
                // The end of the stream, or a failure: loop or end.
                if (m->PlayType & 2) {
                    m->MultiMediaStream->Seek(0);
                    m->MultiMediaStream->SetState(STREAMSTATE_RUN);
                    m->LastCopyFlip = -1;
                    m->LastCopyTime = -1;
                } else {
                    m->WasPlaying = 0;
                    m->Stopped = 1;
                }
                return 0;
            }
        }
        completed = false;
        if (m->Frame.Pixels) CopySampleToBuffer(m);
        if (m->RenderKind != MovieRenderOverlay) {
            CopyMovieFrame(m, g);
        }
        m->LastCopyFlip = (int64_t)MovieClock.FlipCount();
        m->LastCopyTime = MovieClock.Milliseconds();
        ResetEvent((HANDLE)m->UpdateEvent);
        m->UpdatePending = 0;
        copies++;
        // Force 1 returns after one copy. Any other value goes round once more, so a call copies
        // at most two frames; the second Update may come back pending for a later call.
        if (force == 1 || copies != 1) return 0;
    }
}

int DropDirectShowMovies()
{
    for (int slot = 0; slot < MovieTableSize; slot++) {
        MovieRecord *m = MovieRecordAt(slot);
        // Skips empty slots, Theora movies and movies already released.
        if (!m || m->Theora || IsDirectShowMovieReleased(m)) continue;
        STREAM_TIME time = 0;
        m->MultiMediaStream->GetTime(&time);
        // The time is saved before the stream is released; ReopenDirectShowMovies seeks back to
        // it.
        m->SavedStreamTime = time;
        ReleaseMovieObjects(m, MovieDropOrder);
        MV_FREE(m->Frame.Pixels);
        m->Frame.Pixels = nullptr;
        CloseMovieUpdateEvent(m);
    }
    return 0;
}

int ReopenDirectShowMovies()
{
    for (int slot = 0; slot < MovieTableSize; slot++) {
        MovieRecord *m = MovieRecordAt(slot);
        if (!m || m->Theora || !IsDirectShowMovieReleased(m)) continue;
        // Reopens with the record's own name and stored kind; the first failure returns -1 and
        // leaves later slots released.
        if (OpenDirectShowMovie(GetDirectDrawObject(), m, m->FileName, nullptr, nullptr, m->RenderKind) == -1)
            return -1;
        m->MultiMediaStream->Seek(m->SavedStreamTime);
        // Resumes running only if the movie was not stopped.
        if (!m->Stopped) m->MultiMediaStream->SetState(STREAMSTATE_RUN);
    }
    return 0;
}
