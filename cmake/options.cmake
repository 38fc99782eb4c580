# Compile options of the project's own targets; the presets make warnings errors.
add_library(carpet_options INTERFACE)
target_compile_options(carpet_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  # Doubles in SSE2 registers are rounded to double on every store, as the carpet's
  # arithmetic demands; long double stays on the x87 with its 64-bit significand.
  target_compile_options(carpet_options INTERFACE -msse2 -mfpmath=sse)
endif()
