// Balance alerts and address poisoning.
#include "selftest/blocks.h"
#include "selftest/samples.h"

namespace selftest {

void check_balance_alerts(CheckList& out) {
    add_failed(out, {"冷錢包餘額變少＝轉出警報", "一般地址餘額變少＝一般變動"});
}

void check_poisoning(CheckList& out) {
    add_failed(out, {"仿冒地址：0x 頭尾各 4 碼一樣", "同一個地址（大小寫不同）不算仿冒",
                     "仿冒地址：TRON 跳過開頭 T 再比", "頭尾不一樣不算仿冒",
                     "可疑交易：仿冒轉入、零元轉帳、假代幣都抓到，正常的不抓（[]）",
                     "可疑交易標成 poison、算紅色警示", "同一筆交易只通知一次"});
}

}  // namespace selftest
