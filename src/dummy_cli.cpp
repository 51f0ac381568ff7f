namespace ambervane_cli_anchor { int anchor = 0; }
