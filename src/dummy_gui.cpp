namespace ambervane_gui_anchor { int anchor = 0; }
