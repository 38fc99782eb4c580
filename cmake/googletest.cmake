# GoogleTest: the installed package for native builds, Debian's sources for cross builds.
if(CMAKE_CROSSCOMPILING)
  set(CARPET_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # Its own build defines the GTest::gtest and GTest::gtest_main aliases.
  add_subdirectory("${CARPET_GOOGLETEST_SOURCE}" googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
