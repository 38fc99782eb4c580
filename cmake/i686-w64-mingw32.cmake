# 32-bit Windows with mingw-w64's posix-thread compilers (std::mutex, which GoogleTest needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CARPET_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${CARPET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CARPET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CARPET_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CARPET_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only system DLLs at run time: the C++ and thread runtimes are linked in.
# No time stamp in the image, so that two builds of a commit are the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

