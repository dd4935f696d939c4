# The ad service settings the player reads at start-up, beside the player.
# Made by tools/cfgencode; regenerate with (password on standard input):
#   cfgencode http://127.0.0.1:8080/adservice tunavo - tunavo > assets/flashcfg.ini
configure_file(${CMAKE_CURRENT_LIST_DIR}/flashcfg.ini ${CMAKE_BINARY_DIR}/bin/flashcfg.ini COPYONLY)
