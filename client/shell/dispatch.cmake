# Dispatch of the server's side data (tagged items, key/value events, configuration commands, the
# status report). Engine code: depends on client_config, the parser's sink and core; never wx.
brindlemark_add_library(client_dispatch
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dispatch_experience.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dispatch_widget_logging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tagged_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kv_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/status_report.cpp
  PUBLIC_LIBS client_connection_parser client_config krel_core
)
