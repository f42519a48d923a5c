// What the movie files share among themselves.
#pragma once
#include "graphics/graph_clients.h"
#include "movie/movie.h"

struct GraphRecord;

HandleTable *MovieTable();
MovieRecord *MovieRecordAt(int slot);
// The graph's record and its movie: 1 with both, 0 for a graph without a
// movie, -1 for an invalid graph or movie handle.
int LookupGraphMovie(int graph, GraphRecord **graphRecord, MovieRecord **movie);

// The DirectShow and DirectDraw objects of a record, for the release orders.
enum MovieObject {
    MovieObjectMultiMediaStream,
    MovieObjectVideoStream,
    MovieObjectAMMediaStream,
    MovieObjectDDMediaStream,
    MovieObjectSample,
    MovieObjectSampleSurface,
    MovieObjectSurface7,
    MovieObjectSurface4,
    MovieObjectDirectDraw4,
    MovieObjectFilterGraph,
    MovieObjectMediaControl,
    MovieObjectMediaSeeking,
    MovieObjectBasicAudio,
    MovieObjectCount
};
struct MovieReleaseOrder {
    MovieObject Objects[MovieObjectCount];
};
extern const MovieReleaseOrder MovieCloseOrder, MovieDropOrder;
// Releases the objects present in the order given, nulling each.
void ReleaseMovieObjects(MovieRecord *movie, const MovieReleaseOrder &order);
int IsDirectShowMovieReleased(const MovieRecord *movie);
void HideMovieOverlay(MovieRecord *movie);
void DeleteMovieTempCopy(MovieRecord *movie);
void CloseMovieUpdateEvent(MovieRecord *movie);

// The frame as the renderers copy it, and the copy into the graph through the
// renderer that owns the graph (Direct3D for a texture graph).
MovieFrame FrameOfMovie(const MovieRecord *movie);
int CopyMovieFrame(MovieRecord *movie, GraphRecord *graph);

// The DirectShow branch of RefreshMovieFrame.
int RefreshDirectShowMovie(MovieRecord *movie, GraphRecord *graph, int force);
