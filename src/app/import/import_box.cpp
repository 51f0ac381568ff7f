#include "app/import/import_box.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <variant>

#include "app/state/record_saves.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/texts.h"
#include "store/addresses.h"
#include "store/list_text.h"

namespace app {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::string_view REASON_SEPARATOR = "\u3000\u2192 ";  // "　→ "
constexpr std::size_t SHOWN_TEXT_CHARS = 80;
// A refused line longer than these two and one more is quoted by its first and last characters:
// the end holds the longest address whole.
constexpr std::size_t QUOTED_LINE_HEAD = 24, QUOTED_LINE_TAIL = 64;

bool listed(const std::vector<store::AddressEntry>& entries, std::string_view addr) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const store::AddressEntry& e) { return base::equal_ascii_ci(e.addr, addr); });
}

// Addresses compared without regard to ASCII letter case, held as views of texts that outlive
// the set: tens of thousands of them are looked up without a lowered copy of each.
struct CaselessAddress {
    std::size_t operator()(std::string_view s) const {
        std::size_t h = 14695981039346656037ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(base::ascii_lower(c))) * 1099511628211ull;
        return h;
    }
    bool operator()(std::string_view a, std::string_view b) const { return base::equal_ascii_ci(a, b); }
};
using CaselessAddresses = std::unordered_set<std::string_view, CaselessAddress, CaselessAddress>;

// A rejected line as the parser read it: the separator and reason it appended are cut off.
std::string without_reason(const std::string& rejected) {
    std::size_t cut = rejected.rfind(REASON_SEPARATOR);
    return cut == std::string::npos ? rejected : rejected.substr(0, cut);
}

// A rejected line as its notice quotes it: a long one by its start and its end (where an
// address usually stands), so that its reason and the buttons below stay in view.
std::string quoted_refusal(const std::string& rejected) {
    const std::size_t cut = rejected.rfind(REASON_SEPARATOR);
    const std::string_view line = std::string_view(rejected).substr(0, cut);
    if (cut == std::string::npos || base::utf8_length(line) <= QUOTED_LINE_HEAD + QUOTED_LINE_TAIL + 1) return rejected;
    std::size_t tail = line.size();
    for (std::size_t n = 0; n < QUOTED_LINE_TAIL; ++n) {
        --tail;
        while (tail > 0 && (static_cast<unsigned char>(line[tail]) & 0xC0) == 0x80) --tail;
    }
    return base::utf8_head(line, QUOTED_LINE_HEAD) + "…" + std::string(line.substr(tail)) + rejected.substr(cut);
}

}  // namespace

void append_import_text(App& app, std::string_view text) {
    if (!app.import_box.import_text.empty() && app.import_box.import_text.back() != '\n') app.import_box.import_text += '\n';
    while (text.starts_with(BOM)) text.remove_prefix(BOM.size());
    app.import_box.import_text.append(text);
}

void paste_import_text(App& app, const std::optional<std::string>& clipboard) {
    if (!clipboard || base::trim_unicode(*clipboard).empty()) {
        app.import_box.import_notices = {make_notice(zq_theme::WARNING, "剪貼簿是空的。先到錢包 App 的收款頁按「複製地址」")};
        return;
    }
    // The same bound as a file's: the parse of "加入清單" and the records grow with the text.
    if (clipboard->size() > MAX_IMPORT_TEXT_BYTES) return refuse_big_paste(app);
    app.import_box.import_notices.clear();
    append_import_text(app, base::utf8_lossy(*clipboard));
}

void refuse_big_paste(App& app) { app.import_box.import_notices = {make_notice(zq_theme::ERROR, "剪貼簿的文字太大")}; }

void import_from_qr(App& app, const qr::PictureResult& picture, std::string_view source) {
    if (const auto* error = std::get_if<std::string>(&picture)) {
        app.import_box.import_open = true;
        app.import_box.import_notices = {make_notice(zq_theme::ERROR, *error)};
        return;
    }
    import_scan(app, qr::scan_image(std::get<qr::GrayImage>(picture)), source);
}

void import_scan(App& app, const qr::QrScan& scan, std::string_view source) {
    app.import_box.import_open = true;
    app.import_box.import_notices.clear();
    std::size_t written = 0;
    std::optional<std::string> last_header;
    // The box's addresses as "加入清單" will read them: an address that only stands inside
    // another line's label is not in the box yet.
    std::unordered_set<std::string> in_box;
    for (const store::AddressEntry& b : store::parse_address_list(app.import_box.import_text).entries)
        in_box.insert(base::ascii_lower(b.addr));
    for (const store::AddressEntry& e : scan.entries) {
        if (listed(app.records.addresses, e.addr)) {
            app.import_box.import_notices.push_back(
                make_notice(zq_theme::WEAK_TEXT, engine::short_addr(e.addr) + "\u3000→ 已經在清單裡"));
            continue;
        }
        if (!in_box.insert(base::ascii_lower(e.addr)).second) continue;
        if (!e.group.empty() && e.group != last_header) {
            const bool watch = std::any_of(scan.headers.begin(), scan.headers.end(),
                                           [&](const store::GroupHeader& h) { return h.name == e.group && h.watch; });
            append_import_text(app, store::group_header_line({e.group, watch}) + "\n");
            last_header = e.group;
        }
        // Written as the list file writes an entry, so "加入清單" reads back this address with
        // this label, whatever the label holds.
        store::AddressEntry line = e;
        if (line.label.empty()) line.label = "QR";
        append_import_text(app, store::list_entry_line(line) + "\n");
        ++written;
    }
    if (written > 0) {
        const bool any_label = std::any_of(scan.entries.begin(), scan.entries.end(),
                                           [](const store::AddressEntry& e) { return !e.label.empty(); });
        std::string text = std::string(source) + "讀到 " + std::to_string(written) + " 個地址，已放進匯入框" +
                           (any_label ? "" : "（前面的「QR」可以改成你的備註）") + "，核對頭尾後按「加入清單」";
        app.import_box.import_notices.insert(app.import_box.import_notices.begin(), make_notice(zq_theme::SUCCESS, std::move(text)));
    } else if (scan.entries.empty() && scan.texts.empty()) {
        // A code that held other text was found: saying none was found would contradict the notice below.
        app.import_box.import_notices = {make_notice(zq_theme::WARNING, std::string(source) +
                                                                "找不到 QR 碼。把整個 QR 拍進去、別太小，或換一張清楚的圖")};
    }
    for (const std::string& text : scan.texts)
        app.import_box.import_notices.push_back(
            make_notice(zq_theme::WARNING, "讀到一個 QR，但內容不是支援的地址：" + base::utf8_head(text, SHOWN_TEXT_CHARS)));
}

