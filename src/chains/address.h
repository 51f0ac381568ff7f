// Address checks: which chains an address text is valid on, with each chain's own checksum
// (Base58Check in two alphabets, bech32/bech32m, EIP-55). Pure functions: safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "chains/chain.h"

namespace chains {

inline constexpr std::string_view BITCOIN_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
inline constexpr std::string_view XRP_ALPHABET = "rpshnaf39wBUDNEGHJKLM4PQRST7VWXYZ2bcdeCg65jkm8oFqi1tuvAxyz";

// Either the chains the address is valid on (never empty), or a ready-to-show reason.
struct AddressClass {
    std::vector<Chain> chains;
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

// The only validity test of addresses in the program. Surrounding Unicode white space is ignored.
AddressClass classify_address(std::string_view text);

// The payload without its 4 checksum bytes, or none (wrong length, character, or checksum).
std::optional<std::vector<std::uint8_t>> base58check_decode(std::string_view text, std::string_view alphabet);
// bech32 (witness version 0) or bech32m (any other version) checksum against the given prefix.
bool bech32_check(std::string_view text, std::string_view hrp);
// The 40 hex digits after "0x"; all-lower and all-upper texts pass without hashing.
bool eip55_check(std::string_view hex40);

// Base58Check text of a 21-byte hexadecimal account ("41…" or "0x41…"); the input unchanged
// when it is not one.
std::string tron_hex_to_base58(std::string_view text);

}  // namespace chains
