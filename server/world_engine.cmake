# server_world: the transport-free game engine of the demo server. Included from server/ and,
# in fuzz builds (where server/ is not added), from fuzz/server/.
if(NOT TARGET server_world)
  brindlemark_add_library(server_world
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/accounts.cpp
      ${CMAKE_CURRENT_LIST_DIR}/game_engine.cpp
      ${CMAKE_CURRENT_LIST_DIR}/line_input.cpp
      ${CMAKE_CURRENT_LIST_DIR}/map_text.cpp
      ${CMAKE_CURRENT_LIST_DIR}/password_worker.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_chronicle.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_combat.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_commands.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_login.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_map.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_output.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_panels.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_group.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_spells.cpp
      ${CMAKE_CURRENT_LIST_DIR}/world_parser.cpp
    PUBLIC_LIBS krel_core OpenSSL::Crypto Threads::Threads
  )
endif()
