#include "chains/prices.h"

#include "base/ascii.h"

namespace chains {

std::string twd_price_key(std::string_view symbol) {
    if (symbol == "USDC.e") symbol = "USDC";
    return base::ascii_lower(symbol) + "_twd";
}

}  // namespace chains
