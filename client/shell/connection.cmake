# The game connection joins the main window through connection_wiring.cpp, which installs its
# hooks when the program starts; the linker is told to keep that file although nothing calls it.
if(BRINDLEMARK_GUI)
  list(APPEND BRINDLEMARK_SHELL_GUI_LIBS client_connection krel_dev_keys
       "-Wl,--undefined=brindlemark_connection_wiring_anchor")
endif()
