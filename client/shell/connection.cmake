# The game connection joins the main window through connection_wiring.cpp.
# It brings the connection manager and the build's development keys into the window library.
if(BRINDLEMARK_GUI)
  list(APPEND BRINDLEMARK_SHELL_GUI_LIBS client_connection krel_dev_keys)
endif()
