/*
 * Placeholder movie services: each call does nothing and returns 0, the record lookup gives null,
 * and a frame refresh gives -1.
 */
#include "movie/movie_service.h"

int BuildYuvToRgbTables() { return 0; }
int ResumeAllMovies() { return 0; }
int SuspendAllMovies() { return 0; }
int DropDirectShowMovies() { return 0; }
int ReopenDirectShowMovies() { return 0; }
MovieRecord *GetMovieRecord(int) { return nullptr; }
int CloseGraphMovie(int) { return 0; }
int RefreshMovieFrame(int, int) { return -1; }
int PlaceMovieOverlay(int, int, int, MovieRecord *, int) { return 0; }
