# The local banner ships in the program folder beside the player. It is made
# by tools/mkbanner; regenerate with: mkbanner assets/locflash.swf
configure_file(${CMAKE_CURRENT_LIST_DIR}/locflash.swf ${CMAKE_BINARY_DIR}/bin/locflash.swf COPYONLY)
