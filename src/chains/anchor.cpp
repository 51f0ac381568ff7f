namespace ambervane_core_anchor { int anchor = 0; }
