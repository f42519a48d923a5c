#include "movie/movie_service.h"

int ResumeAllMovies() { return 0; }
int SuspendAllMovies() { return 0; }
int DropDirectShowMovies() { return 0; }
int ReopenDirectShowMovies() { return 0; }
