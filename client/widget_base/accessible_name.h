// Names for assistive technology. This wxWidgets build leaves its own accessibility layer out, so
// the names go straight to the GTK widgets' ATK objects, which the AT-SPI bridge exposes to a
// screen reader. A control with a visible label of its own (a button, a check box) is named by
// GTK already; a text field, a list or a picture button needs a name given here.
#pragma once

class wxWindow;

// Names the widget a screen reader lands on: for a multi-line text control the text view inside
// its scrolled window, otherwise the window's own widget. A null or empty name does nothing.
void set_accessible_name(wxWindow& window, const char* name);
// The longer help a screen reader adds after the name (the keys that leave a field, say).
void set_accessible_description(wxWindow& window, const char* description);

// Every text field, choice, list, spin control and slider among window's descendants is named
// after the static text in front of it (the nearest earlier sibling that is a label, its "&", line
// breaks and trailing ":" left out), after prefix when one is given: in a dialog with the same
// field in several groups ("Pattern:"), the prefix tells them apart ("Alias pattern"). Call it
// once the controls are made, before naming any of them by hand.
void name_controls_from_labels(wxWindow& window, const char* prefix = nullptr);
