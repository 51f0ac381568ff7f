// Addresses, number texts, the NT$ price key and time.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base/int128.h"
#include "chains/address.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/texts.h"
#include "net/strict_json.h"
#include "selftest/blocks.h"
#include "selftest/clock.h"
#include "selftest/samples.h"

namespace selftest {

namespace {

using chains::Chain;

// The chain list is compared as an ordered vector, so the expected chains must match both what
// classify_address gives and its order.
bool classifies_as(std::string_view text, const std::vector<Chain>& want) {
    chains::AddressClass c = chains::classify_address(text);
    return c.ok() && c.chains == want;
}

bool is_rejected(std::string_view text) { return !chains::classify_address(text).ok(); }

// Only ASCII A to Z are lowered; every other byte is kept.
std::string lower_ascii(std::string s) {
    for (char& ch : s) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return s;
}

}  // namespace

void check_addresses(CheckList& out) {
    const std::string eth = kEthSample;
    // The last hex digit changed with its case kept: the mixed-case pattern no longer matches.
    std::string eth_bad = eth;
    // Choosing 'c' when the last character is 'd', and 'd' otherwise, always gives a different
    // character, so the text really changes.
    eth_bad.back() = eth_bad.back() == 'd' ? 'c' : 'd';

    add_check(out, classifies_as(kLegacyBtcSample, {Chain::Btc}), "BTC 1 開頭");
    add_check(out, classifies_as("3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", {Chain::Btc, Chain::Ltc}),
              "3 開頭查 BTC＋萊特幣舊格式");
    add_check(out, classifies_as(kBtcSample, {Chain::Btc}), "BTC bc1q（bech32）");
    add_check(out,
              classifies_as("bc1p5d7rjq7g6rdk2yhzks9smlaqtedr4dekq08ge8ztwac72sfr9rusxg3297",
                            {Chain::Btc}),
              "BTC bc1p（Taproot，bech32m）");
    add_check(out, is_rejected("bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdr"), "bc1 錯一個字被擋");
    add_check(out, classifies_as("MQd1fJwqBJvwLuyhr17PhEFx1swiqDbPQS", {Chain::Ltc}), "萊特幣 M 開頭");
    add_check(out, classifies_as("DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L", {Chain::Doge}), "狗狗幣 D 開頭");
    add_check(out, classifies_as(kTronSample, {Chain::Tron}), "TRON T 開頭");
    add_check(out, is_rejected("TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwc"), "TRON 錯一個字被擋（校驗碼）");
    add_check(out, classifies_as(eth, {Chain::Eth, Chain::Bsc, Chain::Pol}), "0x 地址查三條鏈");
    // Only acceptance is checked here, not the chain list.
    add_check(out, chains::classify_address(lower_ascii(eth)).ok(), "0x 全小寫也接受");
    add_check(out, is_rejected(eth_bad), "0x 大小寫校驗錯被擋");
    add_check(out, classifies_as("rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", {Chain::Xrp}), "XRP r 開頭");
    add_check(out, is_rejected("rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTi"), "XRP 錯一個字被擋（校驗碼）");

    // ton9 stays false when the ETH table has no TON row, so a missing row fails the check just as
    // a wrong decimal count does.
    bool ton9 = false;
    for (const chains::CoinRow& row : chains::coin_rows(Chain::Eth)) {
        if (row.symbol == "TON") {
            ton9 = row.decimals == 9;
            break;
        }
    }
    add_check(out, ton9, "以太坊上的 TON 是 9 位小數");

    const std::string tron = chains::tron_hex_to_base58("41e15d6ee8aaa3a8dc2b2f2e9c6e8e4e4d0b0e2c3a");
    add_check(out, tron.size() == 34, "TRON 十六進位轉 T 開頭（長度）");
    // This is the round trip: the hex text starts with byte 0x41, so the base58check text, decoded
    // with the base58 alphabet, must give a payload starting with the same byte.
    auto payload = chains::base58check_decode(
        tron, "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz");
    add_check(out, payload && !payload->empty() && (*payload)[0] == 0x41,
              "TRON 十六進位轉回來校驗碼對");
    add_check(out, is_rejected("hello"), "亂打被擋");
}

void check_number_texts(CheckList& out) {
    using base::i128;
    base::i128 big = 1000;
    for (int i = 0; i < 18; ++i) big *= 10;  // 10^21: beyond 64 bits

    // 123456789 units at 8 decimals is 1.23456789.
    add_check(out, chains::format_amount(123456789, 8) == "1.23456789", "小數格式");
    // 10^21 units at 18 decimals is 1000, shown with a thousands separator.
    add_check(out, chains::format_amount(big, 18) == "1,000", "千分位");
    // One unit at 18 decimals is 10^-18, beyond the 8 places shown, so it prints as "<0.00000001"
    // rather than 0.
    add_check(out, chains::format_amount(1, 18) == "<0.00000001", "極小值不顯示成 0");
    // -50000 at 6 decimals is -0.050000, printed without trailing zeros as -0.05.
    add_check(out, chains::format_amount(-50000, 6) == "-0.05", "負數");
    // The JSON-RPC number reader: "0x" and hex digits, nothing else, so a bare prefix or a
    // second one is no number (least of all zero).
    auto a = net::strict::hex_quantity("0x141aa4f8");
    auto zero = net::strict::hex_quantity("0x0");
    // 0x141aa4f8 is 20·16^6 + 26·16^4 + 164·16^2 + 248 = 337290488.
    add_check(out, a && *a == 337290488 && zero && *zero == 0 && !net::strict::hex_quantity("0x") &&
                       !net::strict::hex_quantity("0x0x1"),
              "十六進位");
}

void check_price_key(CheckList& out) {
    add_check(out, chains::twd_price_key("USDC.e") == "usdc_twd", "USDC.e 用 USDC 報價");
}

void check_time(CheckList& out) {
    // One day after the epoch is 24 × 3600 = 86400 seconds.
    auto t = chains::parse_datetime_utc("1970-01-02T00:00:00.000Z");
    add_check(out, t && *t == 86400, "ISO 時間轉秒數");

    // One instant for both texts, so a minute boundary between two clock readings cannot make
    // them differ; the name shows exactly what was compared.
    std::time_t now = std::time(nullptr);
    // std::time gives (time_t)-1 on failure; clamping to 0 keeps the value non-negative before the
    // cast to a 64-bit count.
    if (now < 0) now = 0;
    const std::string a = chains::local_time_text(static_cast<std::int64_t>(now));
    const std::string b = wall_clock_text(now);
    // Both texts go into the check's name. An empty wall-clock text fails even when a is empty
    // too.
    add_check(out, !b.empty() && a == b, "UTC 秒轉本機時間跟系統時鐘一致（" + a + " / " + b + "）");
}

}  // namespace selftest
