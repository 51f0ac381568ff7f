// Import text, stored records, value history and monthly CSV, groups and watch groups.
#include <cmath>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/state/query/scan_tasks.h"
#include "base/int128.h"
#include "chains/balances.h"
#include "chains/chain.h"
#include "engine/change_detect.h"
#include "selftest/blocks.h"
#include "selftest/clock.h"
#include "selftest/samples.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"
#include "store/history.h"
#include "store/list_text.h"
#include "store/monthly_csv.h"

namespace selftest {

namespace {

using store::AddressEntry;
using store::Group;

// Lines of a text, a final line end closing the last line rather than opening an empty one.
std::size_t line_count(const std::string& text) {
    // "a\nb\n" and "a\nb" both count 2; an empty text counts 0.
    if (text.empty()) return 0;
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return text.back() == '\n' ? n : n + 1;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string import_text_i() {
    // Four address lines: a label before with two spaces, a label after a comma, no label, and a
    // BTC address that differs from kBtcSample only in its final character and must be rejected;
    // the # line is a comment.
    return std::string("冷錢包 BTC  ") + kBtcSample + "\n" + "# 註解行\n" + kEthSample +
           ",我的 ETH\n" + kTronSample + "\n" + "寫錯 bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdr\n";
}

std::string group_text_g() {
    // The first line carries no address; the three entries the checks expect come from the other
    // lines, the first of them before any header.
    return std::string("BitoPro 冷錢包\n") + "沒分組的 " + kBtcSample + "\n" + "# 群組：卡A\n" +
           "ETH " + kEthSample + "\n" + "# 觀察：鯨魚\n" + "創世 " + kLegacyBtcSample + "\n";
}

// A cold entry in the default group, reused by the history, CSV and watch checks.
AddressEntry cold_entry_c() { return AddressEntry{"冷", kBtcSample, "我的錢包", true}; }

// The snapshot key form address|chain|symbol, which the W|btc|BTC lookup in check_watch_groups
// also relies on.
std::string snapshot_key(const std::string& addr, const char* chain, const char* sym) {
    return addr + "|" + chain + "|" + sym;
}

}  // namespace

// Leaves the parsed entries in st.imported for check_stored_records, which saves them and expects
// three back, so this must run first.
void check_import_text(CheckList& out, RecordState& st) {
    store::ParsedList parsed = store::parse_address_list(import_text_i());
    const auto& e = parsed.entries;
    st.imported = e;
    // The size guards in the checks below keep a short parse from indexing past the end.
    add_check(out, e.size() == 3 && parsed.rejected.size() == 1, "匯入：3 個看得懂、1 個校驗碼錯");
    add_check(out, e.size() >= 1 && e[0].label == "冷錢包 BTC", "匯入：備註在前");
    add_check(out, e.size() >= 2 && e[1].label == "我的 ETH", "匯入：備註在後（逗號隔開）");
    add_check(out, e.size() >= 3 && e[2].label.empty(), "匯入：沒有備註");
}

void check_stored_records(CheckList& out, RecordState& st) {
    {
        // Without a ready private folder nothing is written and the check fails.
        bool ok = st.folder_ready && store::save_addresses(st.imported).ok() &&
                  store::load_addresses().size() == 3;
        add_check(out, ok, "地址清單存檔讀回");
    }
    {
        base::i128 delta = -static_cast<base::i128>(1234567890123456789ULL) * 1000 - 12;
        store::ChangeEvent ev;
        // The time field takes the current wall clock as text.
        ev.time = wall_clock_text(std::time(nullptr));
        ev.label = "x";
        ev.addr = "a";
        ev.chain = "eth";
        ev.sym = "ETH";
        ev.dec = 18;
        ev.delta = delta;  // −1234567890123456789012: beyond 64 bits and beyond a double
        ev.twd = 12.5;
        ev.dust = true;
        ev.kind = "poison";
        ev.note = "說明";
        ev.txid = "0xabc";
        bool ok = false;
        if (st.folder_ready && store::save_events({ev}).ok()) {
            std::vector<store::ChangeEvent> back = store::load_events();
            ok = !back.empty() && back[0].delta == delta && back[0].dust && back[0].kind == "poison" &&
                 back[0].txid == "0xabc";
        }
        add_check(out, ok, "變動紀錄存檔讀回（大數字不失真、可疑交易欄位）");
    }
    {
        bool ok = false;
        // Replaces the three addresses saved above with the single cold entry.
        if (st.folder_ready && store::save_addresses({cold_entry_c()}).ok()) {
            std::vector<AddressEntry> back = store::load_addresses();
            ok = !back.empty() && back[0].cold;
        }
        add_check(out, ok, "冷錢包勾選存檔讀回");
    }
}

void check_history_csv(CheckList& out, RecordState& st) {
    {
        bool ok = false;
        if (st.folder_ready) {
            store::Snapshot snap;
            // 50000000 raw units under the BTC key; the expected 500000 means 0.5 BTC at btc_twd
            // 1000000.
            snap[snapshot_key(kBtcSample, "btc", "BTC")] = "50000000";
            store::record_history({cold_entry_c()}, snap, chains::PriceMap{{"btc_twd", 1000000.0}});
            std::vector<store::TotalPoint> pts = store::load_total_history();
            // Only the newest point is checked, within 0.01.
            ok = !pts.empty() && std::fabs(pts.back().second - 500000.0) < 0.01;
        }
        add_check(out, ok, "總值曲線記一點（0.5 BTC × 100 萬＝50 萬）");
    }
    {
        bool ok = false;
        if (st.folder_ready) {
            // The expected figures, 0.5 at 1000000 worth 500000, are those recorded by the block
            // above, so this block must run after it.
            std::string csv = store::monthly_csv({cold_entry_c()}, {});
            ok = line_count(csv) == 3 && contains(csv, ",冷,") && contains(csv, "0.5,1000000,500000");
        }
        add_check(out, ok, "每月結算 CSV：表頭＋一列＋合計");
    }
}

void check_groups(CheckList& out, RecordState& st) {
    const std::string g = group_text_g();
    store::ParsedList parsed = store::parse_address_list(g);
    const auto& e = parsed.entries;
    add_check(out,
              e.size() == 3 && e[0].group.empty() && e[1].group == "卡A" && e[2].group == "鯨魚",
              "分組：標頭前的地址不指定群組、標頭後的放進那組");
    {
        std::vector<store::GroupHeader> h = store::list_group_headers(g);
        add_check(out,
                  h.size() == 2 && h[0].name == "卡A" && !h[0].watch && h[1].name == "鯨魚" && h[1].watch,
                  "分組：「# 群組：」「# 觀察：」標頭");
    }
    {
        // Only the start of the legacy address is compared; rfind at position 0 is a starts-with
        // test.
        const std::string prefix = std::string(kLegacyBtcSample).substr(0, 4);
        bool found = false;
        for (const AddressEntry& x : e) found = found || (x.group == "鯨魚" && x.addr.rfind(prefix, 0) == 0);
        add_check(out, found, "分組：觀察組的地址讀進來");
    }
    {
        // 卡B after an ASCII colon must parse as a non-watch group, and the old list title must not
        // parse at all.
        std::optional<store::GroupHeader> a = store::parse_group_header("# 群組:卡B");
        std::optional<store::GroupHeader> b = store::parse_group_header("# 青嵐地址清單 1/2");
        add_check(out, a && a->name == "卡B" && !a->watch && !b, "分組：半形冒號也認、舊標頭不誤認");
    }
    {
        // Ungrouped entries get the default group, so every entry's group is named in groups_gr;
        // check_watch_groups works on list_l and groups_gr afterwards.
        st.list_l = e;
        for (AddressEntry& x : st.list_l) {
            if (x.group.empty()) x.group = "我的錢包";
        }
        // Only 鯨魚 is a watch group, with big 500, the threshold check_watch_groups expects.
        st.groups_gr = {Group{"我的錢包", 1000000, false}, Group{"卡A", 1000000, false},
                        Group{"鯨魚", 500, true}};
        const std::string t = store::address_list_text(st.list_l, st.groups_gr);
        store::ParsedList reread = store::parse_address_list(t);
        // Group and address are compared entry by entry, in order.
        bool same = reread.entries.size() == 3 && st.list_l.size() == 3;
        for (std::size_t i = 0; same && i < 3; ++i) {
            same = reread.entries[i].group == st.list_l[i].group &&
                   reread.entries[i].addr == st.list_l[i].addr;
        }
        bool watch_header = false;
        for (const store::GroupHeader& h : store::list_group_headers(t))
            watch_header = watch_header || (h.name == "鯨魚" && h.watch);
        add_check(out, same && watch_header, "分組：匯出再匯入，群組與觀察組都對");
    }
    {
        bool ok = false;
        if (st.folder_ready && store::save_groups(st.groups_gr).ok()) {
            std::vector<Group> back = store::load_groups();
            ok = back.size() == 3;
            for (std::size_t i = 0; ok && i < 3; ++i) {
                // Name, threshold and watch flag must all come back, in the same order.
                ok = back[i].name == st.groups_gr[i].name && back[i].big == st.groups_gr[i].big &&
                     back[i].watch == st.groups_gr[i].watch;
            }
        }
        add_check(out, ok, "群組存檔讀回（含觀察組門檻）");
    }
    {
        bool ok = false;
        if (st.folder_ready) {
            {
                // The form of lists saved before groups existed, written byte for byte.
                std::ofstream f(store::data_dir() / "addresses.json", std::ios::binary | std::ios::trunc);
                f << "[{\"label\":\"舊\",\"addr\":\"" << kBtcSample << "\"}]";
            }
            // The inner scope has already closed the stream, so the whole file is written when it
            // is read back.
            std::vector<AddressEntry> back = store::load_addresses();
            // read_address_entry puts an entry without a group field into the default group.
            ok = !back.empty() && back[0].group == "我的錢包";
        }
        add_check(out, ok, "舊版地址清單（沒有群組）讀進來放在「我的錢包」");
    }
}

void check_watch_groups(CheckList& out, RecordState& st) {
    {
        // Of the three entries only the one in 鯨魚 is watched, at 500, which leaves two own
        // addresses.
        auto thresholds = store::watched_address_thresholds(st.list_l, st.groups_gr);
        st.own_l = store::own_addresses(st.list_l, st.groups_gr);
        add_check(out,
                  thresholds.size() == 1 && thresholds.begin()->second == 500 && st.own_l.size() == 2,
                  "觀察組不算自己的地址");
    }

    store::Snapshot snap;
    // Every call shares snap under the key W|btc|BTC, so each compares with the balance stored by
    // the call before it, and the order of calls matters.
    auto call = [&](base::i128 amount, std::optional<double> price, const char* label, bool cold) {
        chains::Holding h{"BTC", amount, 0, 8};
        return engine::detect_balance_change(snap, "W", label, cold, chains::Chain::Btc, h, price, 30.0,
                                             true, 500.0);
    };
    call(100000000, 1000.0, "", false);  // A: the first value of a key makes no event
    // A rise of 10 units, 0.0000001 BTC, worth about 0.0001 at price 1000.
    std::optional<store::ChangeEvent> b = call(100000010, 1000.0, "", false);
    add_check(out, !b.has_value(), "觀察組：小額變動不記（也不算粉塵）");
    // Down from 100000010 to 10000000, a drop of 90000010 units, about 900 at price 1000, with a
    // label and the cold flag set.
    std::optional<store::ChangeEvent> c = call(10000000, 1000.0, "鯨", true);
    add_check(out, c && c->kind == "whale" && !c->dust, "觀察組：大額變動＝whale，不是冷錢包警報");
    // With no price there is no event, yet the stored balance must still become 1.
    std::optional<store::ChangeEvent> d = call(1, std::nullopt, "", false);
    {
        auto it = snap.find("W|btc|BTC");
        add_check(out, !d && it != snap.end() && (*it).second == "1",
                  "觀察組：沒報價不記，但餘額照樣更新");
    }
    add_check(out, c && contains(engine::notification_summary({*c}).title, "觀察"), "觀察組通知標題");

    {
        // The watch address gets a row of its own in the value history first; otherwise the
        // settlement could leave it out for want of data and the filter would go untested.
        bool ok = false;
        // list_l[2] is the 鯨魚 entry holding the legacy sample; the size test guards that index.
        if (st.folder_ready && st.list_l.size() == 3) {
            const std::string watch = kLegacyBtcSample;
            const std::string marker = watch.substr(0, 6);
            store::Snapshot hs;
            hs[snapshot_key(kBtcSample, "btc", "BTC")] = "50000000";
            hs[snapshot_key(watch, "btc", "BTC")] = "100000000";
            // Records the cold entry at 0.5 BTC and the watch address at 1 BTC.
            store::record_history({cold_entry_c(), st.list_l[2]}, hs,
                                  chains::PriceMap{{"btc_twd", 1000000.0}});
            // The watch row must appear when all of list_l is settled, so that its absence from
            // own_l's settlement comes from the filter alone.
            const bool row_there = contains(store::monthly_csv(st.list_l, {}), marker);
            ok = row_there && !contains(store::monthly_csv(st.own_l, {}), marker);
        }
        add_check(out, ok, "每月結算不列觀察組");
    }

    {
        // A fixed clock keeps the results independent of when the test runs.
        const std::int64_t now = 1765000000;
        // "watch_minutes" 60: 59 minutes ago is not due, 60 minutes ago is; below 5 counts as 5.
        bool ok = !app::watch_groups_due(false, now - 59 * 60, 60, now) &&
                  app::watch_groups_due(false, now - 60 * 60, 60, now) &&
                  !app::watch_groups_due(false, now - 299, 3, now) &&
                  app::watch_groups_due(false, now - 300, 3, now);
        add_check(out, ok, "觀察組照自己的間隔查");
    }
    // A clock only two minutes past zero: the interval alone would not make the run due, so only
    // the rule for a watch group never queried can.
    add_check(out, app::watch_groups_due(false, 0, 60, 120), "觀察組第一次一定查");
}

}  // namespace selftest
