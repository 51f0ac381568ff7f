/*
 * Reads and writes the change events in "events.json". read_change_event turns one JSON element
 * into a ChangeEvent, or none when a required member is missing or malformed; load_events hands it
 * to read_json_list for the file's elements. save_events writes each event back as an object with
 * the same member names, with delta written as text.
 */
#include "store/events.h"

#include <limits>

#include "base/json_member.h"
#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;
namespace L = lenient;

std::optional<ChangeEvent> read_change_event(const json& element) {
    if (!element.is_object()) return std::nullopt;
    auto time = L::string_of(base::member(element, "time"));
    auto addr = L::string_of(base::member(element, "addr"));
    auto chain = L::string_of(base::member(element, "chain"));
    auto sym = L::string_of(base::member(element, "sym"));
    auto dec = L::uint64_of(base::member(element, "dec"));
    auto delta_text = L::string_of(base::member(element, "delta"));
    // Each of time, addr, chain, sym, dec and delta must be present with the right kind; missing
    // any one drops the whole element, not just that field.
    if (!time || !addr || !chain || !sym || !dec || !delta_text) return std::nullopt;
    // dec is stored in 32 bits, so a larger value such as 4294967296 drops the element instead of
    // being truncated.
    if (*dec > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    // delta is kept as text in the file and parsed here; text that does not parse drops the
    // element, and save_events writes it back with i128_to_string.
    auto delta = L::parse_signed_amount(*delta_text);
    if (!delta) return std::nullopt;

    ChangeEvent ev;
    ev.time = std::move(*time);
    ev.addr = std::move(*addr);
    ev.chain = std::move(*chain);
    ev.sym = std::move(*sym);
    ev.dec = static_cast<std::uint32_t>(*dec);
    ev.delta = *delta;
    // The optional text members default to empty strings and dust to false; twd stays empty when
    // absent or not a number.
    ev.label = L::string_of(base::member(element, "label")).value_or("");
    ev.kind = L::string_of(base::member(element, "kind")).value_or("");
    ev.note = L::string_of(base::member(element, "note")).value_or("");
    ev.txid = L::string_of(base::member(element, "txid")).value_or("");
    ev.twd = L::number_of(base::member(element, "twd"));
    ev.dust = L::bool_of(base::member(element, "dust")).value_or(false);
    return ev;
}

std::vector<ChangeEvent> load_events() { return read_json_list("events.json", read_change_event); }

WriteResult save_events(const std::vector<ChangeEvent>& events) {
    json arr = json::array();
    for (const auto& ev : events) {
        // A missing twd is written as JSON null, so reading the file back leaves it empty again.
        arr.push_back({
            {"addr", ev.addr},
            {"chain", ev.chain},
            {"dec", ev.dec},
            {"delta", base::i128_to_string(ev.delta)},
            {"dust", ev.dust},
            {"kind", ev.kind},
            {"label", ev.label},
            {"note", ev.note},
            {"sym", ev.sym},
            {"time", ev.time},
            {"twd", ev.twd ? L::finite_or_null(*ev.twd) : json(nullptr)},
            {"txid", ev.txid},
        });
    }
    return write_json("events.json", arr);
}

}  // namespace store
