// The change details window: what each transaction row says and whether it is suspicious, the
// explorer buttons, the fetch's states (an event on no known chain and a silent fetch fail
// instead of loading for ever), and a list fetched from the offline test network.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/draw/panels.h"
#include "app/shell/host.h"
#include "app/state/query/refresh_worker.h"
#include "app/state/user_actions.h"
#include "app/views/change_details_window.h"
#include "chains/texts.h"
#include "netsim/netsim.h"
#include "support/view_harness.h"

using app::TxRowView;
using txscan::TxRecord;
using viewtest::ViewHarness;

namespace {

// OWN is in OWN_ADDRESSES; LOOK_ALIKE keeps its opening "0x5aae" and its ending "eaed"; WATCHED is
// not an own address, so WATCHED_ALIKE, which copies WATCHED's ends, must not count as a
// look-alike.
constexpr const char* OWN = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
constexpr const char* LOOK_ALIKE = "0x5aaeffffffffffffffffffffffffffffffffeaed";
constexpr const char* WATCHED = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";
constexpr const char* WATCHED_ALIKE = "TLa2ffffffffffffffffffffffffffwYjU7";
constexpr const char* OTHER = "0x2222222222222222222222222222222222222222";
constexpr const char* USDT_CONTRACT = "0xdac17f958d2ee523a2206206994597c13d831ec7";

// A listed record with 6 decimals, a fixed time and txid "0xabc"; amount is in smallest units, so
// 2500000000 is shown as 2,500. Only token records get the USDT contract.
TxRecord tx(const char* from, const char* to, base::u128 amount, const char* symbol = "USDT", bool token = true) {
    TxRecord t;
    t.from = from;
    t.to = to;
    t.amount = amount;
    t.symbol = symbol;
    t.decimals = 6;
    t.listed = true;
    t.time = 1765000000;
    t.txid = "0xabc";
    if (token) t.contract = USDT_CONTRACT;
    return t;
}

// A zero-delta poison event on OWN on eth; its txid 0x9f2c is what the transaction button opens.
store::ChangeEvent eth_event() {
    store::ChangeEvent e;
    e.time = "2025-12-06 13:47";
    e.label = "主錢包";
    e.addr = OWN;
    e.chain = "eth";
    e.sym = "USDT";
    e.dec = 6;
    e.delta = 0;
    e.kind = "poison";
    e.note = "零元代幣轉帳（地址投毒：讓你的紀錄出現假地址）";
    e.txid = "0x9f2c";
    return e;
}

// The own addresses that look-alike checks compare against.
const std::vector<std::string> OWN_ADDRESSES = {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", OWN};

// Draws the window as the UI pass does, in the shared window form, on a screen of the given size;
// the harness keeps the body (and its copies) for the frames of later input.
void draw_window(ViewHarness& h, bool phone, const store::ChangeEvent& e, chains::Chain chain,
                 const app::TxFetchState& fetch) {
    // The body captures e and fetch by value because the harness keeps the body for later frames,
    // and callers pass temporaries such as eth_event().
    h.bare_frame([e, fetch, phone, chain] {
        bool open = true;
        app::panel::shared_window("變動明細", open, [&] {
            app::change_details_window(phone ? app::Layout::Phone : app::Layout::Desktop, app::panel::screen_rect(), e,
                                       chain, fetch, OWN_ADDRESSES);
        });
    });
}

// Finds the toolkit window by its title, which draw_window passes to shared_window.
float window_width() { return ImGui::FindWindowByName("變動明細")->Size.x; }

}  // namespace

TEST(ChangeDetails, TransactionRows) {
    TxRecord pending = tx(OTHER, OWN, 1500000);
    pending.pending = true;
    pending.time = 0;
    // An unlisted record with another contract: the row is marked suspicious, and its main text
    // gets the marker that it is not the genuine token.
    TxRecord fake = tx(OTHER, OWN, 5000000, "USDТ");
    fake.listed = false;
    fake.contract = "0x9999999999999999999999999999999999999999";
    // The recipient differs from OWN only in letter case and still counts as incoming.
    TxRecord upper_case_recipient = tx(OTHER, "0X5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED", 1000000);
    struct Case {
        const char* name;
        TxRecord t;
        bool incoming, suspicious, same_coin;
        std::string main, counterparty_line;
        zq_theme::Slot ink;
    };
    // 1500000 in smallest units is 1.5; the zero-value native transfer is not suspicious but gets
    // WARNING ink, and same_coin is false because ETH differs from the "USDT" passed in.
    const std::vector<Case> cases = {
        {"ordinary inflow", tx(OTHER, OWN, 2500000000), true, false, true, "轉入 2,500 USDT",
         std::string("來自 ") + OTHER, zq_theme::SUCCESS},
        {"recipient in other letter case", upper_case_recipient, true, false, true, "轉入 1 USDT",
         std::string("來自 ") + OTHER, zq_theme::SUCCESS},
        {"outgoing zero-value token transfer", tx(OWN, LOOK_ALIKE, 0), false, true, true, "轉出 0 USDT",
         std::string("轉給 ") + LOOK_ALIKE, zq_theme::ERROR},
        {"zero-value native transfer", tx(OWN, OTHER, 0, "ETH", false), false, false, false, "轉出 0 ETH",
         std::string("轉給 ") + OTHER, zq_theme::WARNING},
        {"unlisted token", fake, true, true, false, "轉入 5 USDТ（非正牌代幣）", std::string("來自 ") + OTHER,
         zq_theme::ERROR},
        {"listed inflow from a look-alike of an own address", tx(LOOK_ALIKE, OWN, 1000000), true, true, true,
         "轉入 1 USDT", std::string("來自 ") + LOOK_ALIKE, zq_theme::ERROR},
        {"look-alike of a watch-group address does not count", tx(WATCHED_ALIKE, OWN, 1000000), true, false, true,
         "轉入 1 USDT", std::string("來自 ") + WATCHED_ALIKE, zq_theme::SUCCESS},
        {"unconfirmed, no time", pending, true, false, true, "轉入 1.5 USDT　未確認", std::string("來自 ") + OTHER,
         zq_theme::SUCCESS},
    };
    for (const Case& c : cases) {
        const TxRowView row = app::tx_row_view(c.t, OWN, "USDT", OWN_ADDRESSES);
        EXPECT_EQ(row.incoming, c.incoming) << c.name;
        EXPECT_EQ(row.suspicious, c.suspicious) << c.name;
        EXPECT_EQ(row.same_coin, c.same_coin) << c.name;
        EXPECT_EQ(row.main, c.main) << c.name;
        EXPECT_EQ(row.counterparty_line, c.counterparty_line) << c.name;
        EXPECT_EQ(row.main_ink, c.ink) << c.name;
    }
    // A record with time 0 shows the unknown-time text; a dated record shows local_time_text of
    // its time.
    EXPECT_EQ(app::tx_row_view(pending, OWN, "USDT", OWN_ADDRESSES).time, "時間不明");
    EXPECT_EQ(app::tx_row_view(tx(OTHER, OWN, 1), OWN, "USDT", OWN_ADDRESSES).time,
              chains::local_time_text(1765000000));
    (void)WATCHED;
}

// 55 equally dated records: rows keep only the first 40, in input order, from 0x0 to 0x39.
TEST(ChangeDetails, AtMostFortyNewestRows) {
    std::vector<TxRecord> txs;
    for (int i = 0; i < 55; ++i) {
        txs.push_back(tx(OTHER, OWN, 1000000));
        txs.back().txid = "0x" + std::to_string(i);
    }
    const auto rows = app::tx_row_views(txs, OWN, "USDT", OWN_ADDRESSES);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows.front().txid, "0x0");
    EXPECT_EQ(rows.back().txid, "0x39");
}

