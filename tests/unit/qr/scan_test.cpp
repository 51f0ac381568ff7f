#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pictures.h"
#include "qr/decode.h"
#include "qr/link_forms.h"
#include "qr/scan.h"
#include "store/list_text.h"

namespace {

const std::string BTC = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";
const std::string BECH = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
const std::string ETH = "0x52908400098527886E0F7030069857D2E4169EE7";
const std::string ETH2 = "0x8617E340B3D01FA5F11F306F4090FD50E238070D";
const std::string USDT = "0xdAC17F958D2ee523a2206206994597C13D831ec7";
const std::string TRON = "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t";
const std::string XRP = "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh";

std::vector<std::string> addrs(const std::vector<store::AddressEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.addr);
    return out;
}

TEST(LinkForms, OneTextGivesItsAddress) {
    struct Case {
        std::string text;
        std::string addr;  // "" = no address: the text comes back untouched
    };
    const Case cases[] = {
        {BTC, BTC},
        {"  " + BECH + " \r\n", BECH},
        {"\u3000" + TRON + "\u3000", TRON},
        {"bitcoin:" + BTC + "?amount=0.01&label=x", BTC},
        {"BITCOIN:" + BECH + "?amount=1", BECH},
        {"ethereum:" + ETH + "@56", ETH},
        {"ethereum:pay-" + ETH + "@1?value=1e18", ETH},
        // The recipient named after "address=" wins over the token contract after "ethereum:".
        {"ethereum:" + USDT + "@1/transfer?address=" + ETH2 + "&uint256=1e6", ETH2},
        {"https://wallet.example/send?address=" + BECH + "&amount=1", BECH},
        // Starting with 0x: the ':' later on does not cut the text.
        {ETH + ":more:after", ETH},
        {"0X" + ETH.substr(2) + ":x", "0X" + ETH.substr(2)},
        {"tron://pay-pay-" + TRON + "?amount=3", TRON},
        {"xrpl:" + XRP + "?dt=7", XRP},
        {"Send to " + TRON + " please", TRON},
        {"memo: short then " + XRP + ".", XRP},
        {"#tag " + BTC, BTC},  // a '#' text without list entries still goes through the link forms
        {BTC.substr(0, 33) + "b", ""},
        {" https://example.org/wallet ", ""},
        {"hello\nworld", ""},
        {"# 不是清單", ""},
        {"", ""},
        {"address=", ""},
        {"bitcoin:", ""},
        {"pay-pay-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qr::QrScan got = qr::read_decoded_text(c.text);
        EXPECT_TRUE(got.headers.empty());
        if (c.addr.empty()) {
            EXPECT_TRUE(got.entries.empty());
            EXPECT_EQ(got.texts, std::vector<std::string>{c.text});
        } else {
            ASSERT_EQ(got.entries.size(), 1u);
            EXPECT_EQ(got.entries[0], (store::AddressEntry{"", c.addr, "", false}));
            EXPECT_TRUE(got.texts.empty());
        }
    }
}

TEST(LinkForms, CandidatesInOrder) {
    auto c = qr::link_candidates("ethereum:pay-0xAB@1?address=QQ&x=" + std::string(26, 'z'));
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1], "QQ");
    EXPECT_EQ(c[2], "0xAB");
    EXPECT_EQ(c[3], std::string(26, 'z'));
    EXPECT_EQ(qr::link_candidates("a:///b").at(1), "b");
    EXPECT_EQ(qr::link_candidates(std::string(25, 'a')).size(), 2u);  // a run of 25 is not tried
}

TEST(LinkForms, ListTexts) {
    // Two lines: read as a list; notes before or after the address.
    auto two = qr::read_decoded_text("冷錢包 " + BTC + "\n" + ETH + "，熱錢包\n");
    EXPECT_EQ(two.entries, (std::vector<store::AddressEntry>{{"冷錢包", BTC, "", false}, {"熱錢包", ETH, "", false}}));
    EXPECT_TRUE(two.texts.empty());

    // A page with a watch header: entries carry the group, the header its watch flag.
    auto page = qr::read_decoded_text("# 青嵐地址清單 1/1\n# 觀察：鯨魚\n大戶\t" + TRON + "\n壞的\tnot-an-address");
    EXPECT_EQ(page.entries, (std::vector<store::AddressEntry>{{"大戶", TRON, "鯨魚", false}}));
    EXPECT_EQ(page.headers, (std::vector<store::GroupHeader>{{"鯨魚", true}}));
    EXPECT_TRUE(page.texts.empty());

    // Two lines without any address: the whole text, untrimmed, is an other text.
    const std::string none = " first line\nsecond line \n";
    auto n = qr::read_decoded_text(none);
    EXPECT_TRUE(n.entries.empty());
    EXPECT_EQ(n.texts, std::vector<std::string>{none});

    // A list text whose lines hold no address falls back to the link forms of the whole text.
    auto fallback = qr::read_decoded_text("see below\nbitcoin:" + BTC + "?amount=1");
    EXPECT_EQ(addrs(fallback.entries), std::vector<std::string>{BTC});
}

