// Movie handles: every movie plays into a graph, whose draws pull its frames
// through RefreshMovieFrame. A movie is played by Morva's own Theora player
// when that player accepts the file, else through DirectShow multimedia
// streaming. These are the entries that start, the window procedure, the
// device restore and the graphs call, and the movie record they read.
#pragma once
#include "core/handle.h"
#include "core/rect.h"
#include "image/graph_image.h"
#include <stdint.h>

struct TheoraContext;
struct IAMMultiMediaStream;
struct IMediaStream;
struct IAMMediaStream;
struct IDirectDrawMediaStream;
struct IDirectDrawStreamSample;
struct IDirectDraw7;
struct IDirectDrawSurface;
struct IDirectDrawSurface4;
struct IDirectDrawSurface7;
struct IDirectDraw4;
struct IGraphBuilder;
struct IMediaControl;
struct IMediaSeeking;
struct IBasicAudio;

// Where a DirectShow movie's frames go.
enum MovieRenderKind {
    MovieRenderScreenFormat = 0,  // a system-memory surface in the screen's format, copied into the graph
    MovieRenderOverlay = 1,       // a video-memory overlay, placed by the draws, never copied
    MovieRenderRgb24 = 2,         // a system-memory 24-bit RGB surface, copied into the graph
};

const int MovieTableSize = 100;
const int MovieFileNameSize = 260;

// One open movie. The Counter (the handle's check value) comes first, from the head.
struct MovieRecord : HandleRecordHead {
    int PlayType;          // a sound play type: 2 is the loop bit
    int Theora;            // 1 when the Theora player plays the movie
    TheoraContext *Context;
    int64_t BaseTime;      // microseconds: the start of frame 0 while the clock drives a Theora movie
    int File;              // the file the Theora player reads
    int Sound;             // the Theora movie's sound track, -1 for none
    IntRect SampleRect;    // of the DirectShow sample surface
    // DirectShow and DirectDraw objects, null when absent. A DirectShow movie
    // is released while both surface interfaces are null.
    IAMMultiMediaStream *MultiMediaStream;
    IMediaStream *VideoStream;
    IAMMediaStream *AMMediaStream;
    IDirectDrawMediaStream *DDMediaStream;
    IDirectDrawStreamSample *Sample;
    IDirectDrawSurface *SampleSurface;
    IDirectDrawSurface7 *Surface7;  // the sample surface of the overlay kind
    IDirectDrawSurface4 *Surface4;  // the sample surface of the other kinds
    IDirectDraw4 *DirectDraw4;
    IGraphBuilder *FilterGraph;
    IMediaControl *MediaControl;
    IMediaSeeking *MediaSeeking;
    IBasicAudio *BasicAudio;
    int64_t LastCopyFlip;  // the flip count at the last copy, -1 before the first
    int LastCopyTime;      // milliseconds of the last copy, -1 before the first
    int Width, Height;
    int HalveWidth;        // the frame's left half is the picture, its right half alpha
    int WasPlaying;
    int Stopped;
    int RenderKind;        // a MovieRenderKind; 0 for Theora movies
    int64_t SavedStreamTime;  // 100-ns units, kept while the DirectShow objects are released
    int TempCopy;          // FileName names a temporary copy that this movie made
    char FileName[MovieFileNameSize];
    void *UpdateEvent;     // manual-reset event of the asynchronous sample updates
    int UpdatePending;
    GraphImage Frame;      // a DirectShow movie's frame: the sample's format, the copy buffer
    GraphImage *FrameImage;  // what the graph copies read: Frame, or the Theora player's image
};

struct MovieSystemState {
    HandleTable Table;
    HandleRecordHead *Records[MovieTableSize];
    int OpenCount;
    int HalveWidthSetting;  // copied into every new record; only tests set it
};
extern MovieSystemState MovieSys;

int BuildYuvToRgbTables();

int OpenMovieToGraph(const char *fileName, int *width, int *height, int kind);
int CloseGraphMovie(int graph);
// Null for anything that is not a live movie's handle.
MovieRecord *GetMovieRecord(int movie);
int RefreshMovieFrame(int graph, int force);
int PlayGraphMovie(int graph, int playType, int resumeOnly);
int PauseGraphMovie(int graph, int keepMark);
int ResumeAllMovies();
int SuspendAllMovies();
int DropDirectShowMovies();
int ReopenDirectShowMovies();
int PlaceMovieOverlay(int x, int y, int scale, MovieRecord *movie, int show);

// DirectShow (directshow_movie.cpp).
int OpenDirectShowMovie(IDirectDraw7 *directDraw, MovieRecord *record, const char *fileName, int *width,
                        int *height, int kind);
