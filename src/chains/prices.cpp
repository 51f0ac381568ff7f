/*
 * Builds a coin's lowercase NT$ pair key after mapping it through priced_as.
 */
#include "chains/prices.h"

#include "base/ascii.h"
#include "chains/chain.h"

namespace chains {

std::string twd_price_key(std::string_view symbol) { return base::ascii_lower(priced_as(symbol)) + "_twd"; }

}  // namespace chains
