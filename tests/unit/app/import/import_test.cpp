/*
 * Tests the import box, which gathers address lines from typed text, QR scans and pictures before
 * they join the list. import_scan and import_from_qr only write lines and notices into the box;
 * they never touch records or files. The fixture's import_box_text then moves the lines it accepts
 * into records.addresses and records.groups, saves them, and leaves refused lines behind under
 * their group headers. Each case checks the box text, the notices in order with their colour
 * slots, the list, and which files were written.
 */
#include <gtest/gtest.h>

#include "unit/app/state/action_fixture.h"
#include "app/import/import_box.h"
#include "base/ascii.h"
#include "engine/texts.h"
#include "qr/encode.h"
#include "store/addresses.h"
#include "store/list_text.h"

using namespace action_test;

namespace {

// Adds nothing to AppTest; it gives these tests their own suite name.
class Import : public AppTest {};

// Builds a QrScan from its three parts in field order: addresses read, other texts read, and group
// headers. The last two default to empty so a case can name only what it found.
qr::QrScan scan(std::vector<store::AddressEntry> entries, std::vector<std::string> texts = {},
                std::vector<store::GroupHeader> headers = {}) {
    return qr::QrScan{std::move(entries), std::move(texts), std::move(headers)};
}

}  // namespace

// append_import_text adds a newline only when the box is non-empty and lacks one. Leading UTF-8
// byte order marks are dropped, both of them in the fourth case. A CRLF inside the text is kept.
// An empty text still ends "x" with a newline. A text that is only a mark leaves an empty box
// empty.
TEST(ImportBox, Append) {
    struct Case {
        std::string box, text, result;
    };
    const std::vector<Case> cases = {
        {"", "a", "a"},
        {"x", "a", "x\na"},
        {"x\n", "a\n", "x\na\n"},
        {"x", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\nb", "x\na\r\nb"},
        {"x", "", "x\n"},
        {"", "\xEF\xBB\xBF", ""},
    };
    for (const Case& c : cases) {
        // A fresh App for each case, so one case's box never carries into the next.
        app::App a;
        a.import_box.import_text = c.box;
        app::append_import_text(a, c.text);
        EXPECT_EQ(a.import_box.import_text, c.result) << c.box << " + " << c.text;
    }
}

// Every case starts from a list holding EVM and a stale error notice. Each expected notice list
// lacks that notice, so a scan replaces the notices rather than adding to them.
TEST_F(Import, ScannedEntriesBecomeLinesOfTheBox) {
    struct Case {
        const char* name;
        std::string box;
        qr::QrScan found;
        std::string box_after;
        std::vector<std::string> notices;
        std::vector<int> slots;
    };
    // The hint is spliced in before "，核對" only in the case where no scanned entry has a note. The
    // first case has one note ("冷") and shows no hint, although DOGE's line still gets the "QR"
    // placeholder.
    const std::string summary_tail = " 個地址，已放進匯入框，核對頭尾後按「加入清單」";
    const std::string hint = "（前面的「QR」可以改成你的備註）";
    // At 120 characters the link is longer than the 80 its notice quotes, so the cut is tested.
    const std::string link = "https://example.com/" + std::string(100, 'p');
    const std::vector<Case> cases = {
        {"a watch page", "",
         scan({entry(BTC, "鯨魚", "冷"), entry(DOGE, "鯨魚")}, {}, {{"鯨魚", true}}),
         "# 觀察：鯨魚\n冷\t" + BTC + "\nQR\t" + DOGE + "\n",
         {"截圖讀到 2" + summary_tail},
         {zq_theme::SUCCESS}},
        {"the same page again writes nothing", "# 觀察：鯨魚\n冷\t" + BTC + "\nQR\t" + DOGE + "\n",
         scan({entry(BTC, "鯨魚", "冷"), entry(DOGE, "鯨魚")}, {}, {{"鯨魚", true}}),
         "# 觀察：鯨魚\n冷\t" + BTC + "\nQR\t" + DOGE + "\n",
         {},
         {}},
        {"no labels: the hint; groups change the header", "手打的",
         scan({entry(TRON, "卡A"), entry(XRP, ""), entry(LTC, "卡B")}, {}, {{"卡B", true}}),
         "手打的\n# 群組：卡A\nQR\t" + TRON + "\nQR\t" + XRP + "\n# 觀察：卡B\nQR\t" + LTC + "\n",
         {"截圖讀到 3" + summary_tail.substr(0, summary_tail.find("，核對")) + hint + "，核對頭尾後按「加入清單」"},
         {zq_theme::SUCCESS}},
        {"a listed address in other letter case", "",
         scan({entry(base::ascii_lower(EVM), ""), entry(DOGE, "", "狗")}),
         "狗\t" + DOGE + "\n",
         {"截圖讀到 1" + summary_tail, engine::short_addr(base::ascii_lower(EVM)) + "\u3000→ 已經在清單裡"},
         {zq_theme::SUCCESS, zq_theme::WEAK_TEXT}},
        {"only a link", "",
         scan({}, {link}),
         "",
         {"讀到一個 QR，但內容不是支援的地址：" + link.substr(0, 80)},
         {zq_theme::WARNING}},
        {"a link and an address already in the list", "",
         scan({entry(EVM, "")}, {link}),
         "",
         {engine::short_addr(EVM) + "\u3000→ 已經在清單裡",
          "讀到一個 QR，但內容不是支援的地址：" + link.substr(0, 80)},
         {zq_theme::WEAK_TEXT, zq_theme::WARNING}},
        {"nothing at all", "", scan({}), "", {"截圖找不到 QR 碼。把整個 QR 拍進去、別太小，或換一張清楚的圖"},
         {zq_theme::WARNING}},
    };
    for (const Case& c : cases) {
        app = app::App{};
        // EVM is listed in upper case, so the lower-case EVM in the fourth case must match it
        // ignoring case and is reported in WEAK_TEXT instead of written.
        app.records.addresses = {entry(EVM, "我的錢包")};
        app.import_box.import_text = c.box;
        app.import_box.import_notices = {app::make_notice(zq_theme::ERROR, "舊的")};
        app::import_scan(app, c.found, "截圖");
        EXPECT_TRUE(app.import_box.import_open) << c.name;
        EXPECT_EQ(app.import_box.import_text, c.box_after) << c.name;
        EXPECT_EQ(notice_texts(), c.notices) << c.name;
        // Bounded by both sizes so a short notice list is never indexed past its end; a size
        // mismatch is already caught by the notice_texts comparison.
        for (std::size_t i = 0; i < c.slots.size() && i < app.import_box.import_notices.size(); ++i)
            EXPECT_EQ(app.import_box.import_notices[i].color(), slot(c.slots[i])) << c.name << " " << i;
        // One listed address before and after: a scan only fills the box.
        EXPECT_EQ(app.records.addresses.size(), 1u) << "nothing is added to the list";
    }
    EXPECT_EQ(files(), std::set<std::string>{}) << "nothing is saved";
}

// Given an error string instead of a picture, import_from_qr shows it alone as an ERROR notice,
// opens the box and leaves its text as it was.
TEST_F(Import, PictureOrItsError) {
    app.import_box.import_text = "留著";
    app::import_from_qr(app, std::string("圖片檔太大"), "圖片裡");
    EXPECT_TRUE(app.import_box.import_open);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"圖片檔太大"});
    EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::ERROR));
    EXPECT_EQ(app.import_box.import_text, "留著");

    // A page of the list as the share window shows it comes back with its group and notes.
    auto pages = store::address_list_qr_pages({entry(BTC, "鯨魚", "老地址"), entry(EVM, "鯨魚", "基金會")},
                                              {{"鯨魚", 1000000, true}});
    // Renders the first share page at scale 4, so the read goes through a real QR image. The watch
    // group comes back as a "# 觀察：" header and the notes as labels.
    auto picture = qr::render_qr_image(pages.at(0), 4);
    ASSERT_TRUE(picture);
    app = app::App{};
    app::import_from_qr(app, *picture, "圖片裡");
    EXPECT_EQ(app.import_box.import_text, "# 觀察：鯨魚\n老地址\t" + BTC + "\n基金會\t" + EVM + "\n");
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"圖片裡讀到 2 個地址，已放進匯入框，核對頭尾後按「加入清單」"});
}

