list(APPEND MORVA_PURE_SOURCES
  file/file_access.cpp
  file/full_path.cpp
  file/memory_stream.cpp
  file/stream.cpp
)
list(APPEND MORVA_WIN_SOURCES
  file/file_access_install.cpp
  file/file_thread.cpp
  file/plain_file.cpp
  file/plain_find.cpp
  file/temp_file.cpp
)
list(APPEND MORVA_PURE_SOURCES
  file/archive_dir.cpp
  file/archive_path.cpp
  file/lz_decode.cpp
  file/mva_format.cpp
)
list(APPEND MORVA_WIN_SOURCES
  file/archive_cache.cpp
  file/archive_find.cpp
  file/archive_member.cpp
  file/archive_open.cpp
  file/virtual_file.cpp
)