qr::GrayImage side_by_side(const std::vector<std::string>& texts, unsigned scale = 4) {
    std::vector<qr::GrayImage> codes;
    std::size_t w = 20, h = 0;
    for (const auto& t : texts) {
        codes.push_back(qrtest::code(t, scale));
        w += codes.back().width + 20;
        h = std::max(h, codes.back().height);
    }
    auto canvas = qrtest::blank(w, h + 40, 250);
    std::size_t x = 20;
    for (const auto& c : codes) {
        qrtest::paste(canvas, c, x, 20);
        x += c.width + 20;
    }
    return canvas;
}

TEST(Scan, BareAddress) {
    auto scan = qr::scan_image(qrtest::code(BECH, 4));
    EXPECT_EQ(scan.entries, (std::vector<store::AddressEntry>{{"", BECH, "", false}}));
    EXPECT_TRUE(scan.texts.empty());
    EXPECT_TRUE(scan.headers.empty());
}

TEST(Scan, SeveralCodesMerge) {
    // Two payment links: both addresses.
    auto two = qr::scan_image(side_by_side({"bitcoin:" + BTC + "?amount=0.01", "ethereum:" + ETH + "@1"}));
    auto got = addrs(two.entries);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{ETH, BTC}));

    // The same address twice (as a link and bare) gives one entry; a web address is an other
    // text; the same text in two codes counts once.
    auto mixed = qr::scan_image(side_by_side({"bitcoin:" + TRON, TRON, "https://example.org/x ", "https://example.org/x "}));
    EXPECT_EQ(addrs(mixed.entries), std::vector<std::string>{TRON});
    EXPECT_EQ(mixed.texts, std::vector<std::string>{"https://example.org/x "});

    auto empty = qr::scan_image(qrtest::blank(640, 480));
    EXPECT_TRUE(empty.entries.empty() && empty.texts.empty() && empty.headers.empty());
}

TEST(Scan, AddressListPagesReadBack) {
    std::vector<store::AddressEntry> entries = {
        {"卡A 主要", BTC, "卡A", false}, {"", BECH, "卡A", true}, {"大戶", ETH, "鯨魚", false}};
    std::vector<store::Group> groups = {{"卡A", 1e6, false}, {"鯨魚", 1e6, true}};
    auto pages = store::address_list_qr_pages(entries, groups);
    ASSERT_EQ(pages.size(), 1u);

    auto img = qr::render_qr_image(pages[0], 3);
    ASSERT_TRUE(img);
    EXPECT_EQ(qr::decode_all(*img), std::vector<std::string>{pages[0]});
    auto scan = qr::scan_image(*img);
    std::vector<store::AddressEntry> want = entries;
    for (auto& e : want) e.cold = false;  // the cold flag does not travel
    EXPECT_EQ(scan.entries, want);
    EXPECT_EQ(scan.headers, (std::vector<store::GroupHeader>{{"卡A", false}, {"鯨魚", true}}));
    EXPECT_TRUE(scan.texts.empty());

    // A long list splits into pages; every page reads back to its own entries, and together
    // they are the whole list.
    std::vector<store::AddressEntry> many;
    const std::string pool[] = {BTC, BECH, ETH, ETH2, USDT, TRON, XRP};
    for (int i = 0; i < 40; ++i) many.push_back({"錢包" + std::to_string(i), pool[i % 7], "卡A", false});
    auto long_pages = store::address_list_qr_pages(many, groups);
    ASSERT_GE(long_pages.size(), 2u);
    std::vector<std::string> seen;
    for (const auto& p : long_pages) {
        auto page_img = qr::render_qr_image(p, 3);
        ASSERT_TRUE(page_img);
        auto page_scan = qr::scan_image(*page_img);
        EXPECT_EQ(page_scan.headers, (std::vector<store::GroupHeader>{{"卡A", false}}));
        for (const auto& e : page_scan.entries) {
            EXPECT_EQ(e.group, "卡A");
            seen.push_back(e.label);
        }
    }
    // Addresses repeat across the 40 entries, so each page keeps only the first of each.
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "錢包0");
}

TEST(Scan, RetriesOnceAtDoubleSize) {
    // About 1.4 pixels a module (228 pixels shrunk to 82): too fine for the first pass,
    // readable when doubled.
    const std::string link = "ethereum:" + USDT + "@1/transfer?address=" + ETH2 + "&uint256=1e6";
    auto fine = qrtest::code(link, 4);
    ASSERT_EQ(fine.width, 228u);
    auto picture = qrtest::scaled_down(fine, 82);
    ASSERT_TRUE(qr::decode_all(picture).empty()) << "the reader takes the fine picture at once: it shows no retry";
    auto scan = qr::scan_image(picture);
    EXPECT_EQ(addrs(scan.entries), std::vector<std::string>{ETH2});
}

TEST(Scan, CliViewLeavesHeadersOut) {
    auto cli = qr::scan_for_cli(qrtest::code("# 群組：卡B\n備註\t" + XRP, 4));
    EXPECT_EQ(cli.entries, (std::vector<store::AddressEntry>{{"備註", XRP, "卡B", false}}));
    EXPECT_TRUE(cli.texts.empty());
}

}  // namespace
