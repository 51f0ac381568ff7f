/*
 * Checks the text forms of an address list and the parser that reads them back. address_list_text
 * writes a CRLF file: a title line, then one header per group bucket that has entries, in the
 * order group_buckets gives. address_list_qr_pages splits the same content into LF pages under a
 * numbered title, each page's body under a byte bound. parse_address_list, parse_group_header and
 * list_group_headers read such text back. Most tests feed the writers' output to the parser, so
 * entries, groups and notes must survive the round trip. lines_in_their_groups rebuilds text from
 * lines tagged with the header they stood under.
 */
#include "store/list_text.h"

#include <gtest/gtest.h>

#include "chains/address.h"

using namespace store;

namespace store {
// gtest finds this printer by argument-dependent lookup only because it sits in namespace store,
// so a failed comparison shows label, address and group; the cold flag is not printed.
void PrintTo(const AddressEntry& e, std::ostream* os) { *os << "{" << e.label << " | " << e.addr << " | " << e.group << "}"; }
}  // namespace store

namespace {

// Valid addresses of several chains used as input; the line with the bad checksum in ListParse is
// BECH with its last character changed.
const std::string BTC1 = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";
const std::string BTC3 = "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy";
const std::string BECH = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
const std::string TRX = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
const std::string XRP = "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh";
// The first line address_list_text writes; the file tests build their expected text as TITLE
// followed by CRLF.
const std::string TITLE = "# 青嵐-數位資產地址巡檢器　地址清單（備註<Tab>地址）";

// Fields go in aggregate order label, address, group, cold; cold defaults to false because the
// text forms never carry it.
AddressEntry entry(std::string label, std::string addr, std::string group, bool cold = false) {
    return AddressEntry{std::move(label), std::move(addr), std::move(group), cold};
}

// Sixty valid EVM addresses (all lower case, so no checksum case to get right).
std::string evm_address(int i) {
    // 43 bytes hold 0x, 40 hex digits and the terminating NUL; i = 0 gives 0x followed by 39 zeros
    // and a 1.
    char buf[43];
    std::snprintf(buf, sizeof buf, "0x%040x", i + 1);
    return buf;
}

}  // namespace

// Groups are written in the order of groups and entries in input order within a group; a group
// with no entries (空的) gets no header. A group whose flag is true gets the 觀察 header, the others
// 群組. An empty label leaves the line starting with a tab, and no entries leaves the title alone.
TEST(ListText, FileTextByGroup) {
    std::vector<Group> groups = {{"卡A", 1e6, false}, {"鯨魚", 5e6, true}, {"空的", 1e6, false}};
    std::vector<AddressEntry> entries = {entry("主", BTC1, "卡A"), entry("鯨一", EVM, "鯨魚", true),
                                         entry("", BECH, "卡A")};
    EXPECT_EQ(address_list_text(entries, groups), TITLE + "\r\n" + "# 群組：卡A\r\n" + "主\t" + BTC1 + "\r\n" +
                                                      "\t" + BECH + "\r\n" + "# 觀察：鯨魚\r\n" + "鯨一\t" + EVM +
                                                      "\r\n");
    EXPECT_EQ(address_list_text({}, groups), TITLE + "\r\n");
}

// group_buckets keeps the given order of groups (B before A, not sorted). A group named only by
// entries comes after them, under an ordinary 群組 header, with its entries in input order (x before
// w).
TEST(ListText, GroupsOnlyEntriesNameComeLastAsOrdinaryGroups) {
    std::vector<Group> groups = {{"B", 1e6, true}, {"A", 1e6, false}};
    std::vector<AddressEntry> entries = {entry("x", BTC1, "孤兒"), entry("y", BTC3, "A"), entry("z", TRX, "B"),
                                         entry("w", XRP, "孤兒")};
    auto buckets = group_buckets(entries, groups);
    ASSERT_EQ(buckets.size(), 3u);
    EXPECT_EQ(buckets[0].name, "B");
    EXPECT_EQ(buckets[1].name, "A");
    EXPECT_EQ(buckets[2].name, "孤兒");
    ASSERT_EQ(buckets[2].entries.size(), 2u);
    EXPECT_EQ(buckets[2].entries[1]->addr, XRP);
    EXPECT_EQ(address_list_text(entries, groups),
              TITLE + "\r\n# 觀察：B\r\nz\t" + TRX + "\r\n# 群組：A\r\ny\t" + BTC3 + "\r\n# 群組：孤兒\r\nx\t" + BTC1 +
                  "\r\nw\t" + XRP + "\r\n");
}