// Round trip through every page. Notes that look like a comment, a header or an address must stay
// notes, and the note "# 群組：X" must not create a group X.
TEST_F(Import, SharedPagesComeBackWhole) {
    // Notes the list parser would misread on a line of their own: a comment, a group header,
    // an address of their own. Enough entries for several pages.
    std::vector<store::AddressEntry> shared = {
        entry(BTC, "冷錢包們", "#1 冷錢包"),
        entry(DOGE, "冷錢包們", "# 群組：X"),
        entry(TRON, "冷錢包們", XRP),
        entry(LTC, "鯨魚", "看著 0x" + std::string(40, 'b')),
        entry(EVM, "鯨魚", ""),
        entry(XRP, "鯨魚", "另一個錢包的備註寫著我"),
    };
    const std::vector<store::Group> groups = {{"冷錢包們", 1000000, false}, {"鯨魚", 1000000, true}};
    // Twelve extra addresses, "0x" plus 38 'a' plus a two-digit number (10 to 21), alternate
    // between the two groups and carry long notes. The resulting text needs at least two pages.
    for (int i = 0; i < 12; ++i)
        shared.push_back(entry("0x" + std::string(38, 'a') + std::to_string(10 + i), i % 2 ? "鯨魚" : "冷錢包們",
                               "第 " + std::to_string(i) + " 個備註寫長一點的說明文字"));
    const auto pages = store::address_list_qr_pages(shared, groups);
    ASSERT_GE(pages.size(), 2u);
    // Each page's import appends to the same box, so a single import_box_text then adds the whole
    // list.
    for (const std::string& page : pages) {
        auto picture = qr::render_qr_image(page, 3);
        ASSERT_TRUE(picture);
        app::import_from_qr(app, *picture, "圖片裡");
    }
    import_box_text();
    EXPECT_EQ(app.import_box.import_text, "") << "no line was rejected";
    ASSERT_EQ(app.records.addresses.size(), shared.size());
    for (const store::AddressEntry& e : shared) {
        auto got = std::find_if(app.records.addresses.begin(), app.records.addresses.end(),
                                [&](const store::AddressEntry& a) { return a.addr == e.addr; });
        ASSERT_NE(got, app.records.addresses.end()) << e.addr;
        // An entry shared without a note comes back labelled "QR", the placeholder the box writes
        // for it.
        EXPECT_EQ(got->label, e.label.empty() ? "QR" : e.label) << e.addr;
        EXPECT_EQ(got->group, e.group) << e.addr;
    }
    for (const store::Group& g : groups) {
        auto got = std::find_if(app.records.groups.begin(), app.records.groups.end(), [&](const store::Group& a) { return a.name == g.name; });
        ASSERT_NE(got, app.records.groups.end()) << g.name;
        EXPECT_EQ(got->watch, g.watch) << g.name;
    }
    EXPECT_FALSE(std::any_of(app.records.groups.begin(), app.records.groups.end(), [](const store::Group& g) { return g.name == "X"; }));
}

