#include "store/list_text.h"

#include <algorithm>
#include <thread>
#include <unordered_set>

#include "base/utf8.h"
#include "chains/address.h"

namespace store {

namespace {

const std::string LIST_TITLE = "# 青嵐-數位資產地址巡檢器　地址清單（備註<Tab>地址）";
constexpr std::size_t QR_PAGE_LIMIT = 700;
constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string_view skip_boms(std::string_view s) {
    while (s.substr(0, BOM.size()) == BOM) s.remove_prefix(BOM.size());
    return s;
}

// Lines split at LF; a CR right before the LF goes with it; no line after a final LF.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string_view> tokens_of(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0, i = 0;
    while (i < line.size()) {
        const std::size_t at = i;
        char32_t c = base::utf8_next(line, i);
        if (base::is_unicode_space(c) || c == U',' || c == U';' || c == U'，') {
            if (at > start) tokens.push_back(line.substr(start, at - start));
            start = i;
        }
    }
    if (line.size() > start) tokens.push_back(line.substr(start));
    return tokens;
}

std::string joined(const std::vector<std::string_view>& words) {
    std::string out;
    for (auto w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

std::string header_line(const GroupBucket& bucket, const std::vector<Group>& groups) {
    bool watch = false;
    for (const auto& g : groups)
        if (g.name == bucket.name) {
            watch = g.watch;
            break;
        }
    return group_header_line({bucket.name, watch});
}

// What the list parser makes of one line; nothing at all for a skipped line.
struct LineReading {
    std::optional<GroupHeader> header;    // a group header line
    std::optional<AddressEntry> entry;    // an address line (label and address only)
    std::optional<std::string> rejected;  // a line that cannot be read, with its reason
};

LineReading read_line(std::string_view raw) {
    LineReading out;
    std::string_view line = skip_boms(base::trim_unicode(raw));
    if ((out.header = parse_group_header(line))) return out;
    if (line.empty() || line.front() == '#') return out;
    auto tokens = tokens_of(line);
    if (tokens.empty()) {
        out.rejected = std::string(line) + "\u3000→ 看不懂";
        return out;
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < tokens.size() && !found; ++i)
        if (chains::classify_address(tokens[i]).ok()) found = i;
    if (!found) {
        std::size_t longest = 0;
        for (std::size_t i = 1; i < tokens.size(); ++i)
            if (tokens[i].size() >= tokens[longest].size()) longest = i;
        auto verdict = chains::classify_address(tokens[longest]);
        out.rejected = std::string(line) + "\u3000→ " + verdict.error.value_or("看不懂");
        return out;
    }
    AddressEntry& entry = out.entry.emplace();
    entry.addr = std::string(tokens[*found]);
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(*found));
    entry.label = joined(tokens);
    return out;
}

// Whether the parser reads the line back as this entry: the same address, and the label as its
// words joined by single spaces (the most any line can carry of it).
bool reads_back_as(std::string_view line, const AddressEntry& e) {
    auto reading = read_line(line);
    return reading.entry && reading.entry->addr == e.addr && reading.entry->label == joined(tokens_of(e.label));
}

// Walk state of group_bucket_next: the group names in bucket order and the next one to look at.
struct GroupBucketWalk {
    std::vector<std::string> names;
    std::size_t next = 0;
};

// Names of the groups (list order), then the names only entries carry (entry order).
GroupBucketWalk group_bucket_walk(const std::vector<AddressEntry>& entries, const std::vector<Group>& groups) {
    GroupBucketWalk walk;
    auto add = [&walk](const std::string& name) {
        for (const auto& n : walk.names)
            if (n == name) return;
        walk.names.push_back(name);
    };
    for (const auto& g : groups) add(g.name);
    for (const auto& e : entries) add(e.group);
    return walk;
}

// The next bucket with at least one entry, or none at the end.
std::optional<GroupBucket> group_bucket_next(GroupBucketWalk& walk, const std::vector<AddressEntry>& entries) {
    while (walk.next < walk.names.size()) {
        const std::string& name = walk.names[walk.next++];
        GroupBucket bucket;
        for (const auto& e : entries)
            if (e.group == name) bucket.entries.push_back(&e);
        if (!bucket.entries.empty()) {
            bucket.name = bucket.entries.front()->group;
            return bucket;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<GroupBucket> group_buckets(const std::vector<AddressEntry>& entries, const std::vector<Group>& groups) {
    std::vector<GroupBucket> buckets;
    auto walk = group_bucket_walk(entries, groups);
    while (auto bucket = group_bucket_next(walk, entries)) buckets.push_back(std::move(*bucket));
    return buckets;
}

std::string address_list_text(const std::vector<AddressEntry>& entries, const std::vector<Group>& groups) {
    std::string text = LIST_TITLE + "\r\n";
    for (const auto& bucket : group_buckets(entries, groups)) {
        text += header_line(bucket, groups) + "\r\n";
        for (const auto* e : bucket.entries) text += list_entry_line(*e) + "\r\n";
    }
    return text;
}

std::vector<std::string> address_list_qr_pages(const std::vector<AddressEntry>& entries,
                                               const std::vector<Group>& groups) {
    std::vector<std::vector<std::string>> pages(1);
    std::size_t used = 0;
    for (const auto& bucket : group_buckets(entries, groups)) {
        const std::string header = header_line(bucket, groups);
        bool pending = true;
        for (const auto* e : bucket.entries) {
            std::string line = list_entry_line(*e);
            std::size_t need = used + (pending ? header.size() + 1 : 0) + line.size();
            if (need >= QR_PAGE_LIMIT && !pages.back().empty()) {
                pages.emplace_back();
                used = 0;
                pages.back().push_back(header);
                used += header.size() + 1;
            } else if (pending) {
                pages.back().push_back(header);
                used += header.size() + 1;
            }
            used += line.size() + 1;
            pages.back().push_back(std::move(line));
            pending = false;
        }
    }
    std::vector<std::string> texts;
    const std::size_t n = pages.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::string text = "# 青嵐地址清單 " + std::to_string(i + 1) + "/" + std::to_string(n) + "\n";
        for (std::size_t k = 0; k < pages[i].size(); ++k) {
            if (k) text += '\n';
            text += pages[i][k];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// "label<TAB>address", the label's TABs and line ends made spaces. A label the parser would take
// for a comment or a header (a leading '#') or whose words hold an address of their own goes
// after the address instead, which the parser reads the same way, so no entry is lost or
// turned around on its way through a file or a QR page.
std::string list_entry_line(const AddressEntry& e) {
    std::string label;
    label.reserve(e.label.size());
    for (char c : e.label) label.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    std::string line = label + '\t' + e.addr;
    if (reads_back_as(line, e)) return line;
    std::string address_first = e.addr + '\t' + label;
    // An address the parser refuses cannot come back in any form: keep the usual one.
    return reads_back_as(address_first, e) ? address_first : line;
}

std::optional<GroupHeader> parse_group_header(std::string_view line) {
    std::string_view s = skip_boms(base::trim_unicode(line));
    if (s.empty() || s.front() != '#') return std::nullopt;
    s = base::trim_unicode(s.substr(1));
    bool watch = false;
    if (s.substr(0, 6) == "群組") watch = false;
    else if (s.substr(0, 6) == "觀察") watch = true;
    else return std::nullopt;
    s.remove_prefix(6);
    while (!s.empty()) {
        if (s.front() == ' ' || s.front() == ':') s.remove_prefix(1);
        else if (s.substr(0, 3) == "：" || s.substr(0, 3) == "\u3000") s.remove_prefix(3);
        else break;
    }
    s = base::trim_unicode(s);
    if (s.empty() || base::utf8_length(s) > 40) return std::nullopt;
    return GroupHeader{std::string(s), watch};
}

std::string group_header_line(const GroupHeader& header) {
    return (header.watch ? "# 觀察：" : "# 群組：") + header.name;
}

std::string lines_in_their_groups(std::vector<PlacedLine> lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PlacedLine& a, const PlacedLine& b) { return a.place.line < b.place.line; });
    std::string text;
    const std::optional<GroupHeader>* written = nullptr;
    for (const PlacedLine& l : lines) {
        // A line under no header stands before every header: none has been written yet.
        if (l.place.under && (!written || **written != l.place.under)) {
            if (!text.empty()) text += '\n';
            text += group_header_line(*l.place.under);
            written = &l.place.under;
        }
        if (!text.empty()) text += '\n';
        text += l.text;
    }
    return text;
}

std::vector<GroupHeader> list_group_headers(std::string_view text) {
    std::vector<GroupHeader> headers;
    std::unordered_set<std::string> seen;
    for (auto line : split_lines(text)) {
        auto h = parse_group_header(line);
        if (h && seen.insert(h->name).second) headers.push_back(std::move(*h));
    }
    return headers;
}

namespace {

// What a run of lines gives: its entries, of which the first `before_header` come before any
// header of the run (their group is that of the lines before the run), its rejected lines and
// the last header it holds.
struct ParsedRun {
    std::vector<AddressEntry> entries;
    std::size_t before_header = 0;
    std::vector<std::string> rejected;
    std::vector<LinePlace> entry_places, rejected_places;  // none under a header before the run's first
    std::optional<GroupHeader> last_header;
};

ParsedRun parse_run(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
    ParsedRun run;
    for (std::size_t k = from; k < to; ++k) {
        auto reading = read_line(lines[k]);
        if (reading.header) run.last_header = std::move(reading.header);
        if (reading.rejected) {
            run.rejected.push_back(std::move(*reading.rejected));
            run.rejected_places.push_back({k, run.last_header});
        }
        if (reading.entry) {
            if (run.last_header) reading.entry->group = run.last_header->name;
            else ++run.before_header;
            run.entries.push_back(std::move(*reading.entry));
            run.entry_places.push_back({k, run.last_header});
        }
    }
    return run;
}

}  // namespace

ParsedList parse_address_list(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    // Checking each address's checksum is most of the work: a pasted list of tens of thousands of
    // lines is read in runs on a few threads. A thread that cannot start leaves its run to this one.
    constexpr std::size_t LINES_PER_RUN = 4096;
    constexpr unsigned MOST_THREADS = 4;
    const std::size_t runs_wanted = std::min<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, MOST_THREADS),
                                                          (lines.size() + LINES_PER_RUN - 1) / LINES_PER_RUN);
    const std::size_t n = std::max<std::size_t>(runs_wanted, 1);
    std::vector<ParsedRun> runs(n);
    std::vector<bool> done(n, false);
    auto bound = [&](std::size_t i) { return lines.size() * i / n; };
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < n; ++i) {
        try {
            workers.emplace_back([&, i] { runs[i] = parse_run(lines, bound(i), bound(i + 1)); });
            done[i] = true;
        } catch (...) {
            break;
        }
    }
    runs[0] = parse_run(lines, 0, bound(1));
    for (std::thread& w : workers) w.join();
    for (std::size_t i = 1; i < n; ++i)
        if (!done[i]) runs[i] = parse_run(lines, bound(i), bound(i + 1));

    ParsedList out;
    std::size_t entries = 0, rejected = 0;
    for (const ParsedRun& run : runs) {
        entries += run.entries.size();
        rejected += run.rejected.size();
    }
    out.entries.reserve(entries);
    out.rejected.reserve(rejected);
    out.entry_places.reserve(entries);
    out.rejected_places.reserve(rejected);
    // The header the lines before each run ended under: the run's lines before its own first
    // header stand under it.
    std::optional<GroupHeader> header;
    auto place = [&header](LinePlace& p) {
        if (!p.under) p.under = header;
        return std::move(p);
    };
    for (ParsedRun& run : runs) {
        for (std::size_t k = 0; k < run.entries.size(); ++k) {
            if (k < run.before_header && header) run.entries[k].group = header->name;
            out.entries.push_back(std::move(run.entries[k]));
            out.entry_places.push_back(place(run.entry_places[k]));
        }
        for (std::size_t k = 0; k < run.rejected.size(); ++k) {
            out.rejected.push_back(std::move(run.rejected[k]));
            out.rejected_places.push_back(place(run.rejected_places[k]));
        }
        if (run.last_header) header = std::move(run.last_header);
    }
    return out;
}

}  // namespace store