// Tab, LF and CR in a label each become one space, so a label cannot break the line or the
// label-tab-address split; the address is written unchanged, leading space included.
TEST(ListText, LabelControlCharactersBecomeSpaces) {
    std::vector<AddressEntry> entries = {entry("a\tb\nc\rd", " " + BTC1, "G")};
    EXPECT_EQ(address_list_text(entries, {}), TITLE + "\r\n# 群組：G\r\na b c d\t " + BTC1 + "\r\n");
}

// Even with nothing to list, one page is produced; page titles use LF rather than the file's CRLF
// and count pages as page/total.
TEST(QrPages, EmptyListGivesOneTitlePage) {
    auto pages = address_list_qr_pages({}, {});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], "# 青嵐地址清單 1/1\n");
}

// 45 entries of roughly 50 bytes each are well over one 700-byte body, so at least two pages must
// come out.
TEST(QrPages, PagesStayUnderTheBoundAndRepeatTheHeader) {
    std::vector<Group> groups = {{"卡A", 1e6, false}, {"鯨魚", 1e6, true}};
    std::vector<AddressEntry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(entry("備註" + std::to_string(i), evm_address(i), "卡A"));
    for (int i = 40; i < 45; ++i) entries.push_back(entry("w" + std::to_string(i), evm_address(i), "鯨魚"));
    auto pages = address_list_qr_pages(entries, groups);
    ASSERT_GE(pages.size(), 2u);
    std::vector<AddressEntry> read_back;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string title = "# 青嵐地址清單 " + std::to_string(i + 1) + "/" + std::to_string(pages.size()) + "\n";
        // rfind(title, 0) == 0 checks that the page starts with its own title, numbered i + 1 of
        // pages.size().
        ASSERT_EQ(pages[i].rfind(title, 0), 0u) << pages[i];
        std::string body = pages[i].substr(title.size());
        // The bound applies to the body after the title: under 700 bytes.
        EXPECT_LT(body.size(), 700u);
        // A page body starts with the header of its first entry's group, repeated when a group
        // continues from the previous page, so a page parsed alone still assigns groups.
        EXPECT_TRUE(body.rfind("# 群組：卡A\n", 0) == 0 || body.rfind("# 觀察：鯨魚\n", 0) == 0) << body;
        EXPECT_NE(body.back(), '\n');
        // A header never ends a page.
        auto last_line = body.substr(body.rfind('\n') + 1);
        EXPECT_NE(last_line.front(), '#');
        // Parsing each page alone and joining the results in page order must give back exactly the
        // input entries, so no entry is split, dropped or duplicated across pages.
        auto parsed = parse_address_list(pages[i]);
        EXPECT_TRUE(parsed.rejected.empty());
        read_back.insert(read_back.end(), parsed.entries.begin(), parsed.entries.end());
    }
    EXPECT_EQ(read_back, entries);
}

// An entry whose line alone exceeds the bound goes on a page by itself under its group header,
// which pushes the entries before and after it onto their own pages: three entries, three pages.
TEST(QrPages, OverlongEntryGetsAPageOfItsOwn) {
    std::vector<AddressEntry> entries = {entry("a", BTC1, "G"), entry(std::string(700, 'x'), BTC3, "G"),
                                         entry("c", BECH, "G")};
    auto pages = address_list_qr_pages(entries, {});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], "# 青嵐地址清單 1/3\n# 群組：G\na\t" + BTC1);
    EXPECT_EQ(pages[1], "# 青嵐地址清單 2/3\n# 群組：G\n" + std::string(700, 'x') + "\t" + BTC3);
    EXPECT_EQ(pages[2], "# 青嵐地址清單 3/3\n# 群組：G\nc\t" + BECH);
    // Alone on the first page it stays there: a page is never left empty.
    auto alone = address_list_qr_pages({entry(std::string(800, 'y'), BTC1, "G")}, {});
    // Here no earlier entry shares the page, so the overlong entry is not moved and only one page
    // results.
    ASSERT_EQ(alone.size(), 1u);
}