// Rows put unconfirmed records (time 0) first, then the dated ones newest first, and records with
// equal times keep their input order. Example: times {5, 9, 0, 7} give txids 2, 1, 3, 0.
TEST(ChangeDetails, UnconfirmedRowsComeFirstThenNewest) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> times;  // the stored list; txid i is the i-th record
        std::vector<std::string> txids;   // the rows, in order
    };
    // As the stored lists keep them: 50 dated records newest first, then two unconfirmed ones.
    std::vector<std::int64_t> stored;
    for (int i = 0; i < 50; ++i) stored.push_back(1765000000 - i);
    stored.push_back(0);
    stored.push_back(0);
    // Expected order: the two unconfirmed records 50 and 51, then the 38 newest dated records, 40
    // rows in all.
    std::vector<std::string> stored_rows = {"50", "51"};
    for (int i = 0; i < 38; ++i) stored_rows.push_back(std::to_string(i));
    const std::vector<Case> cases = {
        {"two unconfirmed behind fifty dated", stored, stored_rows},
        {"dated in any order", {5, 9, 0, 7}, {"2", "1", "3", "0"}},
        {"equal times keep their order", {3, 0, 3, 0, 3}, {"1", "3", "0", "2", "4"}},
    };
    for (const Case& c : cases) {
        std::vector<TxRecord> txs;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            txs.push_back(tx(OTHER, OWN, 1000000));
            txs.back().time = c.times[i];
            txs.back().txid = std::to_string(i);
        }
        std::vector<std::string> shown;
        for (const auto& row : app::tx_row_views(txs, OWN, "USDT", OWN_ADDRESSES)) shown.push_back(row.txid);
        EXPECT_EQ(shown, c.txids) << c.name;
    }
}

