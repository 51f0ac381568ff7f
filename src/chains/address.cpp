/*
 * Recognises a pasted chain address and returns the chains it may belong to, or a message saying
 * why it is rejected. classify_address trims the text and dispatches on its prefix. bc1 and ltc1
 * get bech32 checksums, and 0x gets a hex form check plus a mixed-case checksum. r uses
 * Base58Check with XRP_ALPHABET, and anything else uses Base58Check with BITCOIN_ALPHABET. The
 * helpers do the Base58 and bech32 arithmetic and turn a hex Tron address into Base58.
 */
#include "chains/address.h"

#include <array>

#include <cryptopp/keccak.h>
#include <cryptopp/sha.h>

#include "base/ascii.h"

namespace chains {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Double SHA-256; its first four bytes are the Base58Check checksum in both decoding and encoding.
std::array<std::uint8_t, 32> sha256d(const std::uint8_t* data, std::size_t len) {
    std::array<std::uint8_t, 32> first{}, second{};
    CryptoPP::SHA256().CalculateDigest(first.data(), data, len);
    CryptoPP::SHA256().CalculateDigest(second.data(), first.data(), first.size());
    return second;
}

bool is_hex(char c) { return base::hex_digit(c) >= 0; }

// Treats the bytes as one big-endian number converted digit by digit; each leading zero byte
// becomes one BITCOIN_ALPHABET[0] character instead of vanishing in the number.
std::string base58_encode(const Bytes& bytes) {
    std::size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    std::vector<std::uint8_t> digits;  // base 58, little-endian
    for (std::size_t i = zeros; i < bytes.size(); ++i) {
        unsigned carry = bytes[i];
        for (auto& d : digits) {
            // Digit d becomes (d*256 + carry) % 58: digits {57} and byte 1 give 14593, so digit 35
            // and carry 251, which then becomes digits 19 and 4.
            carry += static_cast<unsigned>(d) << 8;
            d = static_cast<std::uint8_t>(carry % 58);
            carry /= 58;
        }
        while (carry) {
            digits.push_back(static_cast<std::uint8_t>(carry % 58));
            carry /= 58;
        }
    }
    std::string out(zeros, BITCOIN_ALPHABET[0]);
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out.push_back(BITCOIN_ALPHABET[*it]);
    return out;
}

constexpr std::string_view BECH32_CHARSET = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

std::uint32_t bech32_polymod(const std::vector<std::uint8_t>& values) {
    constexpr std::uint32_t GEN[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
    std::uint32_t chk = 1;
    for (auto v : values) {
        std::uint32_t top = chk >> 25;
        chk = ((chk & 0x1ffffff) << 5) ^ v;
        for (int i = 0; i < 5; ++i)
            if ((top >> i) & 1) chk ^= GEN[i];
    }
    return chk;
}

const std::string ERR_EMPTY = "空白";
const std::string ERR_BC1 = "BTC bc1 地址的校驗碼不對（可能抄錯字）";
const std::string ERR_LTC1 = "萊特幣 ltc1 地址的校驗碼不對";
const std::string ERR_0X_FORM = "0x 地址要 0x 加 40 個十六進位字元";
const std::string ERR_0X_CASE = "0x 地址的大小寫校驗不對（可能抄錯字）。全部小寫也可以";
const std::string ERR_XRP = "XRP r 開頭地址的校驗碼不對（可能抄錯字）";
const std::string ERR_UNREADABLE = "看不懂這個地址（不是支援的格式，或校驗碼不對）";
const std::string ERR_UNSUPPORTED = "這種地址格式不支援";

AddressClass fail(const std::string& text) { return AddressClass{{}, text}; }
AddressClass pass(std::vector<Chain> chains) { return AddressClass{std::move(chains), std::nullopt}; }

}  // namespace

std::optional<Bytes> base58check_decode(std::string_view text, std::string_view alphabet) {
    // Lengths outside 26..40 characters are rejected before any arithmetic, which also bounds the
    // size of num.
    if (text.size() < 26 || text.size() > 40 || alphabet.empty()) return std::nullopt;
    Bytes num;  // big-endian, no leading zero bytes
    for (char ch : text) {
        auto idx = alphabet.find(ch);
        if (idx == std::string_view::npos) return std::nullopt;
        unsigned carry = static_cast<unsigned>(idx);
        for (auto it = num.rbegin(); it != num.rend(); ++it) {
            // Multiplies the big-endian number by 58 and adds the digit, lowest byte first; a
            // carry past the top byte is inserted at the front.
            carry += static_cast<unsigned>(*it) * 58;
            *it = static_cast<std::uint8_t>(carry & 0xff);
            carry >>= 8;
        }
        while (carry) {
            num.insert(num.begin(), static_cast<std::uint8_t>(carry & 0xff));
            carry >>= 8;
        }
    }
    std::size_t zeros = 0;
    while (zeros < text.size() && text[zeros] == alphabet[0]) ++zeros;
    Bytes all(zeros, 0);
    all.insert(all.end(), num.begin(), num.end());
    // At least one payload byte must remain beside the four checksum bytes, which must equal the
    // start of sha256d of the rest.
    if (all.size() <= 4) return std::nullopt;
    std::size_t body = all.size() - 4;
    auto check = sha256d(all.data(), body);
    for (std::size_t i = 0; i < 4; ++i)
        if (all[body + i] != check[i]) return std::nullopt;
    all.resize(body);
    return all;
}

bool bech32_check(std::string_view text, std::string_view hrp) {
    bool upper = false, lower = false;
    for (char c : text) {
        upper |= (c >= 'A' && c <= 'Z');
        lower |= (c >= 'a' && c <= 'z');
    }
    // Mixed case is rejected; after lower-casing, the part before the last '1' must equal hrp
    // exactly.
    if (upper && lower) return false;
    std::string s(text);
    for (auto& c : s) c = base::ascii_lower(c);
    auto sep = s.rfind('1');
    if (sep == std::string::npos || std::string_view(s).substr(0, sep) != hrp) return false;
    // At most 90 characters, and at least seven after the separator, leaving room for the six
    // checksum characters.
    if (s.size() > 90 || s.size() - sep < 8) return false;
    std::vector<std::uint8_t> values;
    // The hrp enters the checksum as its high three bits, a zero, then its low five bits, ahead of
    // the data values.
    for (char c : hrp) values.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) >> 5));
    values.push_back(0);
    for (char c : hrp) values.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) & 31));
    std::size_t first_data = values.size();
    for (std::size_t i = sep + 1; i < s.size(); ++i) {
        auto v = BECH32_CHARSET.find(s[i]);
        if (v == std::string_view::npos) return false;
        values.push_back(static_cast<std::uint8_t>(v));
    }
    // 1 is expected when the first data value (the witness version) is 0, and the other constant
    // for any later version.
    std::uint32_t want = values[first_data] == 0 ? 1u : 0x2bc830a3u;
    return bech32_polymod(values) == want;
}