// Worked numbers: used = 12+1+600+1+34+1 = 649 for the first header and entry line. The pending
// header takes 13 more, so line_len = 38 and label2 has 38-1-34 = 3 bytes. With no trailing
// newline, the body is then exactly 700 bytes, which the bound rejects, giving two pages.
TEST(QrPages, BoundCountsTheHeaderStillToBeWritten) {
    // used after "# 群組：G\n" (12 + 1 bytes) and a first entry; the next group's header is pending.
    const std::string h1 = "# 群組：G";
    ASSERT_EQ(h1.size(), 12u);
    std::string l1 = std::string(600, 'a');
    std::size_t used = h1.size() + 1 + l1.size() + 1 + BTC1.size() + 1;  // "a…a\t<addr>\n"
    // Second group's header "# 群組：H" (12 bytes + 1) plus a line that lands exactly on 700.
    std::size_t line_len = 700 - used - 13;
    std::string label2(line_len - 1 - BTC3.size(), 'b');
    auto pages = address_list_qr_pages({entry(l1, BTC1, "G"), entry(label2, BTC3, "H")}, {});
    EXPECT_EQ(pages.size(), 2u);
    // With a 2-byte label the body is 699 bytes, under the bound, so both groups share one page.
    label2.pop_back();  // 699: still fits
    pages = address_list_qr_pages({entry(l1, BTC1, "G"), entry(label2, BTC3, "H")}, {});
    EXPECT_EQ(pages.size(), 1u);
}

// Accepted: an ASCII colon, a full-width colon or none; ASCII and ideographic spaces around the
// parts; leading spaces and byte order marks. The name is trimmed but keeps inner spaces. The
// length limit counts characters, not bytes: 40 x or 40 CJK characters (120 bytes) pass, 41 of
// either fail. An empty name, a missing #, title lines and other words after # give no header.
TEST(GroupHeaderParse, TableOfCases) {
    struct Case {
        std::string line;
        std::optional<GroupHeader> want;
    } cases[] = {
        {"# 群組：卡A", GroupHeader{"卡A", false}},
        {"# 群組:卡B", GroupHeader{"卡B", false}},
        {"# 觀察：鯨魚", GroupHeader{"鯨魚", true}},
        {"#觀察鯨魚", GroupHeader{"鯨魚", true}},
        {"# 觀察\u3000鯨魚", GroupHeader{"鯨魚", true}},
        {"  \xEF\xBB\xBF\xEF\xBB\xBF#  群組 : ：\u3000 名 字 \u3000", GroupHeader{"名 字", false}},
        {"# 群組：" + std::string(40, 'x'), GroupHeader{std::string(40, 'x'), false}},
        {"# 群組：" + std::string(41, 'x'), std::nullopt},
        {"# 群組：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
         GroupHeader{"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", false}},
        {"# 群組：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", std::nullopt},
        {"# 群組： :：\u3000", std::nullopt},
        {"# 群組", std::nullopt},
        {"# 青嵐地址清單 1/2", std::nullopt},
        {TITLE, std::nullopt},
        {"群組：卡A", std::nullopt},
        {"# 組群：卡A", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_group_header(c.line), c.want) << c.line;
}

// Headers are listed once per name in first-seen order. A later header with the same name but the
// other kind is ignored, so 卡A stays a 群組 group and 鯨魚 a 觀察 one. Mixed LF and CRLF endings are
// accepted.
TEST(GroupHeaderParse, FirstHeaderOfANameWins) {
    auto headers = list_group_headers("# 群組：卡A\n# 觀察：卡A\r\n# 觀察：鯨魚\n# 群組：鯨魚");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0], (GroupHeader{"卡A", false}));
    EXPECT_EQ(headers[1], (GroupHeader{"鯨魚", true}));
}

