# cmake -DIN=file -DOUT=file.inc -P EmbedFile.cmake: writes the bytes of IN as a C initialiser
# list ("0x89,0x50,...") for an array that #includes OUT.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(name ${IN} NAME)
file(WRITE ${OUT}.tmp "// The bytes of ${name}, written at build time.\n${bytes}\n")
file(RENAME ${OUT}.tmp ${OUT})
