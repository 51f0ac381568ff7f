#include "chains/prices.h"

#include "chains/ascii.h"

namespace chains {

std::string twd_price_key(std::string_view symbol) {
    if (symbol == "USDC.e") symbol = "USDC";
    return ascii_lower(symbol) + "_twd";
}

}  // namespace chains