// Lines before any header get group "". A note may precede the address after a space, or follow it
// after a full-width comma, a semicolon or a comma. Separators inside a note become single spaces
// and outer spaces are trimmed. Blank lines and # lines that are not headers are skipped without a
// rejection. With two addresses on a line, the first is the entry and the second its note.
TEST(ListParse, LabelsGroupsAndRejections) {
    const std::string text = BTC1 + "\n"                                // before any header: group ""
                             "# 群組：卡A\n"
                             "冷錢包 BTC " + BTC3 + "\n"
                             + EVM + "，交易所\n"
                             + TRX + ";備用\n"
                             + XRP + ",  舊的, 錢包 \n"
                             "  \n"
                             "# 只是說明\n"
                             ",;，;,\n"
                             "hello\n"
                             "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5 備註 x\n"
                             + BECH + " " + BTC1 + "\n";
    auto parsed = parse_address_list(text);
    std::vector<AddressEntry> want = {
        entry("", BTC1, ""),         entry("冷錢包 BTC", BTC3, "卡A"), entry("交易所", EVM, "卡A"),
        entry("備用", TRX, "卡A"),   entry("舊的 錢包", XRP, "卡A"),   entry(BTC1, BECH, "卡A"),
    };
    EXPECT_EQ(parsed.entries, want);
    // Each rejection is the line, an ideographic space, an arrow and the reason; for an
    // unrecognised word the reason is classify_address's own error text.
    std::vector<std::string> rejected = {
        ",;，;,\u3000→ 看不懂",
        "hello\u3000→ " + *chains::classify_address("hello").error,
        "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5 備註 x\u3000→ BTC bc1 地址的校驗碼不對（可能抄錯字）",
    };
    EXPECT_EQ(parsed.rejected, rejected);
}

