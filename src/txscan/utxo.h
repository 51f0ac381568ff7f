// Recent transactions of Bitcoin and Litecoin (Esplora-style REST) and Dogecoin
// (BlockCypher-style REST), with one classification of a UTXO transaction as incoming or outgoing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chains/chain.h"
#include "txscan/records.h"

namespace txscan {

// One input or output element of the service's arrays; none when it names no address or has no
// integer value in the signed 64-bit range.
std::optional<UtxoLeg> read_esplora_input(const nlohmann::json& vin);
std::optional<UtxoLeg> read_esplora_output(const nlohmann::json& vout);
std::optional<UtxoLeg> read_blockcypher_input(const nlohmann::json& input);
std::optional<UtxoLeg> read_blockcypher_output(const nlohmann::json& output);

// Outgoing when the address spent something, else incoming. Bech32 legs ("bc1…", "ltc1…") match the
// address without regard to letter case: the services write them in lower case, while an address
// may be written all in upper case.
TxRecord utxo_tx_record(std::string_view address, chains::Chain chain, std::string txid, std::int64_t time,
                        bool pending, const std::vector<UtxoLeg>& inputs, const std::vector<UtxoLeg>& outputs);

// Reading of a whole reply (no network): Esplora's array (Err when the reply is not an array).
TxFetchResult esplora_records(const nlohmann::json& reply, std::string_view address, chains::Chain chain);

// base is the chain's API base ending in "/api/address/". Result: Ok or Err.
TxFetchResult fetch_esplora_txs(const std::string& base, std::string_view address, chains::Chain chain);
// Dogecoin's last 10 transactions. Result: Ok or Err.
TxFetchResult fetch_blockcypher_txs(std::string_view address);

}  // namespace txscan
