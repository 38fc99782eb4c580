# The pictures that the Windows program's exports and prints are compared with, drawn by
# the Linux build's carpet-render: STEP=draw writes FOLDER/carpet-<pattern>-<size>-<depth>.<type>
# for each "size depth type" of CASES with RENDER, and
# FOLDER/carpet-<pattern>-<size>-<depth>-<outline>-<fill>.<type> for a case that adds
# "rrggbb,rrggbb" colours; STEP=rasterise turns the PostScript page
# PAGE that the printing test printed into PAGE's name with .pbm, through Ghostscript at
# 600 dpi; STEP=poppler draws the PDF that the export test exported, PDF, into PDF's name
# with .pbm through poppler at the export's 300 dpi without smoothing, and writes what
# pdfinfo reads of it into its name with .info.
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
    set(colours_args "")
    set(colours_name "")
    list(LENGTH case fields)
    if(fields GREATER 3)
      list(GET case 3 colours)
      string(REPLACE "," ";" colour_pair "${colours}")
      list(GET colour_pair 0 outline)
      list(GET colour_pair 1 fill)
      set(colours_args --colours "#${outline},#${fill}")
      set(colours_name "-${outline}-${fill}")
    endif()
    set(out "${FOLDER}/carpet-${PATTERN}-${size}-${depth}${colours_name}.${type}")
    execute_process(COMMAND "${RENDER}" --quiet --pattern ${PATTERN} --size ${size}
                            --depth ${depth} ${colours_args} -o "${out}" RESULT_VARIABLE failed)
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
elseif(STEP STREQUAL "poppler")
  find_program(PDFTOPPM pdftoppm REQUIRED)
  find_program(PDFINFO pdfinfo REQUIRED)
  string(REGEX REPLACE "\\.pdf$" "" base "${PDF}")
  file(REMOVE "${base}.pbm" "${base}.info")
  if(NOT EXISTS "${PDF}")
    message(FATAL_ERROR "nothing was exported to ${PDF}")
  endif()
  execute_process(COMMAND "${PDFTOPPM}" -singlefile -mono -r 300 -aa no -aaVector no
                          "${PDF}" "${base}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "poppler could not draw ${PDF}")
  endif()
  execute_process(COMMAND "${PDFINFO}" -enc UTF-8 "${PDF}" OUTPUT_FILE "${base}.info"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "pdfinfo could not read ${PDF}")
  endif()
else()
  message(FATAL_ERROR "STEP is draw, rasterise or poppler")
endif()
