#include "chains/prices.h"

namespace chains {

std::string twd_price_key(std::string_view symbol) {
    if (symbol == "USDC.e") symbol = "USDC";
    std::string key;
    key.reserve(symbol.size() + 4);
    for (char c : symbol) key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return key + "_twd";
}

}  // namespace chains
