// The picture several_codes.png beside this file, and what the import makes of it on a list
// that already holds its bc1qw508… address: an address list with a watch header and two notes,
// a bare address, a web link, and the address already listed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace import_fixture {

inline const std::filesystem::path DIR =
    std::filesystem::path(AMBERVANE_SOURCE_DIR) / "tests/unit/app/views/import_fixtures";
inline const std::filesystem::path SEVERAL_CODES = DIR / "several_codes.png";

inline const std::string SEVERAL_CODES_TEXT =
    "# 觀察：鯨魚\n"
    "鯨魚一號\t0x52908400098527886E0F7030069857D2E4169EE7\n"
    "鯨魚二號\tltc1qxtm55gultqzhqzl2p3ks50hg2478y3hehuj6dz\n"
    "QR\tTWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb\n";

inline const std::vector<std::string> SEVERAL_CODES_NOTICES = {
    "圖片裡讀到 3 個地址，已放進匯入框，核對頭尾後按「加入清單」",
    "bc1qw508…v8f3t4　→ 已經在清單裡",
    "讀到一個 QR，但內容不是支援的地址：https://example.com/hello",
};

}  // namespace import_fixture
