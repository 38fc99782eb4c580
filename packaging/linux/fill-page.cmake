# A translated manual page with the addresses a distributor sets filled in, as the English
# pages get them at configure time:
# cmake -DIN=... -DOUT=... -DLANGUAGE=... -DPAGE=... -DCARPET_BUGS_URL=... -P fill-page.cmake
# po4a leaves out a page that its catalogue does not translate whole.
if(NOT EXISTS ${IN})
  message(FATAL_ERROR "po/man/${LANGUAGE}.po does not translate all of ${PAGE}: bring it up to "
                      "date (the target update-man-po) and translate what is new")
endif()
configure_file(${IN} ${OUT} @ONLY)
