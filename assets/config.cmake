# The ad service settings the player reads at start-up, beside the player:
# the local demo service (tools/adservice), with no password. cfgencode writes
# them, so the file holds the items the player reads, in their order.
set(shipped_config ${CMAKE_BINARY_DIR}/bin/flashcfg.ini)
add_custom_command(OUTPUT ${shipped_config}
  COMMAND cfgencode http://127.0.0.1:8080/adservice tunavo "" tunavo > ${shipped_config}
  DEPENDS cfgencode
  COMMENT "Writing flashcfg.ini"
  VERBATIM)
add_custom_target(shipped_config ALL DEPENDS ${shipped_config})
