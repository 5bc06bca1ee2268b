// The popup manager as a part of the main window.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

class krel_popup_manager;

std::unique_ptr<main_window_part> make_popups_part();
// The manager behind a part made by make_popups_part (the "&Popups" menu reads and toggles it).
krel_popup_manager* popup_manager_of(main_window_part& part);