// The list starts with BTC and EVM in "我的錢包". added collects the addresses after those two, in
// order, and addresses.json must exist only when something was added.
TEST_F(Import, AddToList) {
    struct Case {
        const char* name;
        std::string box;
        std::string import_group;
        std::string box_after;
        std::vector<std::string> notices;
        std::vector<std::string> added;  // addresses appended, in order
    };
    // Uses an ideographic space between note and address, and the line is refused. It stays in the
    // box, and its notice starts with the whole line followed by the arrow.
    const std::string bad = "寫錯的\u3000bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5";
    const std::vector<Case> cases = {
        {"two new and one bad line", "新的 " + TRON + "\n" + bad + "\n" + XRP, "家人", bad,
         {"已加入 2 個地址", bad + "\u3000→ "}, {TRON, XRP}},
        {"empty box", "", "", "", {"沒有內容"}, {}},
        {"only bad lines stay whole", bad + "\nxyz", "", bad + "\nxyz", {bad + "\u3000→ ", "xyz\u3000→ "}, {}},
        {"all listed already", BTC + "\n" + base::ascii_lower(EVM), "", "", {"2 個已經在清單裡，略過"}, {}},
        {"listed twice in the box", TRON + "\n" + TRON, "", "", {"已加入 1 個地址", "1 個已經在清單裡，略過"}, {TRON}},
    };
    for (const Case& c : cases) {
        // SetUp and TearDown around each case, so files() shows only that case's writes.
        SetUp();
        app = app::App{};
        app.records.addresses = {entry(BTC, "我的錢包"), entry(EVM, "我的錢包")};
        app.records.groups = {{"我的錢包", 1000000, false}};
        app.import_box.import_text = c.box;
        app.import_box.import_group = c.import_group;
        import_box_text();
        EXPECT_EQ(app.import_box.import_text, c.box_after) << c.name;
        ASSERT_EQ(app.import_box.import_notices.size(), c.notices.size()) << c.name;
        for (std::size_t i = 0; i < c.notices.size(); ++i)
            EXPECT_EQ(app.import_box.import_notices[i].text.rfind(c.notices[i], 0), 0u) << c.name << ": " << app.import_box.import_notices[i].text;
        std::vector<std::string> added;
        for (std::size_t i = 2; i < app.records.addresses.size(); ++i) added.push_back(app.records.addresses[i].addr);
        EXPECT_EQ(added, c.added) << c.name;
        EXPECT_EQ(files().count("addresses.json"), c.added.empty() ? 0u : 1u) << c.name;
        TearDown();
    }
}

