// Sample values shared by every block of the offline self-test: one value each for the run.
#pragma once

namespace selftest {

// Bech32 Bitcoin address, 42 characters.
inline constexpr const char* kBtcSample = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
// TRON address, 34 characters.
inline constexpr const char* kTronSample = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb";
// Ethereum address in mixed-case checksum form.
inline constexpr const char* kEthSample = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
// Version-0 Base58Check Bitcoin address (the genesis block's), 34 characters.
inline constexpr const char* kLegacyBtcSample = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";

}  // namespace selftest
