#include "chains/chain.h"

namespace chains {

namespace {

struct ChainInfo {
    std::string_view key;
    std::string_view name;
    std::string_view explorer;  // host and path up to the address
};

constexpr std::array<ChainInfo, 8> CHAIN_INFO = {{
    {"btc", "比特幣", "https://mempool.space/address/"},
    {"ltc", "萊特幣", "https://litecoinspace.org/address/"},
    {"doge", "狗狗幣", "https://blockchair.com/dogecoin/address/"},
    {"eth", "以太坊", "https://etherscan.io/address/"},
    {"bsc", "BSC（幣安鏈）", "https://bscscan.com/address/"},
    {"pol", "Polygon", "https://polygonscan.com/address/"},
    {"tron", "波場 TRON", "https://tronscan.org/#/address/"},
    {"xrp", "瑞波 XRP", "https://livenet.xrpl.org/accounts/"},
}};

constexpr CoinRow BTC_ROWS[] = {{"BTC", 8, std::nullopt}};
constexpr CoinRow LTC_ROWS[] = {{"LTC", 8, std::nullopt}};
constexpr CoinRow DOGE_ROWS[] = {{"DOGE", 8, std::nullopt}};
constexpr CoinRow ETH_ROWS[] = {
    {"ETH", 18, std::nullopt},
    {"USDT", 6, "0xdAC17F958D2ee523a2206206994597C13D831ec7"},
    {"USDC", 6, "0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48"},
    {"APE", 18, "0x4d224452801ACEd8B2F0aebE155379bb5D594381"},
    {"BITO", 18, "0x93b1e78a3e652cd2e71c4a767595b77282344932"},
    {"SHIB", 18, "0x95aD61b0a150d79219dCF64E1E6Cc01f0B64C4cE"},
    {"TON", 9, "0x582d872A1B094FC48F5DE31D3B73F2D9bE47def1"},
    {"XAUT", 6, "0x68749665FF8D2d112Fa859AA293F07A622782F38"},
};
constexpr CoinRow BSC_ROWS[] = {
    {"BNB", 18, std::nullopt},
    {"USDT", 18, "0x55d398326f99059fF775485246999027B3197955"},
    {"USDC", 18, "0x8AC76a51cc950d9822D68b83fE1Ad97B32Cd580d"},
};
constexpr CoinRow POL_ROWS[] = {
    {"POL", 18, std::nullopt},
    {"USDT", 6, "0xc2132D05D31c914a87C6611C10748AEb04B58e8F"},
    {"USDC", 6, "0x3c499c542cEF5E3811e1192ce70d8cC03d5c3359"},
    {"USDC.e", 6, "0x2791Bca1f2de4661ED88A30C99A7a9449Aa84174"},
};
constexpr CoinRow TRON_ROWS[] = {
    {"TRX", 6, std::nullopt},
    {"USDT", 6, "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t"},
};
constexpr CoinRow XRP_ROWS[] = {{"XRP", 6, std::nullopt}};

bool in_range(Chain c) { return chain_tag(c) < CHAIN_INFO.size(); }

}  // namespace

std::string_view chain_key(Chain c) { return in_range(c) ? CHAIN_INFO[chain_tag(c)].key : std::string_view{}; }

std::string_view chain_name(Chain c) { return in_range(c) ? CHAIN_INFO[chain_tag(c)].name : std::string_view{"?"}; }

Chain chain_from_key(std::string_view key) {
    for (std::size_t i = 0; i < CHAIN_INFO.size(); ++i)
        if (CHAIN_INFO[i].key == key) return static_cast<Chain>(i);
    return NO_CHAIN;
}

std::span<const CoinRow> coin_rows(Chain c) {
    switch (c) {
        case Chain::Btc: return BTC_ROWS;
        case Chain::Ltc: return LTC_ROWS;
        case Chain::Doge: return DOGE_ROWS;
        case Chain::Eth: return ETH_ROWS;
        case Chain::Bsc: return BSC_ROWS;
        case Chain::Pol: return POL_ROWS;
        case Chain::Tron: return TRON_ROWS;
        case Chain::Xrp: return XRP_ROWS;
    }
    return {};
}

std::string explorer_address_url(Chain c, std::string_view address) {
    std::string url(in_range(c) ? CHAIN_INFO[chain_tag(c)].explorer : CHAIN_INFO[0].explorer);
    url.append(address);
    return url;
}

}  // namespace chains