// The box keeps each line it could not take under the group header it stood under: corrected
// and added again, the line lands in that group, not in the picker's. A line that stood under
// no header comes back as it was.
TEST_F(Import, KeptLinesStayUnderTheirGroups) {
    // The last character is swapped for a different one, so the address no longer parses. bad_btc
    // does the same behind a note.
    const std::string bad_ltc = LTC.substr(0, LTC.size() - 1) + (LTC.back() == 'y' ? "z" : "y");
    const std::string bad_btc = "打錯的 " + BTC.substr(0, BTC.size() - 1) + (BTC.back() == 'q' ? "p" : "q");
    // One character past MAX_LABEL_CHARS, so a line with this note is refused for its note, not
    // its address.
    const std::string long_note = std::string(store::MAX_LABEL_CHARS + 1, 'n');
    struct Case {
        const char* name;
        std::string box, box_after;
    };
    // Across these cases, kept lines lose surrounding spaces and a kept note line is rewritten
    // with a tab. A header whose lines were all taken (卡B) is dropped. Lines from a header met
    // twice gather under one header, and a loose header comes back in its full form.
    const std::vector<Case> cases = {
        {"a bad line under a header", "# 群組：卡A\n" + bad_ltc + "\n" + TRON, "# 群組：卡A\n" + bad_ltc},
        {"no header", "  " + bad_btc + "  \n" + TRON + "\nxyz", bad_btc + "\nxyz"},
        {"lines before, under and between headers",
         bad_btc + "\n# 群組：卡A\n" + TRON + "\n" + bad_ltc + "\n# 觀察：鯨魚\nxyz\n" + long_note + " " + DOGE +
             "\n# 群組：卡B\n" + XRP,
         bad_btc + "\n# 群組：卡A\n" + bad_ltc + "\n# 觀察：鯨魚\nxyz\n" + long_note + "\t" + DOGE},
        {"a group met again", "# 群組：卡A\nxyz\n# 群組：卡B\n" + TRON + "\n# 群組：卡A\nabc",
         "# 群組：卡A\nxyz\nabc"},
        {"a header written loosely", "#群組:卡A\n" + TRON + "\nxyz", "# 群組：卡A\nxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        app = app::App{};
        app.import_box.import_text = c.box;
        import_box_text();
        EXPECT_EQ(app.import_box.import_text, c.box_after);
        TearDown();
    }

    // Corrected and added again, it joins the group it was written under.
    SetUp();
    app = app::App{};
    // The picker names "我的錢包", yet the corrected line must join 卡A, the header it was kept under.
    app.import_box.import_group = "我的錢包";
    app.import_box.import_text = "# 群組：卡A\n" + bad_ltc + "\n" + TRON;
    import_box_text();
    const std::size_t at = app.import_box.import_text.find(bad_ltc);
    ASSERT_NE(at, std::string::npos);
    app.import_box.import_text.replace(at, bad_ltc.size(), LTC);
    import_box_text();
    ASSERT_EQ(app.records.addresses.size(), 2u);
    // Index 1 because TRON from the first pass is entry 0 in this fresh App.
    EXPECT_EQ(app.records.addresses[1].addr, LTC);
    EXPECT_EQ(app.records.addresses[1].group, "卡A");
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"已加入 1 個地址"});
    EXPECT_EQ(app.import_box.import_text, "");
    TearDown();
}

