/*
 * Builds the entry first, so its model exists when the editor logic binds to it.
 */
#include "client/input/command_line_editor.h"

tavik_command_line_editor::tavik_command_line_editor(wxWindow* parent, wxWindowID id,
                                                     editor_targets& targets)
    : krel_command_line_input(parent, id), logic_(model(), targets) {}
