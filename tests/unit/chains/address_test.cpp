/*
 * Tests address classification. classify_address trims Unicode white space and then reads the text
 * as bech32 (bc1 or ltc1), as a 0x-prefixed EIP-55 address, or as Base58Check. It returns either
 * the chains the address may belong to or one fixed error text per family. expect_chains and
 * expect_error compare the whole result and print describe() on failure. Fixtures that no
 * published vector covers are built by the two encoders in this file. Lower-level cases call
 * bech32_check, eip55_check, base58check_decode and tron_hex_to_base58 directly.
 */
#include "chains/address.h"

#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace chains;

namespace {

// These lists are compared with == against AddressClass::chains, so order and count matter.
// BTC_LTC expects Bitcoin before Litecoin for a shared version, and EVM expects all three 0x
// chains in this order.
const std::vector<Chain> BTC = {Chain::Btc};
const std::vector<Chain> LTC = {Chain::Ltc};
const std::vector<Chain> BTC_LTC = {Chain::Btc, Chain::Ltc};
const std::vector<Chain> DOGE = {Chain::Doge};
const std::vector<Chain> EVM = {Chain::Eth, Chain::Bsc, Chain::Pol};
const std::vector<Chain> TRON = {Chain::Tron};
const std::vector<Chain> XRP = {Chain::Xrp};

// These are the exact texts classify_address returns, compared with ==, so any change of wording
// in the library must be made here too. By their use below, ERR_UNREADABLE is the text for input
// that no family reads, and ERR_UNSUPPORTED is the text for a well-formed payload of a kind that
// is not handled.
const char* ERR_BC1 = "BTC bc1 地址的校驗碼不對（可能抄錯字）";
const char* ERR_LTC1 = "萊特幣 ltc1 地址的校驗碼不對";
const char* ERR_0X_FORM = "0x 地址要 0x 加 40 個十六進位字元";
const char* ERR_0X_CASE = "0x 地址的大小寫校驗不對（可能抄錯字）。全部小寫也可以";
const char* ERR_XRP = "XRP r 開頭地址的校驗碼不對（可能抄錯字）";
const char* ERR_UNREADABLE = "看不懂這個地址（不是支援的格式，或校驗碼不對）";
const char* ERR_UNSUPPORTED = "這種地址格式不支援";

// Renders a result for failure messages: the error text, or each chain key followed by a space.
std::string describe(const AddressClass& r) {
    if (!r.ok()) return "error: " + *r.error;
    std::string s;
    for (auto c : r.chains) s += std::string(chain_key(c)) + " ";
    return s;
}

// Passes only when classification succeeds and yields exactly `want`, in the same order.
void expect_chains(std::string_view text, const std::vector<Chain>& want) {
    auto r = classify_address(text);
    EXPECT_TRUE(r.ok() && r.chains == want) << text << " → " << describe(r);
}

void expect_error(std::string_view text, const char* want) {
    auto r = classify_address(text);
    EXPECT_TRUE(!r.ok() && *r.error == want) << text << " → " << describe(r);
}

// Independent bech32 encoder for building fixtures the published lists do not have.
std::string bech32_encode(const std::string& hrp, const std::vector<int>& data, std::uint32_t constant,
                          const std::string& shown_hrp) {
    const std::string charset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
    // The checksum polynomial over 5-bit values. chk starts at 1. Each step takes the top 5 bits
    // of the 30-bit state as b, shifts the low 25 bits up by 5, XORs in the new value, and then
    // XORs gen[i] for each set bit i of b.
    auto polymod = [](const std::vector<int>& v) {
        const std::uint32_t gen[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
        std::uint32_t chk = 1;
        for (int x : v) {
            std::uint32_t b = chk >> 25;
            chk = ((chk & 0x1ffffff) << 5) ^ static_cast<std::uint32_t>(x);
            for (int i = 0; i < 5; ++i)
                if ((b >> i) & 1) chk ^= gen[i];
        }
        return chk;
    };
    // Expands the human-readable part the way the checksum needs it: the high 3 bits of each
    // character, a 0, then the low 5 bits. For example, "bc" becomes 3,3,0,2,3.
    std::vector<int> values;
    for (char c : hrp) values.push_back(static_cast<unsigned char>(c) >> 5);
    values.push_back(0);
    for (char c : hrp) values.push_back(static_cast<unsigned char>(c) & 31);
    values.insert(values.end(), data.begin(), data.end());
    for (int i = 0; i < 6; ++i) values.push_back(0);
    // Six zeros stand in for the checksum positions. XORing with `constant` (1 for bech32,
    // 0x2bc830a3 for bech32m in the tests below) gives the checksum, written as six characters
    // read 5 bits at a time from bit 25 down to bit 0.
    std::uint32_t mod = polymod(values) ^ constant;
    // Only hrp enters the checksum, while shown_hrp is what is written. Passing two different
    // parts builds a string whose checksum belongs to another prefix. Data values must be in 0..31
    // because they index charset.
    std::string out = shown_hrp + "1";
    for (int x : data) out.push_back(charset[x]);
    for (int i = 0; i < 6; ++i) out.push_back(charset[(mod >> (5 * (5 - i))) & 31]);
    return out;
}

// Independent Base58Check encoder (Bitcoin alphabet) for payloads no published address has.
std::string base58check_encode(std::vector<std::uint8_t> payload) {
    // The Base58Check checksum: the first 4 bytes of SHA-256 applied twice to the payload,
    // appended before encoding.
    std::uint8_t h1[32], h2[32];
    CryptoPP::SHA256().CalculateDigest(h1, payload.data(), payload.size());
    CryptoPP::SHA256().CalculateDigest(h2, h1, 32);
    payload.insert(payload.end(), h2, h2 + 4);
    const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::string out;
    // Base58 by repeated long division. Each pass divides the big-endian number n by 58 and
    // prepends the remainder's character. q skips leading zero quotients, so n shrinks to empty.
    // Example: the bytes {0x01,0x00} are 256 = 4*58 + 24, which gives "5R".
    std::vector<std::uint8_t> n = payload;
    while (!n.empty()) {
        int rem = 0;
        std::vector<std::uint8_t> q;
        for (auto b : n) {
            int cur = rem * 256 + b;
            if (!q.empty() || cur / 58 != 0) q.push_back(static_cast<std::uint8_t>(cur / 58));
            rem = cur % 58;
        }
        out.insert(out.begin(), alphabet[rem]);
        n = q;
    }
    // Leading zero bytes carry no numeric weight, so each one is written as a '1', the alphabet's
    // zero digit.
    for (auto b : payload) {
        if (b != 0) break;
        out.insert(out.begin(), '1');
    }
    return out;
}

// Lower-cases the text and keeps everything before the last '1', because the part itself may
// contain '1'. For example, "11qq…" gives "1". The result is empty when the text has no '1'.
std::string hrp_of(const std::string& s) {
    std::string lower = s;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto pos = lower.rfind('1');
    return pos == std::string::npos ? std::string() : lower.substr(0, pos);
}

}  // namespace

// Published BIP-173 / BIP-350 checksum strings (each with its own human-readable part).
TEST(Bech32, PublishedChecksumStrings) {
    // bech32 strings whose first data value is 0 (a version-0 program takes the bech32 constant).
    for (std::string s : {"abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw",
                          "11qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqc8247j"})
        EXPECT_TRUE(bech32_check(s, hrp_of(s))) << s;
    // bech32 strings with a non-zero first value need the bech32m constant, so they fail.
    for (std::string s : {"A12UEL5L", "a12uel5l", "split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w",
                          "?1ezyfcl"})
        EXPECT_FALSE(bech32_check(s, hrp_of(s))) << s;
    // Valid bech32m strings with an empty data part: no witness version, so too short here.
    for (std::string s : {"A1LQFN3A", "a1lqfn3a",
                          "an83characterlonghumanreadablepartthatcontainsthetheexcludedcharactersbioandnumber11sg7hg6",
                          "?1v759aa"})
        EXPECT_FALSE(bech32_check(s, hrp_of(s))) << s;
    // Valid bech32m strings whose first data value is not 0, so they pass with the bech32m
    // constant.
    for (std::string s : {"abcdef1l7aum6echk45nj3s0wdvt2fg8x9yrzpqzd3ryx",
                          "11llllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllludsr8",
                          "split1checkupstagehandshakeupstreamerranterredcaperredlc445v"}) {
        EXPECT_TRUE(bech32_check(s, hrp_of(s))) << s;
        // One changed data character breaks the checksum.
        std::string broken = s;
        // pos is the first data character, just after the separator. Every string here contains a
        // '1', so rfind cannot return npos.
        auto pos = broken.rfind('1') + 1;
        // Replaces that character with a different data character of the same case (q and p swap),
        // so the string keeps one case and only the checksum can fail.
        broken[pos] = broken[pos] == 'q' ? 'p' : (broken[pos] == 'Q' ? 'P' : (std::isupper(broken[pos]) ? 'Q' : 'q'));
        EXPECT_FALSE(bech32_check(broken, hrp_of(s))) << broken;
    }
    // Invalid lists (the ones about the human-readable part's own characters do not apply: the
    // caller names the part it wants).
    for (std::string s : {"an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1569pvx",
                          "pzry9x0s0muk", "x1b4n0q5v", "li1dgmt3", "de1lg7wt\xff", "A1G7SGD8",
                          "an84characterslonghumanreadablepartthatcontainsthetheexcludedcharactersbioandnumber11d6pts4",
                          "qyrz8wqd2c9m", "y1b0jsk6g", "lt1igcx5c0", "in1muywd", "mm1crxm3i", "au1s5cgom", "M1VUXWEZ"})
        EXPECT_FALSE(bech32_check(s, hrp_of(s))) << s;
}

TEST(Bech32, PublishedSegwitAddresses) {
    // Both cases are accepted. After "bc1", the version character 'q', 'p', 'z' or 's' stands for
    // witness version 0, 1, 2 or 16.
    for (const char* s : {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4",
                          "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4",
                          "bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kt5nd6y",
                          "BC1SW50QGDZ25J", "bc1zw508d6qejxtdg4y5r3zarvaryvaxxpcs",
                          "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0"})
        expect_chains(s, BTC);
    expect_chains("ltc1qxtm55gultqzhqzl2p3ks50hg2478y3hehuj6dz", LTC);

    // Invalid ones that start with "bc1" fail with the Bitcoin text.
    for (const char* s : {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqh2y7hd",   // bech32 for v1
                          "BC1S0XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ54WELL",   // bech32 for v16
                          "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kemeawh",                       // bech32m for v0
                          "bc1p38j9r5y49hruaue7wxjce0updqjuyyx0kh56v8s25huc6995vvpql3jow4",   // 'o' in checksum
                          "bc1gmk9yu",                                                        // no data
                          "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5",                       // BIP-173 checksum
                          "bc1rw5uspcuh", "bc1zw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4",
                          "BC13W508D6QEJXTDG4Y5R3ZARVARY0C5XW7KN40WF2"})
        expect_error(s, ERR_BC1);
    // Other prefixes never reach the bech32 steps.
    for (const char* s : {"tc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq5zuyut",
                          "tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq47Zagq"})
        expect_error(s, ERR_UNREADABLE);
    // Program-level rules are not checked: any witness version and program length pass.
    for (const char* s : {"BC130XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ7ZWS8R", "bc1pw5dgrnzv",
                          "BC1QR508D6QEJXTDG4Y5R3ZARVARYV98GJ9P"})
        expect_chains(s, BTC);
}

TEST(Bech32, CaseLengthAndPrefixEdges) {
    const std::string upper = "BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4";
    std::string one_lower = upper;
    // Index 10 is a letter. Lowering it makes the text mixed case, which fails with the Bitcoin
    // text even though the checksum was right.
    one_lower[10] = static_cast<char>(std::tolower(one_lower[10]));
    expect_error(one_lower, ERR_BC1);

    // Version-1 data: only the bech32m constant passes; version 0 only bech32.
    std::vector<int> v1(33, 7), v0(33, 7);
    // The same 33 values behind different version values. Version 1 passes only with the bech32m
    // constant and version 0 only with 1, the bech32 constant.
    v1[0] = 1;
    v0[0] = 0;
    expect_chains(bech32_encode("bc", v1, 0x2bc830a3, "bc"), BTC);
    expect_error(bech32_encode("bc", v1, 1, "bc"), ERR_BC1);
    expect_chains(bech32_encode("bc", v0, 1, "bc"), BTC);
    expect_error(bech32_encode("bc", v0, 0x2bc830a3, "bc"), ERR_BC1);

    // Checksum made for "bc" but written behind "ltc1".
    expect_chains(bech32_encode("ltc", v0, 1, "ltc"), LTC);
    // The checksum covers the prefix. Data checksummed under "ltc" passes behind "ltc1". The same
    // data checksummed under "bc" but written behind "ltc1" fails with the Litecoin text.
    expect_error(bech32_encode("bc", v0, 1, "ltc"), ERR_LTC1);

    // 90 bytes pass, 91 fail even with a correct checksum.
    std::vector<int> long_data(90 - 3 - 6, 3);
    // 90 - 3 - 6 = 81 data values. With "bc1" (3 characters) and 6 checksum characters, the string
    // is 90 long. Value 1 first makes it version 1, which takes the bech32m constant.
    long_data[0] = 1;
    auto at_limit = bech32_encode("bc", long_data, 0x2bc830a3, "bc");
    // Guards the arithmetic: if the string length were off, the limit case would test the wrong
    // length.
    ASSERT_EQ(at_limit.size(), 90u);
    expect_chains(at_limit, BTC);
    long_data.push_back(3);
    auto too_long = bech32_encode("bc", long_data, 0x2bc830a3, "bc");
    ASSERT_EQ(too_long.size(), 91u);
    expect_error(too_long, ERR_BC1);
}

TEST(Eip55, PublishedExamplesAndCaseRules) {
    // The all-lower-case ones need no case check. The mixed-case and all-upper-case ones here
    // follow their EIP-55 case pattern, and the last one shows that an upper-case "0X" prefix is
    // accepted.
    for (const char* s : {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359",
                          "0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB", "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb",
                          "0x52908400098527886E0F7030069857D2E4169EE7", "0x8617E340B3D01FA5F11F306F4090FD50E238070D",
                          "0xde709f2102306220921060314715629080e2fb77", "0x27b1fdb04752bbc536007a920d24acb045561c26",
                          "0X52908400098527886E0F7030069857D2E4169EE7"})
        expect_chains(s, EVM);
    // One letter in the wrong case.
    expect_error("0x5aaeb6053F3E94C9b9A09f33669435E7Ef1BeAed", ERR_0X_CASE);
    expect_error("0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDB", ERR_0X_CASE);
    // eip55_check takes the 40 hex digits without the prefix.
    EXPECT_FALSE(eip55_check("5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD"));
    EXPECT_TRUE(eip55_check("5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"));

    // Form errors: 39 digits, 41 digits, 40 characters ending in 'g', and a bare prefix.
    const std::string digits40 = "de709f2102306220921060314715629080e2fb77";
    for (std::string bad : {"0x" + digits40.substr(1), "0x" + digits40 + "7", "0x" + digits40.substr(1) + "g", std::string("0x")})
        expect_error(bad, ERR_0X_FORM);
}

TEST(Base58Check, RealAddressesOfEachVersion) {
    struct Case {
        const char* text;
        std::vector<Chain> chains;
    };
    // The trailing numbers are the version byte of each address. XRP texts use their own alphabet,
    // whose zero digit is 'r', so the text of r's decodes to an all-zero account.
    const Case cases[] = {
        {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", BTC},       // version 0
        {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", BTC_LTC},   // 5: Bitcoin first
        {"LUd28DgwFmae8thFhaPYHGVmps4XockqfQ", LTC},       // 48
        {"MGEW4aba3tnrVtVhGcmoqqHaLt5ymPSLPi", LTC},       // 50
        {"DEa7damK8MsbdCJztidBasZKVsDLJifWfE", DOGE},      // 30
        {"A6T5s5B1Saja9yAJWxQN8SNXvNzxaoFdcy", DOGE},      // 22
        {"9xqCpm3DpUYSzcoQSPb5SEGDwn9NRqwZnH", DOGE},      // 22
        {"TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t", TRON},      // 65
        {"rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", XRP},
        {"rrrrrrrrrrrrrrrrrrrrrhoLvTp", XRP},              // all-zero account
        {"rrrrrrrrrrrrrrrrrrrrBZbvji", XRP},
    };
    for (const auto& c : cases) expect_chains(c.text, c.chains);

    // Testnet versions 111 and 196 decode but are not supported.
    expect_error("mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", ERR_UNSUPPORTED);
    expect_error("2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", ERR_UNSUPPORTED);
}

TEST(Base58Check, BrokenTexts) {
    // One changed character: the XRP text keeps its own reason.
    expect_error("rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTj", ERR_XRP);
    expect_error("r", ERR_XRP);
    // An upper-case R is read with the Bitcoin alphabet.
    expect_error("RHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", ERR_UNREADABLE);
    // Only the last character differs, so the checksum fails. This family reports the general text
    // rather than a Bitcoin one.
    expect_error("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNb", ERR_UNREADABLE);
    // Lengths outside 26..40.
    expect_error("1A1zP1eP5QGefi2DMPTfTL5SL", ERR_UNREADABLE);                   // 25
    expect_error("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa1A1zP1e", ERR_UNREADABLE);   // 41
    // Characters outside the alphabet (0, O, I, l) and non-ASCII text.
    expect_error("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfN0", ERR_UNREADABLE);
    expect_error("比特幣地址比特幣地址", ERR_UNREADABLE);
    // A private key in its 51-character form is too long to be read at all.
    expect_error("5HueCGU8rMjxEXxiPuD5BDku4MkFqeZyd4dZ1jvhTVqvbTLvyTJ", ERR_UNREADABLE);
    // Valid Base58Check texts whose payload is not 21 bytes.
    expect_error(base58check_encode(std::vector<std::uint8_t>(20, 0x11)), ERR_UNSUPPORTED);
    // The checksums of both payloads are correct, but only a 21-byte payload is classified.
    expect_error(base58check_encode(std::vector<std::uint8_t>(22, 0x22)), ERR_UNSUPPORTED);
    // Version byte decides even when the rest is arbitrary.
    std::vector<std::uint8_t> p65(21, 0x33);
    // With 21 bytes, the first byte alone decides: 65 gives Tron whatever follows, and 111 is an
    // unsupported testnet version.
    p65[0] = 65;
    expect_chains(base58check_encode(p65), TRON);
    p65[0] = 111;
    expect_error(base58check_encode(p65), ERR_UNSUPPORTED);
}

// The decoded payload excludes the checksum (21 bytes here) and keeps each leading zero digit ('1'
// or 'r') as a zero byte.
TEST(Base58Check, DecodeKeepsLeadingZeroBytes) {
    auto p = base58check_decode("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", BITCOIN_ALPHABET);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->size(), 21u);
    EXPECT_EQ((*p)[0], 0);
    EXPECT_EQ((*p)[1], 0x62);
    auto zero = base58check_decode("rrrrrrrrrrrrrrrrrrrrrhoLvTp", XRP_ALPHABET);
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(*zero, std::vector<std::uint8_t>(21, 0));
}

// White space of any Unicode kind is trimmed from both ends. Text that is only white space gets
// its own error.
TEST(Classify, TrimsUnicodeWhiteSpace) {
    expect_chains(" bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4\u3000", BTC);
    expect_chains("\t\r\n0xde709f2102306220921060314715629080e2fb77\u00a0\u2003", EVM);
    for (const char* blank : {"", "\u3000", " \t\r\n", "\u2028\u205f"}) expect_error(blank, "空白");
    // Inner white space is part of the text.
    expect_error("bc1qw508d6qejxtdg4y5r3zarvary0c5xw7k v8f3t4", ERR_BC1);
}

// Each contract address in the coin tables must classify and include the chain whose table holds
// it, so a mistyped contract fails here.
TEST(Classify, EveryCoinTableContractIsValidOnItsChain) {
    for (Chain chain : ALL_CHAINS) {
        for (const auto& row : coin_rows(chain)) {
            if (!row.contract) continue;
            auto r = classify_address(*row.contract);
            ASSERT_TRUE(r.ok()) << *row.contract;
            EXPECT_NE(std::find(r.chains.begin(), r.chains.end(), chain), r.chains.end()) << *row.contract;
        }
    }
}

TEST(TronHex, ConvertsOnlyTwentyOneByteAccounts) {
    const std::string hex = "41a614f803b6fd780986a42c78ec9c7f77e6ded13c";
    EXPECT_EQ(tron_hex_to_base58(hex), "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t");
    EXPECT_EQ(tron_hex_to_base58("0x" + hex), "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t");
    // A doubled lower-case "0x" and upper-case hex digits still convert.
    EXPECT_EQ(tron_hex_to_base58("0x0x41A614F803B6FD780986A42C78EC9C7F77E6DED13C"), "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t");
    // Any first byte is accepted; a zero byte becomes a leading "1".
    auto zero = tron_hex_to_base58("00" + hex.substr(2));
    // The zero version byte becomes a leading '1', so the result reads as a Bitcoin version-0
    // address.
    EXPECT_EQ(zero.front(), '1');
    EXPECT_EQ(classify_address(zero).chains, BTC);
    // Input that is not exactly 21 bytes of hex behind lower-case "0x" prefixes comes back
    // unchanged: 43 or 40 digits, an upper-case "0X", empty text, a bare prefix, a non-hex digit,
    // or text already in Base58.
    for (std::string same : {hex + "0", hex.substr(2), "0X" + hex, std::string(), std::string("0x"),
                             std::string("41a614f803b6fd780986a42c78ec9c7f77e6ded13g"),
                             std::string("TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t")})
        EXPECT_EQ(tron_hex_to_base58(same), same);
}