// A refused line is quoted in its notice by its start and its end when it is long, so that the
// reason and the window's buttons stay in view; the box keeps the whole line.
TEST_F(Import, LongRefusedLinesAreQuotedShort) {
    // Three bytes in UTF-8. The fourth case uses it to show the cut counts characters, so no
    // character is split.
    const std::string cjk = "錯";  // three bytes
    struct Case {
        const char* name;
        std::string line, quoted;
    };
    // Lines up to 89 characters are quoted whole. From 90 on, a line is quoted as its first 24
    // characters, an ellipsis, and its last 64.
    const std::vector<Case> cases = {
        {"ten thousand characters", std::string(10000, 'x'), std::string(24, 'x') + "…" + std::string(64, 'x')},
        {"just short enough", std::string(89, 'x'), std::string(89, 'x')},
        {"one more", std::string(90, 'x'), std::string(24, 'x') + "…" + std::string(64, 'x')},
        {"cut between characters, never inside one", [&] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += cjk;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 24; ++i) s += cjk;
             s += "…";
             for (int i = 0; i < 64; ++i) s += cjk;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        app = app::App{};
        // TRON comes first, so notice 0 is the added summary and notice 1 is the refusal under
        // test.
        app.import_box.import_text = TRON + "\n" + c.line;
        import_box_text();
        ASSERT_EQ(app.import_box.import_notices.size(), 2u);
        const std::string& notice = app.import_box.import_notices[1].text;
        // The quoted line is everything before the last arrow; the reason text follows it.
        EXPECT_EQ(notice.substr(0, notice.rfind("\u3000→ ")), c.quoted);
        EXPECT_GT(notice.size(), c.quoted.size() + 5) << "the reason follows";
        EXPECT_EQ(app.import_box.import_text, c.line);
        TearDown();
    }
}

// A blank picker, even one holding an ideographic space, falls back to "我的錢包". " 卡A" is used with
// its leading space as it stands.
TEST_F(Import, GroupsOfTheBox) {
    struct Case {
        std::string import_group;
        std::string group_of_plain_line;
    };
    for (const Case& c : {Case{"  \u3000", "我的錢包"}, Case{" 卡A", " 卡A"}, Case{"", "我的錢包"}}) {
        SetUp();
        app = app::App{};
        app.records.groups = {{"鯨魚", 1000000, false}};
        app.import_box.import_group = c.import_group;
        // The plain line takes the picker's group and XRP takes 鯨魚. The empty "空的組" header adds no
        // address.
        app.import_box.import_text = TRON + "\n# 觀察：鯨魚\n" + XRP + "\n# 觀察：空的組\n";
        import_box_text();
        ASSERT_EQ(app.records.addresses.size(), 2u);
        EXPECT_EQ(app.records.addresses[0].group, c.group_of_plain_line) << c.import_group;
        EXPECT_EQ(app.records.addresses[1].group, "鯨魚");
        // An existing group keeps its flags; a header without addresses still makes its group;
        // a group only an entry names is added too.
        std::vector<store::Group> groups = {{"鯨魚", 1000000, false}, {"空的組", 1000000, true},
                                            {c.group_of_plain_line, 1000000, false}};
        // 鯨魚 keeps its watch flag false although its header says 觀察. 空的組 is created watched. The
        // plain line's group is appended last.
        EXPECT_EQ(app.records.groups, groups);
        // load_groups reads the saved file back, so the groups were written as well as held.
        EXPECT_EQ(store::load_groups().size(), groups.size());
        TearDown();
    }
}

