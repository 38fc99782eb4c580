# Every option and one-place setting of the build. A distributor sets the maintainer and
# the addresses; the presets set the options.

# The developers' build (the native, win32 and sanitize presets): tests and benchmarks,
# with the checks that need clang-format, shellcheck and the desktop validators. A plain
# build makes the programs alone and needs none of them.
option(CARPET_DEVELOPER_MODE "Build the tests and benchmarks unless told otherwise" OFF)
option(CARPET_BUILD_TESTS "Build the tests (and check the sources' formatting and scripts)"
       ${CARPET_DEVELOPER_MODE})
option(CARPET_BUILD_BENCH "Build the benchmarks" ${CARPET_DEVELOPER_MODE})
option(CARPET_BUILD_RENDERER "Build carpet-render and the icon maker (Linux)" ON)
# Start-up is most of a renderer's run: one static program needs no loader at all. The
# Debian package links libpng, zlib and the C and C++ runtimes as shared libraries, as
# Debian wants (no embedded copies; security fixes come with the system).
option(CARPET_RENDER_STATIC "Link carpet-render wholly statically (Linux)" ON)

# The application's id names the theme icon, the desktop entry and the metainfo.
set(CARPET_APP_ID "io.github.carpetauthors.Carpet" CACHE STRING "The application's reverse-DNS id")
set(CARPET_MAINTAINER "The Carpet authors <carpet@carpetauthors.github.io>"
    CACHE STRING "Who answers for the packages: a name and a mail address")
set(CARPET_HOMEPAGE_URL "https://carpetauthors.github.io/carpet" CACHE STRING "The project's home page")
# The copyright line, as the About boxes, --version, the Windows file properties, the
# installer and the .deb's copyright file give it; LICENSE must hold it too.
set(CARPET_COPYRIGHT "Copyright (C) 2026 the Carpet authors")
file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE carpet_licence)
string(FIND "${carpet_licence}" "${CARPET_COPYRIGHT}" carpet_licence_line)
if(carpet_licence_line EQUAL -1)
  message(FATAL_ERROR "LICENSE does not hold \"${CARPET_COPYRIGHT}\"")
endif()
set(CARPET_BUGS_URL "https://github.com/carpetauthors/carpet/issues"
    CACHE STRING "Where users report bugs")
