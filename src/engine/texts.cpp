/*
 * Formats addresses and change events for display and comparison: normalize_address gives the form
 * that look-alike checks compare, and event_line builds on short_addr for the display line.
 */
#include "engine/texts.h"

#include "base/ascii.h"
#include "chains/chain.h"
#include "chains/texts.h"
#include "store/records.h"

namespace engine {

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string normalize_address(std::string_view a) {
    if (a.size() >= 2 && a[0] == '0' && (a[1] == 'x' || a[1] == 'X')) {
        return base::ascii_lower(a.substr(2));
    }
    // Texts without a "0x"/"0X" prefix come back unchanged, letter case included.
    return std::string(a);
}

std::string short_addr(std::string_view a) {
    if (a.size() <= 16) return std::string(a);
    // Addresses are ASCII; for anything else keep whole characters on both sides of the cut.
    std::size_t head = 8;
    while (head > 0 && is_continuation(a[head])) --head;
    // The head steps back and the tail forward off UTF-8 continuation bytes, so neither cut splits
    // a character; an ASCII 42-character address shows its first 8 and last 6 characters around
    // the ellipsis.
    std::size_t tail = a.size() - 6;
    while (tail < a.size() && is_continuation(a[tail])) ++tail;
    return std::string(a.substr(0, head)) + "…" + std::string(a.substr(tail));
}

std::string event_line(const store::ChangeEvent& e) {
    std::string line;
    if (e.kind == "whale") line += "👁 ";
    line += e.label.empty() ? short_addr(e.addr) : e.label;
    line += "\u3000";
    line += chains::chain_name(chains::chain_from_key(e.chain));
    line += " " + e.sym + " ";
    if (e.delta > 0) line += "+";
    line += chains::format_amount(e.delta, e.dec);
    if (e.twd) line += "（" + chains::format_twd(*e.twd) + "）";
    return line;
}

}  // namespace engine
