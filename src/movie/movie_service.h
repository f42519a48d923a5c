// The movie entries that start, the window procedure, the device restore and
// the graphs call. Until movies exist they are empty steps: there is no movie
// to pause, resume, drop, reopen, look up or close.
#pragma once

struct GraphImage;
struct IDirectDrawSurface7;

// What the graphs read of a movie.
struct MovieRecord {
    int RenderKind;            // 0 screen format, 1 overlay, 2 32-bit system memory
    int HalveWidth;            // the frame's left half is colour, its right half alpha
    int Width, Height;
    GraphImage *FrameImage;
    IDirectDrawSurface7 *Surfaces[2];  // tested for loss when the graph is restored
};

int BuildYuvToRgbTables();
int ResumeAllMovies();
int SuspendAllMovies();
int DropDirectShowMovies();
int ReopenDirectShowMovies();
// Null for anything that is not a live movie's handle.
MovieRecord *GetMovieRecord(int movie);
// Copies the graph's movie frame into it before a draw; -1 while it has none.
int RefreshMovieFrame(int graph, int force);
// Shows (show 1) or hides an overlay movie at the position and scale.
int PlaceMovieOverlay(int x, int y, int scale, MovieRecord *movie, int show);
// Closes the movie that plays into the graph, if any.
int CloseGraphMovie(int graph);
