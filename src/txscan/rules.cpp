#include "txscan/rules.h"

#include <algorithm>

#include "base/ascii.h"

namespace txscan {

namespace {

// The explorer site of a chain, taken from its address page so both links always name one site.
std::string explorer_origin(chains::Chain chain) {
    std::string url = chains::explorer_address_url(chain, "x");
    constexpr std::string_view scheme = "https://";
    auto slash = url.find('/', scheme.size());
    return slash == std::string::npos ? url : url.substr(0, slash);
}

}  // namespace

bool same_address(std::string_view a, std::string_view b) {
    bool hex = a.size() >= 2 && a[0] == '0' && (a[1] == 'x' || a[1] == 'X');
    if (!hex) return a == b;
    return base::equal_ascii_ci(a, b);
}

void sort_newest_first(std::vector<TxRecord>& txs) {
    std::stable_sort(txs.begin(), txs.end(), [](const TxRecord& x, const TxRecord& y) {
        if ((x.time == 0) != (y.time == 0)) return y.time == 0;
        return x.time > y.time;
    });
}

std::string tx_explorer_url(chains::Chain chain, std::string_view txid) {
    return explorer_origin(chain) + std::string(chains::chain_row(chain).explorer_tx) + std::string(txid);
}

}  // namespace txscan