// A leading byte order mark, CRLF endings and a trailing CRLF must give the same entries,
// rejections and headers as the plain LF text.
TEST(ListParse, ByteOrderMarkAndCrLfChangeNothing) {
    const std::string plain = "# 觀察：鯨魚\n鯨一\t" + EVM + "\nhello\n# 群組：卡A\n" + BTC1 + " 主";
    std::string crlf;
    for (char c : plain) {
        // Inserting CR before each LF turns the plain text into CRLF text.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    auto a = parse_address_list(plain);
    for (const std::string& other : {"\xEF\xBB\xBF" + plain, crlf, "\xEF\xBB\xBF" + crlf + "\r\n"}) {
        auto b = parse_address_list(other);
        EXPECT_EQ(a.entries, b.entries);
        EXPECT_EQ(a.rejected, b.rejected);
        EXPECT_EQ(list_group_headers(plain), list_group_headers(other));
    }
    ASSERT_EQ(a.entries.size(), 2u);
    // The note after the address (主) is kept, and the entry lands in 卡A, the header just before
    // it.
    EXPECT_EQ(a.entries[1], entry("主", BTC1, "卡A"));
}

// The exported file, with a byte order mark added, parses without rejections. Entries come back in
// group_buckets order, not input order, and 其他, a group named only by an entry, is listed last as
// a 群組 header.
TEST(ListParse, ExportRoundTrip) {
    std::vector<Group> groups = {{"我的錢包", 1e6, false}, {"鯨魚", 5e6, true}, {"交易所", 1e6, false}};
    std::vector<AddressEntry> entries = {entry("主錢包", BTC1, "我的錢包"), entry("", BECH, "我的錢包"),
                                         entry("大戶 一號", EVM, "鯨魚"),   entry("幣安 提領", TRX, "交易所"),
                                         entry("XRP", XRP, "我的錢包"),     entry("孤", BTC3, "其他")};
    std::string file = "\xEF\xBB\xBF" + address_list_text(entries, groups);
    auto parsed = parse_address_list(file);
    EXPECT_TRUE(parsed.rejected.empty());
    // Entries come back grouped, each with its note and group.
    std::vector<AddressEntry> want;
    for (const auto& b : group_buckets(entries, groups))
        for (const auto* e : b.entries) want.push_back(*e);
    EXPECT_EQ(parsed.entries, want);
    std::vector<GroupHeader> headers = {{"我的錢包", false}, {"鯨魚", true}, {"交易所", false}, {"其他", false}};
    EXPECT_EQ(list_group_headers(file), headers);
    // Cold flags do not travel: parsed entries are never cold.
    entries[0].cold = true;
    EXPECT_FALSE(parse_address_list(address_list_text(entries, groups)).entries[0].cold);
}

// Every entry must come back from the list file and from the QR pages with its address, its
// group and its note's words, whatever the note holds.
TEST(ListParse, AwkwardLabelsReadBackFromTheFileAndThePages) {
    // Each case pairs a note with the words the parser returns for it. Tabs and ideographic spaces
    // collapse to one space, commas and semicolons become spaces, and outer spaces and a leading
    // newline are dropped. Notes that start with # or look like addresses or headers keep their
    // text.
    struct Case {
        std::string note, words;  // words: the note as the parser gives notes back
    };
    const std::vector<Case> cases = {
        {"#1 冷錢包", "#1 冷錢包"},
        {"#", "#"},
        {"# 群組：假的", "# 群組：假的"},  // would otherwise switch the group of the lines after it
        {"\n#2 換行", "#2 換行"},
        {"\xEF\xBB\xBF#3", "\xEF\xBB\xBF#3"},
        {BTC3, BTC3},  // a note that is itself an address
        {"轉給 " + TRX + " 的", "轉給 " + TRX + " 的"},
        {"a\tb\t\tc", "a b c"},
        {"冷錢包　BTC　備用", "冷錢包 BTC 備用"},
        {"🧊 冷錢包 👛", "🧊 冷錢包 👛"},
        {"", ""},
        {"  x，y;z,w ", "x y z w"},
        {"主錢包", "主錢包"},
    };
    std::vector<Group> groups = {{"卡A", 1e6, false}, {"鯨魚", 5e6, true}};
    std::vector<AddressEntry> entries, want;
    // Each case gives two entries, evm_address(i) and evm_address(i + 20), in 卡A for even i and 鯨魚
    // for odd i. For i = 5, whose note is BTC3, the second entry is BTC1, so that note sits on a
    // BTC address and an EVM one. With the entry whose note is its own address, that makes 27
    // entries.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string group = i % 2 ? "鯨魚" : "卡A";
        // The note that is an address sits on an entry of the same chain as well as of another.
        entries.push_back(entry(cases[i].note, evm_address(static_cast<int>(i)), group));
        entries.push_back(entry(cases[i].note, i == 5 ? BTC1 : evm_address(static_cast<int>(i) + 20), group));
    }
    entries.push_back(entry(BTC1, BTC1, "卡A"));  // a note that is the entry's own address
    // The expected list follows group_buckets order, with each note replaced by its parsed words;
    // the BTC1 note matches no case and stays as written.
    for (const auto& b : group_buckets(entries, groups))
        for (const auto* e : b.entries) {
            AddressEntry w = *e;
            for (const auto& c : cases)
                if (c.note == e->label) w.label = c.words;
            want.push_back(w);
        }

    const std::string file = address_list_text(entries, groups);
    auto from_file = parse_address_list(file);
    EXPECT_TRUE(from_file.rejected.empty());
    EXPECT_EQ(from_file.entries, want);
    EXPECT_EQ(list_group_headers(file), (std::vector<GroupHeader>{{"卡A", false}, {"鯨魚", true}}));

    std::vector<AddressEntry> from_pages;
    // The QR pages must read back to the same list as the file.
    for (const auto& page : address_list_qr_pages(entries, groups)) {
        auto parsed = parse_address_list(page);
        EXPECT_TRUE(parsed.rejected.empty());
        from_pages.insert(from_pages.end(), parsed.entries.begin(), parsed.entries.end());
    }
    EXPECT_EQ(from_pages, want);

    // Ordinary notes keep the usual "note<TAB>address" form; only the awkward ones move.
    EXPECT_NE(file.find("\r\n主錢包\t" + evm_address(12) + "\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\n" + evm_address(0) + "\t#1 冷錢包\r\n"), std::string::npos);
}

