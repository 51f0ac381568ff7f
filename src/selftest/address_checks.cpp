// Addresses, number texts, the NT$ price key and time.
#include "selftest/blocks.h"
#include "selftest/samples.h"

namespace selftest {

void check_addresses(CheckList& out) {
    add_failed(out, {"BTC 1 開頭", "3 開頭查 BTC＋萊特幣舊格式", "BTC bc1q（bech32）",
                     "BTC bc1p（Taproot，bech32m）", "bc1 錯一個字被擋", "萊特幣 M 開頭",
                     "狗狗幣 D 開頭", "TRON T 開頭", "TRON 錯一個字被擋（校驗碼）",
                     "0x 地址查三條鏈", "0x 全小寫也接受", "0x 大小寫校驗錯被擋", "XRP r 開頭",
                     "XRP 錯一個字被擋（校驗碼）", "以太坊上的 TON 是 9 位小數",
                     "TRON 十六進位轉 T 開頭（長度）", "TRON 十六進位轉回來校驗碼對",
                     "亂打被擋"});
}

void check_number_texts(CheckList& out) {
    add_failed(out, {"小數格式", "千分位", "極小值不顯示成 0", "負數", "十六進位"});
}

void check_price_key(CheckList& out) { add_failed(out, {"USDC.e 用 USDC 報價"}); }

void check_time(CheckList& out) {
    add_failed(out, {"ISO 時間轉秒數", "UTC 秒轉本機時間跟系統時鐘一致（ / ）"});
}

}  // namespace selftest