TEST_F(Import, SaveFailures) {
    // With saves broken, the import still updates memory. The address save's error becomes the
    // second notice in ERROR colour, and the group save's error goes to the status line.
    break_saves();
    app.import_box.import_text = "# 群組：新組\n" + TRON;
    import_box_text();
    EXPECT_EQ(app.records.addresses.size(), 1u) << "kept in memory";
    EXPECT_EQ(app.records.groups.size(), 1u);
    ASSERT_EQ(app.import_box.import_notices.size(), 2u);
    EXPECT_EQ(app.import_box.import_notices[0].text, "已加入 1 個地址");
    EXPECT_EQ(app.import_box.import_notices[1].text.rfind("建資料夾失敗：", 0), 0u) << "the address save goes to the notices";
    EXPECT_EQ(app.import_box.import_notices[1].color(), slot(zq_theme::ERROR));
    EXPECT_EQ(status_text().rfind("建資料夾失敗：", 0), 0u) << "the group save goes to the status line";
}

// The list grows only as far as its files can be read back: an import that would take it past
// the bounds adds nothing and keeps the box; a note too long stays in the box to be shortened.
TEST_F(Import, TheListsBounds) {
    // addresses and groups say how many are already listed; added is how many the import should
    // append.
    struct Case {
        const char* name;
        std::size_t addresses, groups;  // already listed
        std::string box;
        std::string notice;
        std::size_t added;
    };
    const std::string at_bound = std::to_string(store::MAX_ADDRESSES);
    const std::vector<Case> cases = {
        {"up to the address bound", store::MAX_ADDRESSES - 1, 1, TRON, "已加入 1 個地址", 1},
        {"one address too many", store::MAX_ADDRESSES - 1, 1, TRON + "\n" + XRP,
         "地址最多 " + at_bound + " 個：清單已有 " + std::to_string(store::MAX_ADDRESSES - 1) + " 個，這次的 2 個放不下，都沒有加入", 0},
        {"one group too many", 1, store::MAX_GROUPS, "# 群組：新組\n" + TRON,
         "群組最多 " + std::to_string(store::MAX_GROUPS) + " 個：已有 " + std::to_string(store::MAX_GROUPS) +
             " 個，這次的 1 個新群組放不下，都沒有加入", 0},
        {"the longest note", 1, 1, std::string(store::MAX_LABEL_CHARS, 'n') + " " + TRON, "已加入 1 個地址", 1},
        {"a note too long, quoted short", 1, 1, std::string(store::MAX_LABEL_CHARS + 1, 'n') + " " + TRON,
         std::string(24, 'n') + "…" + std::string(29, 'n') + "\t" + TRON + "\u3000→ 備註最多 400 個字", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        app = app::App{};
        app.records.groups = {{"我的錢包", 1000000, false}};
        // Pads the groups with "組1", "組2", … up to the count the case asks for.
        for (std::size_t i = 1; i < c.groups; ++i) app.records.groups.push_back({"組" + std::to_string(i), 1000000, false});
        // Fills with copies of one BTC entry; only the count matters to the bound.
        app.records.addresses.assign(c.addresses, entry(BTC, "我的錢包"));
        app.import_box.import_text = c.box;
        import_box_text();
        ASSERT_FALSE(app.import_box.import_notices.empty());
        EXPECT_EQ(app.import_box.import_notices[0].text, c.notice);
        EXPECT_EQ(app.records.addresses.size(), c.addresses + c.added);
        EXPECT_EQ(app.records.groups.size(), c.groups);
        // When nothing is added, neither addresses.json is written nor is the box emptied.
        if (c.added == 0) {
            EXPECT_FALSE(files().count("addresses.json")) << "nothing saved";
            EXPECT_NE(app.import_box.import_text, "") << "the box keeps what was not added";
        }
        TearDown();
    }
}
