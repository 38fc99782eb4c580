# The compile and link flags of the project's own targets; the presets make warnings errors.
add_library(carpet_options INTERFACE)
target_compile_options(carpet_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" AND NOT EMSCRIPTEN)
  # Doubles in SSE2 registers are rounded to double on every store, as the carpet's
  # arithmetic demands; long double stays on the x87 with its 64-bit significand.
  target_compile_options(carpet_options INTERFACE -msse2 -mfpmath=sse)
endif()

# Reproducible builds: no build folder's or source folder's path in what is built.
target_compile_options(carpet_options INTERFACE
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

if(NOT WIN32 AND NOT EMSCRIPTEN)
  # The hardening Debian builds its packages with.
  target_compile_options(carpet_options INTERFACE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
  target_link_options(carpet_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
