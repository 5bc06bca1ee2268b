// How changes to the character configuration reach the main window: layout and status report
// requests become the main timer's deferred work; widget effects are applied by the widgets.
#pragma once

#include "client/config/character_config_observer.h"

character_config_observer& main_window_config_observer();