// A long text is read in runs of lines side by side: what it gives is what reading it line by
// line gives, groups carried across the runs' borders (headers just before and after them,
// entries before a run's first header).
TEST(ListParse, ALongTextReadsAsItsLinesOneByOne) {
    // Line kinds: entries with and without notes, a header, a bad address, a blank line, a 觀察
    // header, an address followed by a note, and a # comment. (i * 7) % 8 visits all eight kinds
    // because 7 and 8 share no factor.
    const std::vector<std::string> kinds = {"冷 " + BTC1, EVM, "# 群組：卡A", "壞掉的一行 1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNb",
                                            "", "# 觀察：鯨魚", TRX + " 地址在前", "# 註解"};
    std::string text;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 20011; ++i) {
        // Headers at and around the places a text of this length is cut at.
        const bool border = i % 5003 == 0 || i % 5002 == 0 || i % 4096 == 0;
        lines.push_back(border ? "# 群組：第" + std::to_string(i) + "行" : kinds[(i * 7) % kinds.size()]);
        // Every third line (i % 3 == 0) ends in CRLF and the rest in LF, so mixed endings also
        // fall across the cut points.
        text += lines.back() + (i % 3 ? "\n" : "\r\n");
    }
    ParsedList expected;
    std::string group;
    std::optional<GroupHeader> header;
    // The expected result parses each line on its own, then sets the group and place from the last
    // header seen, which is what reading the whole text line by line gives.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto h = parse_group_header(lines[i])) {
            group = h->name;
            header = h;
        }
        ParsedList one = parse_address_list(lines[i]);
        for (AddressEntry& e : one.entries) {
            e.group = group;
            expected.entries.push_back(e);
            // Each place pairs the line index with the header governing that line.
            expected.entry_places.push_back({i, header});
        }
        for (std::string& r : one.rejected) {
            expected.rejected.push_back(r);
            expected.rejected_places.push_back({i, header});
        }
    }
    const ParsedList parsed = parse_address_list(text);
    EXPECT_EQ(parsed.entries, expected.entries);
    EXPECT_EQ(parsed.rejected, expected.rejected);
    EXPECT_TRUE(parsed.entry_places == expected.entry_places);
    EXPECT_TRUE(parsed.rejected_places == expected.rejected_places);
    // The minimum counts ensure the text actually produces many entries and rejections, so the
    // equalities are not met by two nearly empty results.
    EXPECT_GT(parsed.entries.size(), 5000u);
    EXPECT_GT(parsed.rejected.size(), 1000u);
}

// Lines taken out of a text come back each under the header it stood under, in their order,
// a header written again only where the group changes.
TEST(ListParse, LinesComeBackInTheirGroups) {
    const std::optional<GroupHeader> none, card = GroupHeader{"卡A", false}, whales = GroupHeader{"鯨魚", true};
    // A PlacedLine holds a line index, the header the line stood under (none for lines before any
    // header) and its text.
    const auto at = [](std::size_t line, const std::optional<GroupHeader>& under, const char* text) {
        return PlacedLine{LinePlace{line, under}, text};
    };
    struct Case {
        const char* name;
        std::vector<PlacedLine> lines;
        std::string text;
    };
    // Lines are put in line-index order whatever their input order and joined by LF, with no
    // trailing LF. A header is written only when a line's header differs from the previous line's,
    // so card is written again after whales, and no header precedes lines under none.
    const std::vector<Case> cases = {
        {"none under a header", {at(0, none, "a"), at(3, none, "b")}, "a\nb"},
        {"a header for each group, in line order",
         {at(9, whales, "c"), at(1, none, "a"), at(4, card, "b"), at(12, whales, "d")},
         "a\n# 群組：卡A\nb\n# 觀察：鯨魚\nc\nd"},
        {"a group met again", {at(2, card, "a"), at(5, whales, "b"), at(8, card, "c")},
         "# 群組：卡A\na\n# 觀察：鯨魚\nb\n# 群組：卡A\nc"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_in_their_groups(c.lines), c.text) << c.name;

    // Read back, each line of a text rebuilt so is in the group it had.
    const std::string text = BTC1 + "\n# 群組：卡A\n" + EVM + "\n#群組:鯨魚\nx\n" + TRX + "\n# 觀察：卡A\n" + XRP;
    const ParsedList parsed = parse_address_list(text);
    std::vector<PlacedLine> lines;
    for (std::size_t i = 0; i < parsed.entries.size(); ++i)
        lines.push_back({parsed.entry_places[i], list_entry_line(parsed.entries[i])});
    const std::string rebuilt = lines_in_their_groups(lines);
    EXPECT_EQ(parse_address_list(rebuilt).entries, parsed.entries) << rebuilt;
    EXPECT_EQ(list_group_headers(rebuilt), list_group_headers(text)) << rebuilt;
}
