// Market-table price lookups and transaction parsing.
#include "selftest/blocks.h"
#include "selftest/samples.h"

namespace selftest {

void check_prices(CheckList& out) {
    add_failed(out, {"行情：BitoPro 有 USDT 交易對就用它", "行情：BitoPro 沒有就用幣安",
                     "行情：兩邊都沒有就用台幣價換算", "行情：ETH／BTC",
                     "24h 漲跌：BitoPro 對 USDT 優先", "24h 漲跌：BitoPro 沒有用幣安",
                     "24h 漲跌：再沒有看對台幣；USDT 看對台幣", "24h 漲跌：都沒有就空白；ETH／BTC",
                     "行情：USDC.e 算 USDC"});
}

void check_transactions(CheckList& out) {
    add_failed(out, {"十進位文字轉原始單位", "UTXO 轉入：金額＝給自己的輸出",
                     "UTXO 轉出：金額＝付出－找零（含手續費）", "0x 地址不分大小寫，其他要一模一樣",
                     "認得正牌 USDT 合約（不分大小寫）"});
}

}  // namespace selftest
