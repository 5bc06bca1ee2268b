# The command entry and the client's own "//" commands, over narrow interfaces to the output
# window, the connection and the shell. Depends on krel_core only; never on wxWidgets.
brindlemark_add_library(client_commands
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/no_connection_manager.cpp
  PUBLIC_LIBS krel_core
)
