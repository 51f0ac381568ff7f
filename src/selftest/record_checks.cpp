// Import text, stored records, value history and monthly CSV, groups and watch groups.
#include "selftest/blocks.h"
#include "selftest/samples.h"

namespace selftest {

void check_import_text(CheckList& out, RecordState& st) {
    add_failed(out, {"匯入：3 個看得懂、1 個校驗碼錯", "匯入：備註在前", "匯入：備註在後（逗號隔開）",
                     "匯入：沒有備註"});
}

void check_stored_records(CheckList& out, RecordState& st) {
    add_failed(out, {"地址清單存檔讀回", "變動紀錄存檔讀回（大數字不失真、可疑交易欄位）",
                     "冷錢包勾選存檔讀回"});
}

void check_history_csv(CheckList& out, RecordState& st) {
    add_failed(out, {"總值曲線記一點（0.5 BTC × 100 萬＝50 萬）", "每月結算 CSV：表頭＋一列＋合計"});
}

void check_groups(CheckList& out, RecordState& st) {
    add_failed(out, {"分組：標頭前的地址不指定群組、標頭後的放進那組",
                     "分組：「# 群組：」「# 觀察：」標頭", "分組：觀察組的地址讀進來",
                     "分組：半形冒號也認、舊標頭不誤認", "分組：匯出再匯入，群組與觀察組都對",
                     "群組存檔讀回（含觀察組門檻）",
                     "舊版地址清單（沒有群組）讀進來放在「我的錢包」"});
}

void check_watch_groups(CheckList& out, RecordState& st) {
    add_failed(out, {"觀察組不算自己的地址", "觀察組：小額變動不記（也不算粉塵）",
                     "觀察組：大額變動＝whale，不是冷錢包警報", "觀察組：沒報價不記，但餘額照樣更新",
                     "觀察組通知標題", "每月結算不列觀察組", "觀察組照自己的間隔查",
                     "觀察組第一次一定查"});
}

}  // namespace selftest
