// Keeps the library non-empty before its modules exist.
namespace ambervane_selftest_anchor { int anchor = 0; }
