// Bringing movies to the frame of the current time, playing and pausing them,
// the all-movie services around activation, and placing overlay movies.
#include "graphics/dd_calls.h"
#include "graphics/graph_table.h"
#include "graphics/renderer.h"
#include "graphics/screen_state.h"
#include "movie/movie_internal.h"
#include "movie/movie_seam.h"
#include "movie/theora_clock.h"
#include "movie/theora_player.h"
#include "sound/sound_handle.h"
#include "window/message_step.h"
#include <ddraw.h>
#include <amstream.h>
#include <control.h>

// The clock steps only while the movie plays, so a paused movie keeps its frame; a movie with a
// sound track also hands the clock that sound's play time. The graph receives a copy only when
// PrepareTheoraFrame returns 1, and the function returns 0 either way.
static int RefreshTheoraMovie(MovieRecord *m, GraphRecord *g)
{
    TheoraContext *context = m->Context;
    if (!m->Stopped)
        StepTheoraClock(m, MovieClock.Microseconds(), m->Sound != -1 ? MovieClock.SoundPlayTime(m->Sound) : 0);
    if (g->Format.Texture) {
        // A texture graph takes the (0, 1) preparation when the player has a YUV surface, and the
        // (1, 0) one otherwise, which is the form every other graph always takes.
        int done = GetTheoraYuvSurface(context) ? PrepareTheoraFrame(context, 0, 1) : PrepareTheoraFrame(context, 1, 0);
        if (done == 1) CopyMovieFrame(m, g);
    } else if (PrepareTheoraFrame(context, 1, 0) == 1) {
        CopyMovieFrame(m, g);
    }
    return 0;
}

MovieFrame FrameOfMovie(const MovieRecord *movie)
{
    // Only a Theora movie can offer a YUV surface, so a DirectShow movie's frame always carries
    // null here and is told apart by its RenderKind.
    IDirectDrawSurface7 *yuv = movie->Theora ? GetTheoraYuvSurface(movie->Context) : nullptr;
    return {movie->FrameImage, yuv, movie->Width, movie->Height, movie->HalveWidth, movie->RenderKind};
}

int CopyMovieFrame(MovieRecord *movie, GraphRecord *graph)
{
    const MovieFrame frame = FrameOfMovie(movie);
    return GraphRenderer(graph)->CopyMovieFrame(&frame, graph);
}

int RefreshMovieFrame(int graph, int force)
{
    GraphRecord *g;
    MovieRecord *m;
    // Any result of 0 or below comes straight back: -1 for a bad graph or movie handle, 0 for a
    // graph with no movie.
    int found = LookupGraphMovie(graph, &g, &m);
    if (found <= 0) return found;
    if (m->Theora) return RefreshTheoraMovie(m, g);
    return RefreshDirectShowMovie(m, g, force);
}

int PlayGraphMovie(int graph, int playType, int resumeOnly)
{
    GraphRecord *g;
    MovieRecord *m;
    int found = LookupGraphMovie(graph, &g, &m);
    if (found <= 0) return found;
    // -1 stands for the stored play type and 0 becomes 1, but the result is stored only when the
    // movie actually starts. A movie that is already playing keeps its old type.
    if (playType == -1) playType = m->PlayType;
    if (playType == 0) playType = 1;
    if (!m->Stopped) return 0;
    // With resumeOnly set to 1, only movies that a suspend left marked WasPlaying start again,
    // which is how ResumeAllMovies leaves movies the user paused alone.
    if (resumeOnly == 1 && !m->WasPlaying) return 0;
    if (m->Theora) {
        StartTheoraClock(m, MovieClock.Microseconds());
        PlaySoundHandle(m->Sound, playType, 0);
    } else {
        // While its DirectShow objects are dropped, the movie stays Stopped and the call succeeds
        // without doing anything.
        if (IsDirectShowMovieReleased(m)) return 0;
        m->MultiMediaStream->SetState(STREAMSTATE_RUN);
    }
    m->Stopped = 0;
    m->PlayType = playType;
    m->WasPlaying = 1;
    return 0;
}

int PauseGraphMovie(int graph, int keepMark)
{
    GraphRecord *g;
    MovieRecord *m;
    int found = LookupGraphMovie(graph, &g, &m);
    if (found <= 0) return found;
    if (m->Stopped == 1) return 0;
    if (m->Theora) {
        StopSoundHandle(m->Sound);
        // This refresh runs while Stopped is still 0, so the clock steps one last time to the
        // pause moment. Once Stopped is set, later refreshes no longer move it.
        RefreshMovieFrame(graph, 0);  // the frame of the pause moment
    } else {
        if (IsDirectShowMovieReleased(m)) return 0;
        m->MediaControl->Pause();
    }
    m->Stopped = 1;
    // A keepMark of 1 leaves WasPlaying as it is, so SuspendAllMovies can pass 1 and
    // ResumeAllMovies can later restart exactly the movies that were playing.
    if (keepMark == 0) m->WasPlaying = 0;
    return 0;
}

// Calls the operation for every graph that has a movie, by the graph's handle.
static void ForEachMovieGraph(int (*operation)(int graph))
{
    for (int slot = 0; slot < GraphTable.Mark; slot++) {
        GraphRecord *g = GraphRecordAt(slot);
        // The handle is rebuilt from the slot and its counter, so each operation goes through the
        // usual graph and movie lookup.
        if (g && g->Movie >= 0) operation(MakeResourceHandle(slot, g->Counter, HandleKindGraph));
    }
}

