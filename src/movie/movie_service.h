// The movie entries that start, the window procedure and the device restore
// call. Until movies exist they are empty steps: there is no movie to pause,
// resume, drop or reopen.
#pragma once

int BuildYuvToRgbTables();
int ResumeAllMovies();
int SuspendAllMovies();
int DropDirectShowMovies();
int ReopenDirectShowMovies();