TEST(ChangeDetails, ButtonsNoteAndFailures) {
    struct Case {
        chains::Chain chain;
        const char* txid;
        bool address, tx;
    };
    // The address button needs a known chain; the transaction button also needs a txid; NO_CHAIN
    // gets neither.
    for (const Case& c : std::vector<Case>{{chains::Chain::Eth, "0x1", true, true},
                                           {chains::Chain::Tron, "", true, false},
                                           {chains::NO_CHAIN, "0x1", false, false}}) {
        const auto b = app::link_buttons(c.chain, c.txid);
        EXPECT_EQ(b.address, c.address);
        EXPECT_EQ(b.tx, c.tx);
    }

    store::ChangeEvent e = eth_event();
    // Poison and whale notes use ERROR ink; a note with an empty kind uses TEXT.
    EXPECT_EQ(app::details_note_ink(e), zq_theme::ERROR);
    e.kind = "whale";
    EXPECT_EQ(app::details_note_ink(e), zq_theme::ERROR);
    e.kind = "";
    EXPECT_EQ(app::details_note_ink(e), zq_theme::TEXT);

    e.chain = "sol";
    // On an unknown chain, the failure text is the prefix plus the event's chain name, even while
    // the fetch is still loading.
    EXPECT_EQ(app::fetch_failure(chains::NO_CHAIN, e, app::TxLoading{}), app::DETAILS_UNKNOWN_CHAIN + std::string("sol"));
    // A TxFailed message is passed through unchanged; on a known chain, loading or loaded means no
    // failure.
    EXPECT_EQ(app::fetch_failure(chains::NO_CHAIN, e, app::TxFailed{"x"}), "x");
    EXPECT_EQ(app::fetch_failure(chains::Chain::Eth, e, app::TxFailed{app::DETAILS_NO_REPLY}), app::DETAILS_NO_REPLY);
    EXPECT_EQ(app::fetch_failure(chains::Chain::Eth, e, app::TxLoading{}), std::nullopt);
    EXPECT_EQ(app::fetch_failure(chains::Chain::Eth, e, app::TxLoaded{}), std::nullopt);
}

TEST(ChangeDetailsView, States) {
    ViewHarness h;
    const store::ChangeEvent e = eth_event();

    draw_window(h, false, e, chains::Chain::Eth, app::TxLoading{});
    EXPECT_TRUE(h.shows("讀取中…"));
    EXPECT_TRUE(h.shows(e.note));
    EXPECT_TRUE(h.shows(std::string("地址 ") + OWN));
    EXPECT_EQ(h.labels(app::ui::ItemKind::Button), (std::vector<std::string>{"在區塊瀏覽器打開地址", "打開這筆交易"}));

    draw_window(h, false, e, chains::Chain::Eth, app::TxFailed{app::DETAILS_NO_REPLY});
    EXPECT_TRUE(h.shows(std::string("讀不到：") + app::DETAILS_NO_REPLY));
    EXPECT_FALSE(h.shows("讀取中…"));

    draw_window(h, false, e, chains::Chain::Eth, app::TxLoaded{});
    EXPECT_TRUE(h.shows("沒有交易"));
    EXPECT_FALSE(h.shows("讀取中…"));

    // An event on a chain this version does not know: no buttons, no wait.
    store::ChangeEvent odd = e;
    odd.chain = "sol";
    // An unknown chain shows the failure right away, with no loading text and no buttons.
    draw_window(h, false, odd, chains::NO_CHAIN, app::TxLoading{});
    EXPECT_TRUE(h.shows(std::string("讀不到：") + app::DETAILS_UNKNOWN_CHAIN + "sol"));
    EXPECT_FALSE(h.shows("讀取中…"));
    EXPECT_TRUE(h.labels(app::ui::ItemKind::Button).empty());

    // Without a txid only the address button.
    store::ChangeEvent plain = e;
    plain.txid.clear();
    draw_window(h, false, plain, chains::Chain::Eth, app::TxLoading{});
    EXPECT_EQ(h.labels(app::ui::ItemKind::Button), (std::vector<std::string>{"在區塊瀏覽器打開地址"}));
}