int SuspendAllMovies()
{
    ForEachMovieGraph([](int graph) { return PauseGraphMovie(graph, 1); });
    return 0;
}

int ResumeAllMovies()
{
    ForEachMovieGraph([](int graph) { return PlayGraphMovie(graph, -1, 1); });
    return 0;
}

// A remainder taken unsigned, as the driver's alignments are.
static int UnsignedRemainder(int value, DWORD divisor) { return (int)((DWORD)value % divisor); }

int PlaceMovieOverlay(int x, int y, int scale, MovieRecord *movie, int show)
{
    // In this example, a 320-wide movie at scale 2 with x = -100 is clipped at the client's left
    // edge. Here k = 100 / 2 = 50, so source.left becomes 50 and sourceWidth becomes 270.
    int w = movie->Width, h = movie->Height, s = scale;
    IntRect source = {0, 0, w, h};
    int sourceWidth = w;
    IntRect dest = {x, y, x + w * s, y + h * s};
    int destWidth = w * s;
    RECT client;
    GetClientRectOnScreen(&client);
    dest.left += client.left, dest.right += client.left;
    dest.top += client.top, dest.bottom += client.top;
    IntRect clip = dest, area = {client.left, client.top, client.right, client.bottom};
    ClipRectByRect(&clip, &area);
    // When nothing is visible or the scale is not positive, the function returns before any
    // overlay call, and the overlay keeps its last placement.
    if (clip.top == clip.bottom || clip.left == clip.right || s <= 0) return 0;
    if (dest.left < clip.left) {
        int k = (clip.left - dest.left) / s;
        source.left += k, sourceWidth -= k;
    }
    if (dest.right > clip.right) {
        int k = (dest.right - clip.right) / s;
        source.right -= k, sourceWidth -= k;
    }
    if (clip.top > dest.top) source.top += (clip.top - dest.top) / s;
    if (dest.bottom > clip.bottom) source.bottom -= (dest.bottom - clip.bottom) / s;
    dest = clip;

    DDCAPS caps;
    CopyDirectDrawCaps(&caps);
    if ((caps.dwCaps & DDCAPS_ALIGNBOUNDARYSRC) && caps.dwAlignBoundarySrc) {
        // source.left moves down to a multiple of the boundary: a left of 50 with a boundary of 4
        // becomes 48.
        int m = UnsignedRemainder(source.left, caps.dwAlignBoundarySrc);
        source.left -= m, sourceWidth -= m;
    }
    if ((caps.dwCaps & DDCAPS_ALIGNSIZESRC) && caps.dwAlignSizeSrc)
        source.right -= UnsignedRemainder(sourceWidth, caps.dwAlignSizeSrc);
    if ((caps.dwCaps & DDCAPS_ALIGNBOUNDARYDEST) && caps.dwAlignBoundaryDest) {
        int m = UnsignedRemainder(dest.left, caps.dwAlignBoundaryDest);
        dest.left -= m, destWidth -= m;
    }
    if ((caps.dwCaps & DDCAPS_ALIGNSIZEDEST) && caps.dwAlignSizeDest) {
        int m = UnsignedRemainder(destWidth, caps.dwAlignSizeDest);
        dest.right -= m, destWidth -= m;
    }
    if (destWidth <= 0) return 0;
    // A record without an overlay surface, whether released or of another render kind, is left
    // alone.
    if (!movie->Surface7) return 0;
    if (show)
        movie->Surface7->UpdateOverlay((RECT *)&source, GetFrontSurface(), (RECT *)&dest, DDOVER_SHOW, nullptr);
    else
        movie->Surface7->UpdateOverlay(nullptr, GetFrontSurface(), nullptr, DDOVER_HIDE, nullptr);
    return 0;
}

// The graph's calls into its movie.
static int PlaceGraphMovieOverlay(int movie, int allowed, int x, int y, int scale)
{
    MovieRecord *m = GetMovieRecord(movie);
    // It returns 1 only when an overlay was placed. A disallowed call, a dead movie handle or a
    // non-overlay movie all return 0.
    if (!allowed || !m || m->RenderKind != MovieRenderOverlay) return 0;
    PlaceMovieOverlay(x, y, scale, m, 1);
    return 1;
}

static int RestoreMovieSurfaces(int movie)
{
    if (MovieRecord *m = GetMovieRecord(movie)) {
        // Only surfaces that report themselves lost are restored. An unknown movie handle is
        // ignored, and the result is always 0.
        if (m->Surface7 && DDCalls->IsLost(m->Surface7) != DD_OK) DDCalls->Restore(m->Surface7);
        if (m->Surface4 && DDCalls->IsLostSurface4(m->Surface4) != DD_OK) DDCalls->RestoreSurface4(m->Surface4);
    }
    return 0;
}

// The functions are listed in the field order of GraphMovieCalls: close, refresh, overlay
// placement, surface restore.
static const GraphMovieCalls MovieGraphCalls = {CloseGraphMovie, RefreshMovieFrame, PlaceGraphMovieOverlay,
                                                RestoreMovieSurfaces};
const GraphMovieCalls *GraphMovies = &MovieGraphCalls;
