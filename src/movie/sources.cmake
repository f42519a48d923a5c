list(APPEND MORVA_PURE_SOURCES
  movie/movie_service.cpp
)
