// Sample values shared by every block of the offline self-test: one value each for the run.
#pragma once

namespace selftest {

// Bech32 Bitcoin address, 42 characters.
inline constexpr const char* kBtcSample = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
// TRON address, 34 characters.
inline constexpr const char* kTronSample = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb";
// Ethereum address in mixed-case checksum form. Its first and last four hex digits hold no
// capital letter, so a look-alike test that minded letter case would take it for a look-alike of
// its own lower-case form.
inline constexpr const char* kEthSample = "0x742d35Cc6634C0532925a3b844Bc454e4438f44e";
// Version-0 Base58Check Bitcoin address (the genesis block's), 34 characters.
inline constexpr const char* kLegacyBtcSample = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";

}  // namespace selftest