bool eip55_check(std::string_view hex40) {
    bool upper = false, lower = false;
    for (char c : hex40) {
        upper |= (c >= 'A' && c <= 'Z');
        lower |= (c >= 'a' && c <= 'z');
    }
    // All-lowercase or all-uppercase hex carries no case checksum and passes; only mixed case is
    // checked against the hash.
    if (!upper || !lower) return true;
    std::string low(hex40);
    for (auto& c : low) c = base::ascii_lower(c);
    std::array<std::uint8_t, 32> hash{};
    CryptoPP::Keccak_256().CalculateDigest(hash.data(), reinterpret_cast<const CryptoPP::byte*>(low.data()),
                                           low.size());
    for (std::size_t i = 0; i < hex40.size() && i < 64; ++i) {
        char c = hex40[i];
        bool is_upper = c >= 'A' && c <= 'Z', is_lower = c >= 'a' && c <= 'z';
        if (!is_upper && !is_lower) continue;
        // Letter i's case must follow nibble i of the Keccak-256 of the lowercase text, high
        // nibble first: a nibble of 8 or more demands uppercase.
        int nibble = (i % 2 == 0) ? (hash[i / 2] >> 4) : (hash[i / 2] & 0x0f);
        if ((nibble >= 8) != is_upper) return false;
    }
    return true;
}

std::string tron_hex_to_base58(std::string_view text) {
    std::string_view rest = text;
    while (rest.size() >= 2 && rest[0] == '0' && rest[1] == 'x') rest.remove_prefix(2);
    // Anything but 42 hex digits comes back unchanged; a valid one becomes 21 bytes, gains four
    // checksum bytes and is Base58-encoded.
    if (rest.empty() || rest.size() % 2 != 0 || rest.size() != 42) return std::string(text);
    Bytes bytes;
    for (std::size_t i = 0; i < rest.size(); i += 2) {
        if (!is_hex(rest[i]) || !is_hex(rest[i + 1])) return std::string(text);
        bytes.push_back(static_cast<std::uint8_t>(base::hex_digit(rest[i]) * 16 + base::hex_digit(rest[i + 1])));
    }
    auto check = sha256d(bytes.data(), bytes.size());
    bytes.insert(bytes.end(), check.begin(), check.begin() + 4);
    return base58_encode(bytes);
}

AddressClass classify_address(std::string_view input) {
    std::string_view t = base::trim_unicode(input);
    if (t.empty()) return fail(ERR_EMPTY);
    // The prefixes are ASCII and no non-ASCII letter lower-cases into b, c, l, t or x, so an
    // ASCII lower-casing of the first bytes answers the prefix tests exactly.
    if (base::starts_with_ascii_ci(t, "bc1")) return bech32_check(t, "bc") ? pass({Chain::Btc}) : fail(ERR_BC1);
    if (base::starts_with_ascii_ci(t, "ltc1")) return bech32_check(t, "ltc") ? pass({Chain::Ltc}) : fail(ERR_LTC1);
    if (base::starts_with_ascii_ci(t, "0x")) {
        if (t.size() != 42) return fail(ERR_0X_FORM);
        for (char c : t.substr(2))
            if (!is_hex(c)) return fail(ERR_0X_FORM);
        if (!eip55_check(t.substr(2))) return fail(ERR_0X_CASE);
        return pass({Chain::Eth, Chain::Bsc, Chain::Pol});
    }
    // Any text starting with a lowercase r is taken as XRP, so it never reaches the
    // Bitcoin-alphabet decode below.
    if (t.front() == 'r') {
        auto payload = base58check_decode(t, XRP_ALPHABET);
        if (payload && payload->size() == 21 && (*payload)[0] == 0) return pass({Chain::Xrp});
        return fail(ERR_XRP);
    }
    auto payload = base58check_decode(t, BITCOIN_ALPHABET);
    if (!payload) return fail(ERR_UNREADABLE);
    if (payload->size() != 21) return fail(ERR_UNSUPPORTED);
    // The version byte alone picks the chains; byte 5 is shared by two chains, so both are
    // returned.
    switch ((*payload)[0]) {
        case 0: return pass({Chain::Btc});
        case 5: return pass({Chain::Btc, Chain::Ltc});
        case 48:
        case 50: return pass({Chain::Ltc});
        case 22:
        case 30: return pass({Chain::Doge});
        case 65: return pass({Chain::Tron});
        default: return fail(ERR_UNSUPPORTED);
    }
}

}  // namespace chains