TEST(ChangeDetailsView, WidthFollowsTheLayout) {
    {
        ViewHarness h;
        // Three frames let the window settle at its size: 720 wide on the desktop plus padding,
        // 320 on the phone.
        for (int i = 0; i < 3; ++i) draw_window(h, false, eth_event(), chains::Chain::Eth, app::TxLoading{});
        EXPECT_FLOAT_EQ(window_width(), 720 + 2 * ImGui::GetStyle().WindowPadding.x);
    }
    ViewHarness phone({360, 740, true});
    std::vector<TxRecord> many(30, tx(OTHER, OWN, 1000000));
    for (int i = 0; i < 3; ++i) draw_window(phone, true, eth_event(), chains::Chain::Eth, app::TxLoaded{many});
    EXPECT_FLOAT_EQ(window_width(), 320 + 2 * ImGui::GetStyle().WindowPadding.x);
    // The list scrolls within half the screen.
    const ImGuiWindow* list = ImGui::FindWindowByName("變動明細")->DC.ChildWindows.back();
    EXPECT_LE(list->Size.y, 370.0f);
    EXPECT_GT(list->ContentSize.y, 370.0f);
}

TEST(ChangeDetailsView, ButtonsOpenTheExplorer) {
    std::vector<std::string> opened;
    app::HostFacilities fake = app::real_host_facilities();
    // open_url records the URLs instead of opening them; the saved facilities are put back before
    // the results are compared.
    fake.open_url = [&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    };
    const app::HostFacilities saved = app::set_host_facilities(fake);
    ViewHarness h;
    std::vector<TxRecord> txs = {tx(OTHER, OWN, 1000000)};
    txs[0].txid = "0xfeed";
    draw_window(h, false, eth_event(), chains::Chain::Eth, app::TxLoaded{txs});
    // Extra frames let the window settle at its size and place before the clicks.
    for (int i = 0; i < 3; ++i) h.frame();  // the window has found its size and place
    ASSERT_TRUE(h.click("在區塊瀏覽器打開地址"));
    ASSERT_TRUE(h.click("打開這筆交易"));
    ASSERT_TRUE(h.click("交易↗"));
    app::set_host_facilities(saved);
    // The address link, the event's own txid 0x9f2c, and the row's txid 0xfeed.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string("https://etherscan.io/address/") + OWN,
                                                "https://etherscan.io/tx/0x9f2c", "https://etherscan.io/tx/0xfeed"}));
}

// The list as the offline test network serves it, through the real recent-transactions fetch.
TEST(ChangeDetailsView, FetchedList) {
    // The server serves the "details" fixtures; recent_tx_worker runs on this thread, so its reply
    // is already waiting for try_recv.
    netsim::Server net(netsim::fixtures("details"));
    ASSERT_TRUE(net.ok()) << net.error();
    auto [sender, receiver] = base::make_channel<app::RecentTxReply>();
    app::RecentTxJob job;
    job.sender = std::move(sender);
    job.address = OWN;
    job.chain = chains::Chain::Eth;
    app::recent_tx_worker(std::move(job));
    auto reply = receiver.try_recv();
    ASSERT_TRUE(reply.has_value());
    // error is optional; when it is set, its text is printed with the failure.
    ASSERT_FALSE(reply.value->error) << *reply.value->error;
    const std::vector<TxRecord> txs = reply.value->txs;
    ASSERT_EQ(txs.size(), 5u);

    std::vector<std::string> mains;
    std::vector<bool> suspicious;
    for (const TxRowView& row : app::tx_row_views(txs, OWN, "USDT", OWN_ADDRESSES)) {
        mains.push_back(row.main);
        suspicious.push_back(row.suspicious);
    }
    EXPECT_EQ(mains, (std::vector<std::string>{"轉入 0.12 ETH　未確認", "轉入 0 USDT", "轉入 2,500 USDT",
                                               "轉入 5,000 USDТ（非正牌代幣）", "轉出 0.35 ETH"}))
        << "the unconfirmed one first";
    // The unconfirmed record comes first; the zero-value token transfer and the unlisted token are
    // the suspicious rows.
    EXPECT_EQ(suspicious, (std::vector<bool>{false, true, false, true, false}));

    ViewHarness h;
    for (int i = 0; i < 2; ++i) draw_window(h, false, eth_event(), chains::Chain::Eth, app::TxLoaded{txs});
    EXPECT_TRUE(h.shows("轉入 5,000 USDТ（非正牌代幣）"));
    EXPECT_TRUE(h.shows(std::string("來自 ") + LOOK_ALIKE));
    EXPECT_TRUE(h.shows("時間不明"));
    // Two buttons for the window, plus two for each of the five rows.
    EXPECT_EQ(h.labels(app::ui::ItemKind::Button).size(), 2u + 5u * 2u);
    // Rows in a coin other than the event's USDT, such as the ETH rows, carry this marker.
    EXPECT_TRUE(h.shows("（其他幣）"));
}
