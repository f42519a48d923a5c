// Test-only entries of the movie code: what nothing in the library starts.
#pragma once

// Stores the movie in the graph and copies its current frame into it once.
// 0; -1 for an invalid graph or movie.
int AttachMovieToGraph(int graph, int movie);
// The halve-width setting that every new movie record copies.
void SetMovieHalveWidth(int flag);
