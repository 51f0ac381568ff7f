/*
 * Runs the QR block of the offline self-test. Each text is rendered to a gray picture with
 * render_qr_image and read back with scan_image, and the addresses or plain texts found are
 * compared with what went in. Beyond single codes, one picture is built from two codes, and one
 * picture is wrapped as a clipboard bitmap and turned back into gray through dib_to_gray. Address
 * lists are exported as QR pages whose labels, groups and group headers must survive the round
 * trip. Each check appends one result, so the order of the add_check calls is the order of the
 * report.
 */
#include "selftest/qr_checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qr/encode.h"
#include "qr/pictures/dib.h"
#include "qr/scan.h"
#include "selftest/samples.h"
#include "store/list_text.h"
#include "store/records.h"

namespace qr {

namespace {

using selftest::add_check;
using selftest::CheckList;

constexpr const char* kWebSample = "https://example.com/wallet/help";

// Exactly one entry, and it must be the wanted address; a duplicate second entry of the same
// address fails as well.
bool single_address(const std::vector<std::string>& found, const std::string& want) {
    return found.size() == 1 && found[0] == want;
}

// Two codes side by side, top-aligned, with a 40-pixel white gap between their quiet zones.
GrayImage side_by_side(const GrayImage& a, const GrayImage& b) {
    // Every pixel starts white (255), so the gap and the area below the shorter picture stay
    // blank; widths 100 and 120 give 100 + 40 + 120 = 260.
    GrayImage out;
    out.width = a.width + 40 + b.width;
    out.height = std::max(a.height, b.height);
    out.pixels.assign(out.width * out.height, 255);
    for (std::size_t y = 0; y < a.height; ++y)
        std::copy_n(a.pixels.begin() + y * a.width, a.width, out.pixels.begin() + y * out.width);
    for (std::size_t y = 0; y < b.height; ++y)
        std::copy_n(b.pixels.begin() + y * b.width, b.width,
                    out.pixels.begin() + y * out.width + a.width + 40);
    return out;
}

// Least significant byte first: 40 written in 4 bytes gives 0x28, 0, 0, 0.
void put_le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A packed 32-bit bitmap as the clipboard hands it over: 40-byte header, rows bottom-up.
std::string clipboard_dib(const GrayImage& img) {
    std::string dib;
    // Header fields in order: size 40, width, height, 1 plane, 32 bits per pixel, then six zero
    // fields of 4 bytes; 4+4+4+2+2+24 = 40 bytes, matching the size field.
    put_le(dib, 40, 4);
    put_le(dib, static_cast<std::uint32_t>(img.width), 4);
    put_le(dib, static_cast<std::uint32_t>(img.height), 4);  // positive: bottom-up rows
    put_le(dib, 1, 2);
    put_le(dib, 32, 2);
    for (int i = 0; i < 6; ++i) put_le(dib, 0, 4);  // compression, size, resolutions, colours
    // y-- > 0 walks the unsigned row index from height−1 down to 0 without wrapping; each gray
    // value is written three times for blue, green and red, followed by 255.
    for (std::size_t y = img.height; y-- > 0;) {
        for (std::size_t x = 0; x < img.width; ++x) {
            char g = static_cast<char>(img.pixels[y * img.width + x]);
            dib.push_back(g);
            dib.push_back(g);
            dib.push_back(g);
            dib.push_back(static_cast<char>(255));
        }
    }
    return dib;
}

// None only when the text could not be rendered; a rendered picture always gives a scan result,
// which may hold no entries.
std::optional<QrScan> render_and_scan(const std::string& text, unsigned scale) {
    std::optional<GrayImage> img = render_qr_image(text, scale);
    if (!img) return std::nullopt;
    return scan_image(*img);
}

// The text between the first and second line ends: "a\nb\nc" gives "b"; with no line end the
// result is empty, and with no second line end it is everything after the first.
std::string second_line(const std::string& page) {
    std::size_t a = page.find('\n');
    if (a == std::string::npos) return {};
    std::size_t b = page.find('\n', a + 1);
    return page.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

// Renders `text` as a QR picture at `scale` pixels per module, reads it back and returns the
// address of every entry found, in the reader's order.
std::vector<std::string> roundtrip_addresses(const std::string& text, unsigned scale) {
    std::vector<std::string> out;
    if (std::optional<QrScan> scan = render_and_scan(text, scale)) {
        for (const store::AddressEntry& e : scan->entries) out.push_back(e.addr);
    }
    return out;
}

}  // namespace

std::vector<selftest::CheckResult> run_qr_checks() {
    const std::string btc = selftest::kBtcSample;
    const std::string eth = selftest::kEthSample;
    const std::string tron = selftest::kTronSample;
    CheckList out;

    add_check(out, single_address(roundtrip_addresses(btc, 4), btc), "QR：純 BTC 地址");
    add_check(out,
              single_address(roundtrip_addresses("bitcoin:" + btc + "?amount=0.01&label=x", 4), btc),
              "QR：bitcoin: 收款網址");
    add_check(out, single_address(roundtrip_addresses("ethereum:" + eth + "@56", 4), eth),
              "QR：ethereum:地址@鏈");
    // The path holds a token contract and the address parameter holds the receiver; only the
    // receiver may come back as an entry.
    add_check(out,
              single_address(
                  roundtrip_addresses("ethereum:0xdAC17F958D2ee523a2206206994597C13D831ec7/"
                                      "transfer?address=" + eth + "&uint256=1",
                                      3),
                  eth),
              "QR：代幣轉帳網址挑收款地址（不是合約）");
    // One pixel per module, far smaller than the other checks use.
    add_check(out, single_address(roundtrip_addresses(tron, 1), tron), "QR：很小的 QR 會放大再讀");

    {
        std::optional<QrScan> s = render_and_scan(kWebSample, 4);
        // A web link is not an address: it must appear, alone, among the plain texts.
        add_check(out, s && s->texts == std::vector<std::string>{kWebSample},
                  "QR：不是地址的內容另外列出");
    }
    {
        bool ok = false;
        std::optional<GrayImage> a = render_qr_image(btc, 4);
        std::optional<GrayImage> b = render_qr_image(tron, 4);
        if (a && b) {
            QrScan s = scan_image(side_by_side(*a, *b));
            auto has = [&](const std::string& addr) {
                return std::any_of(s.entries.begin(), s.entries.end(),
                                   [&](const store::AddressEntry& e) { return e.addr == addr; });
            };
            // Exactly two entries, one per code, in whatever order the reader finds them.
            ok = s.entries.size() == 2 && has(btc) && has(tron);
        }
        add_check(out, ok, "QR：一張圖兩個 QR 都讀到");
    }
    {
        bool ok = false;
        if (std::optional<GrayImage> img = render_qr_image(eth, 3)) {
            PictureResult conv = dib_to_gray(clipboard_dib(*img));
            // The conversion yields a variant; anything other than a GrayImage leaves the check
            // failed.
            if (const GrayImage* g = std::get_if<GrayImage>(&conv)) {
                QrScan s = scan_image(*g);
                ok = !s.entries.empty() && s.entries[0].addr == eth;
            }
        }
        add_check(out, ok, "QR：剪貼簿 DIB 格式（32 位元、上下顛倒）");
    }

    // Both groups share the same big; only 鯨魚 is a watch group, which the header check below must
    // read back.
    const std::vector<store::Group> groups = {{"卡A", 1000000, false}, {"鯨魚", 1000000, true}};
    {
        // The middle entry has no label, so an empty label must keep its place between labelled
        // ones.
        const std::vector<store::AddressEntry> list = {
            {"冷錢包 BTC", btc, "卡A", false}, {"", eth, "卡A", false}, {"TRON 收款", tron, "鯨魚", false}};
        std::vector<std::string> pages = store::address_list_qr_pages(list, groups);
        std::optional<QrScan> s;
        // Scanned only when the list fits on one page; otherwise s stays empty and both checks
        // below fail.
        if (pages.size() == 1) s = render_and_scan(pages[0], 3);
        const bool three = s && s->entries.size() == 3;
        add_check(out,
                  three && s->entries[0].label == "冷錢包 BTC" && s->entries[2].label == "TRON 收款" &&
                      s->entries[1].addr == eth,
                  "QR：整份地址清單（含備註）匯出再讀回");
        add_check(out,
                  three && s->entries[0].group == "卡A" && s->entries[1].group == "卡A" &&
                      s->entries[2].group == "鯨魚",
                  "QR：群組一起帶過去");
        // The headers are read from the page text itself, not from the scan.
        bool headers_ok = false;
        if (!pages.empty()) {
            std::vector<store::GroupHeader> h = store::list_group_headers(pages[0]);
            headers_ok = h.size() == 2 && h[0].name == "卡A" && !h[0].watch && h[1].name == "鯨魚" &&
                         h[1].watch;
        }
        add_check(out, headers_ok, "QR：觀察組標頭讀得回來");
    }
    {
        std::vector<store::AddressEntry> list;
        // Forty entries with the same address: i from 0 to 29 go to 卡A and the last 10 to 鯨魚, more
        // than fit on one page.
        for (int i = 0; i < 40; ++i)
            list.push_back({"地址" + std::to_string(i), eth, i <= 29 ? "卡A" : "鯨魚", false});
        std::vector<std::string> pages = store::address_list_qr_pages(list, groups);
        bool split = pages.size() >= 2;
        // Every page must stay within 740 characters and still be encodable by qr_matrix.
        for (const std::string& p : pages) split = split && p.size() <= 740 && qr_matrix(p).has_value();
        add_check(out, split, "QR：清單太長自動分成幾張");
        bool headed = !pages.empty();
        // The group header must be the second line of every page, not only of the first.
        for (const std::string& p : pages)
            headed = headed && store::parse_group_header(second_line(p)).has_value();
        add_check(out, headed, "QR：分張後每張開頭都有群組標頭");
    }
    return out;
}

}  // namespace qr
