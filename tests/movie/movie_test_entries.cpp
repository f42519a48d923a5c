#include "movie_test_entries.h"
#include "graphics/graph_table.h"
#include "movie/movie_internal.h"
#include "movie/theora_player.h"

int AttachMovieToGraph(int graph, int movie)
{
    GraphRecord *g = GetGraphRecord(graph);
    MovieRecord *m = GetMovieRecord(movie);
    if (!g || !m) return -1;
    g->Movie = movie;
    // The open converted the first frame already, so a refresh would copy
    // nothing until the frame changes: the frame goes into the graph here.
    if (!m->Theora) return RefreshMovieFrame(graph, 1);
    if (g->Format.Texture) return CopyMovieFrame(m, g);
    PrepareTheoraFrame(m->Context, 1, 0);
    return CopyMovieFrame(m, g);
}

void SetMovieHalveWidth(int flag) { MovieSys.HalveWidthSetting = flag; }
