// Names for assistive technology. This wxWidgets build leaves its own accessibility layer out, so
// the names go straight to the GTK widgets' ATK objects, which the AT-SPI bridge exposes to a
// screen reader. A control with a visible label of its own (a button, a check box) is named by
// GTK already; a text field, a list or a picture button needs a name given here.
#pragma once

class wxWindow;

// Names the widget a screen reader lands on: for a multi-line text control the text view inside
// its scrolled window, otherwise the window's own widget. A null or empty name does nothing.
void set_accessible_name(wxWindow& window, const char* name);

// The name a screen reader reads for the window, empty when it has none (tests).
const char* accessible_name(wxWindow& window);

// Every text field, choice, list, spin control and slider among window's descendants that has
// no name yet is named after the static text in front of it (the nearest earlier sibling that
// is a label, its "&" and trailing ":" left out). Call it once a dialog's controls are made.
void name_controls_from_labels(wxWindow& window);
