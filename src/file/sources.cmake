list(APPEND MORVA_PURE_SOURCES
  file/archive_dir.cpp
  file/archive_path.cpp
  file/lz_decode.cpp
  file/mva_format.cpp
)
