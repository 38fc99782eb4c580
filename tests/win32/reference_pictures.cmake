# The pictures that the Windows program's exports and prints are compared with, drawn by
# the Linux build's carpet-render: STEP=draw writes FOLDER/carpet-<pattern>-<size>-<depth>.<type>
# for each "size depth type" of CASES with RENDER; STEP=rasterise turns the PostScript page
# PAGE that the printing test printed into PAGE's name with .pbm, through Ghostscript at
# 600 dpi.
cmake_minimum_required(VERSION 3.25)
if(STEP STREQUAL "draw")
  if(NOT EXISTS "${RENDER}")
    message(FATAL_ERROR "no carpet-render at ${RENDER}: build the native preset first "
                        "(scripts/test.sh does), or set CARPET_REFERENCE_RENDER")
  endif()
  file(MAKE_DIRECTORY "${FOLDER}")
  foreach(case IN LISTS CASES)
    separate_arguments(case)
    list(GET case 0 size)
    list(GET case 1 depth)
    list(GET case 2 type)
    set(out "${FOLDER}/carpet-${PATTERN}-${size}-${depth}.${type}")
    execute_process(COMMAND "${RENDER}" --quiet --pattern ${PATTERN} --size ${size}
                            --depth ${depth} -o "${out}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "carpet-render could not draw ${out}")
    endif()
  endforeach()
elseif(STEP STREQUAL "rasterise")
  find_program(GHOSTSCRIPT gs REQUIRED)
  if(NOT EXISTS "${PAGE}")
    message(FATAL_ERROR "nothing was printed to ${PAGE}")
  endif()
  string(REGEX REPLACE "\\.ps$" ".pbm" raster "${PAGE}")
  execute_process(COMMAND "${GHOSTSCRIPT}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r600
                          "-sOutputFile=${raster}" "${PAGE}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Ghostscript could not rasterise ${PAGE}")
  endif()
else()
  message(FATAL_ERROR "STEP is draw or rasterise")
endif()
