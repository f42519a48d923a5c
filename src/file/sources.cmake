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
