# Writes a file's bytes as a C array: cmake -DINPUT=F -DOUTPUT=H -DNAME=N -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "static const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n")
