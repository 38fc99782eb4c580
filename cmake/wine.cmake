# Cross-built Windows tests and benchmarks run under Wine, in a prefix of the build's own.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(CARPET_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "CARPET_WINEPREFIX=${CARPET_WINEPREFIX}" CARPET_WINE_UNMANAGED=1
      "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
endif()