void import_from_text(App& app) {
    store::ParsedList parsed = store::parse_address_list(app.import_box.import_text);
    // A run just started may still be copying the address list, and a save just made taking it.
    list_to_change(app);
    const std::size_t addresses_before = app.records.addresses.size(), groups_before = app.records.groups.size();
    bool groups_added = false;
    // Sets, not searches of the lists: a pasted list may hold tens of thousands of lines.
    std::unordered_set<std::string> group_names;
    for (const store::Group& g : app.records.groups) group_names.insert(g.name);
    for (const store::GroupHeader& h : store::list_group_headers(app.import_box.import_text)) {
        if (!group_names.insert(h.name).second) continue;
        app.records.groups.push_back(store::Group{h.name, store::DEFAULT_GROUP_BIG, h.watch});
        groups_added = true;
    }
    const std::string target =
        base::trim_unicode(app.import_box.import_group).empty() ? store::default_group_name() : app.import_box.import_group;

    std::size_t added = 0, duplicates = 0;
    // Room for every entry first: the set views the list's own texts, which must not move.
    app.records.addresses.reserve(app.records.addresses.size() + parsed.entries.size());
    CaselessAddresses listed;
    listed.reserve(app.records.addresses.size() + parsed.entries.size());
    for (const store::AddressEntry& e : app.records.addresses) listed.insert(e.addr);
    // The lines the box keeps, each where it stood: under its group's header, as the user may
    // correct it and add it again.
    std::vector<store::PlacedLine> kept;
    for (std::size_t k = 0; k < parsed.rejected.size(); ++k)
        kept.push_back({std::move(parsed.rejected_places[k]), without_reason(parsed.rejected[k])});
    for (std::size_t k = 0; k < parsed.entries.size(); ++k) {
        store::AddressEntry& e = parsed.entries[k];
        if (listed.contains(e.addr)) {
            ++duplicates;
            continue;
        }
        if (auto why = store::label_refusal(e.label)) {
            kept.push_back({std::move(parsed.entry_places[k]), store::list_entry_line(e)});
            parsed.rejected.push_back(kept.back().text + std::string(REASON_SEPARATOR) + *why);
            continue;
        }
        if (e.group.empty()) e.group = target;
        app.records.addresses.push_back(std::move(e));
        listed.insert(app.records.addresses.back().addr);
        ++added;
    }
    if (store::add_missing_groups(app.records.groups, app.records.addresses)) groups_added = true;
    // Only ever appended to: a list that would grow past what its files can hold goes back as
    // it was, and the box keeps the text.
    if (auto refusal = store::list_growth_refusal(addresses_before, app.records.addresses.size(), groups_before,
                                                  app.records.groups.size())) {
        app.records.addresses.resize(addresses_before);
        app.records.groups.resize(groups_before);
        app.import_box.import_notices = {make_notice(zq_theme::ERROR, std::move(*refusal))};
        return;
    }
    if (groups_added || added > 0) app.figures.changed(figure_inputs::LIST);
    const bool spanning = groups_added && added > 0;
    if (spanning) {
        store::UnfinishedChange change{store::UnfinishedChange::Kind::ImportGroups, {}, app.records.addresses[addresses_before].addr};
        for (std::size_t g = groups_before; g < app.records.groups.size(); ++g) change.groups.push_back(app.records.groups[g].name);
        save_spanning_change(app, std::move(change));
    } else if (groups_added) {
        save_imported_groups(app);
    }

    app.import_box.import_notices.clear();
    if (added > 0) app.import_box.import_notices.push_back(make_notice(zq_theme::SUCCESS, "已加入 " + std::to_string(added) + " 個地址"));
    if (duplicates > 0)
        app.import_box.import_notices.push_back(
            make_notice(zq_theme::WEAK_TEXT, std::to_string(duplicates) + " 個已經在清單裡，略過"));
    for (const std::string& line : parsed.rejected)
        app.import_box.import_notices.push_back(make_notice(zq_theme::ERROR, quoted_refusal(line)));
    if (parsed.rejected.empty() && added == 0 && duplicates == 0)
        app.import_box.import_notices.push_back(make_notice(zq_theme::WARNING, "沒有內容"));

    if (added == 0 && duplicates == 0) return;
    if (added > 0 && !spanning) save_imported_addresses(app);
    app.import_box.import_text = store::lines_in_their_groups(std::move(kept));
}

}  // namespace app
