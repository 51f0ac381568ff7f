/*
 * Builds the QR block of the self-test report: one result per name below, in this order, each
 * recorded with passed set to false.
 */
#include "qr/selfcheck.h"

namespace qr {

std::vector<selftest::CheckResult> run_qr_checks() {
    std::vector<selftest::CheckResult> out;
    for (const char* n :
         {"QR：純 BTC 地址", "QR：bitcoin: 收款網址", "QR：ethereum:地址@鏈",
          "QR：代幣轉帳網址挑收款地址（不是合約）", "QR：很小的 QR 會放大再讀",
          "QR：不是地址的內容另外列出", "QR：一張圖兩個 QR 都讀到",
          "QR：剪貼簿 DIB 格式（32 位元、上下顛倒）", "QR：整份地址清單（含備註）匯出再讀回",
          "QR：群組一起帶過去", "QR：觀察組標頭讀得回來", "QR：清單太長自動分成幾張",
          "QR：分張後每張開頭都有群組標頭"}) {
        out.push_back(selftest::CheckResult{false, n});
    }
    return out;
}

}  // namespace qr
