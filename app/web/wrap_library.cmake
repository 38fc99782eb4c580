# A library's script as the body of a function, deflateLibrary, which defines nothing
# where the page runs and whose text a worker runs to define the library there. The
# library's licence comment stays outside, where the minifier keeps it.
#   cmake -DLIBRARY=FILE -DOUT=FILE -P wrap_library.cmake
file(READ "${LIBRARY}" text)
string(REGEX MATCH "^/\\*![^*]*\\*/" licence "${text}")
file(WRITE "${OUT}" "${licence}\n// What a worker runs to have the library: the text of this function's body.\nfunction deflateLibrary() {\n${text}\n}\n")
