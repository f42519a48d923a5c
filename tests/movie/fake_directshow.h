// Fake DirectShow multimedia streaming behind the movie code's object factory:
// a filter graph with its control, seeking and audio interfaces, a
// multimedia stream, its primary video stream and a stream sample on the
// real DirectDraw surfaces of the started library. Every step can be made to
// fail; the objects count themselves, note their releases and the calls that
// matter, and each successful update paints the sample with a frame tag.
#pragma once
#include "movie_library.h"
#include <windows.h>
#include <ddraw.h>
#include <mmstream.h>
#include <functional>
#include <string>
#include <vector>

struct FakeDirectShow {
    // The step that fails: FilterGraph, MultiMediaStream, Initialize,
    // MediaControl, AddVideo, AddAudio, OpenFile, MediaSeeking, BasicAudio,
    // GetMediaStream, AMMediaStream, DDMediaStream, CreateSample (on the
    // prepared surface), OwnSample (the stream's own as well), GetSurface,
    // Surface7, Surface4.
    std::string FailAt;
    int Width = 64, Height = 48;  // the desired format; 0 says "not a movie"
    // OpenFile answers; by default any name opens.
    std::function<HRESULT(const std::wstring &name)> OpenFileAnswer;
    // Update answers in turn; S_OK once they run out.
    std::vector<HRESULT> Updates;
    STREAM_STATE State = STREAMSTATE_STOP;
    STREAM_TIME Time = 0;  // what GetTime answers
    int Frame = 0;         // the tag painted by the next completed update

    int Live = 0;                    // fake objects alive
    std::vector<std::string> Calls;  // "OpenFile <name>", "SetState 1", "Seek <t>", "Pause", "Update <event?>", "release <object>"
    HANDLE LastEvent = nullptr;      // of the last asynchronous update
    DDSURFACEDESC SampleDesc = {};   // of the surface given to CreateSample (dwSize 0: none)
    MovieCallsInPlace Platform;      // with the fakes' factory, while the fake lives

    FakeDirectShow();
    ~FakeDirectShow();
    int Count(const std::string &call) const;
    // Paints the tag of Frame into the current sample's surface, as a
    // completed update does, and signals the last update's event.
    void CompletePending();
};
extern FakeDirectShow *FakeShow;
