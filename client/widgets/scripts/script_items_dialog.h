// "Aliases and Triggers...": the aliases, triggers and timers of the character configuration in
// three lists, for players who do not write scripts. The lists are edited in a
// script_items_editor; the dialog only moves text between it and its fields.
#pragma once

#include <optional>

#include "client/config/script_items.h"

class wxWindow;

// Shows the dialog over parent until OK or Cancel: the edited items on OK, nothing on Cancel.
std::optional<script_items> edit_script_items(wxWindow* parent, const script_items& items);
