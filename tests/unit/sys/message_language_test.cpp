// The program takes only the language of the system's texts from the environment: under a
// Chinese locale the C library's error texts come in Chinese, while every record file and the
// monthly CSV stay byte for byte what they are under "C".
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"
#include "store/history.h"
#include "store/monthly_csv.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "sys/message_language.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

Files read_folder(const fs::path& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Every record the program writes, with fractions, large numbers and times in them.
void write_records(const fs::path& dir) {
    const std::string btc = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
    const std::string evm = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    const std::vector<store::AddressEntry> own = {{"冷錢包", btc, "我的錢包", true}, {"主錢包", evm, "我的錢包", false}};
    ASSERT_TRUE(store::save_addresses(own).ok());
    ASSERT_TRUE(store::save_groups({{"我的錢包", 1234567.5, false}, {"鯨魚", 1e13, true}}).ok());
    store::Settings settings;
    settings.dust_twd = 12.75;
    settings.minutes = 1440;
    settings.watch_last = 1765000000;
    ASSERT_TRUE(store::save_settings(settings).ok());
    store::Snapshot snapshot;
    snapshot[btc + "|btc|BTC"] = "123456789";
    snapshot[evm + "|eth|ETH"] = "1500000000000000000";
    ASSERT_TRUE(store::save_snapshot(snapshot).ok());
    std::vector<store::ChangeEvent> events;
    for (int day = 1; day <= 3; ++day) {
        store::ChangeEvent e;
        e.time = "2025-12-0" + std::to_string(day) + " 13:4" + std::to_string(day);
        e.label = "冷錢包";
        e.addr = btc;
        e.chain = "btc";
        e.sym = "BTC";
        e.dec = 8;
        e.delta = -12345678 * day;
        e.twd = -3456789.125 * day;
        e.kind = day == 2 ? "out" : "";
        events.push_back(e);
    }
    ASSERT_TRUE(store::save_events(events).ok());
    ASSERT_TRUE(store::record_history_at(own, snapshot, {{"btc_twd", 2987654.321}, {"eth_twd", 98765.4321}}, 1765000000).ok());
    std::ofstream(dir / "每月結算.csv", std::ios::binary) << store::monthly_csv(own, events);
}

}  // namespace

TEST(MessageLanguage, SystemTextsFollowTheUserAndRecordsDoNot) {
    const fs::path dir = fs::temp_directory_path() / ("ambervane_locale_test_" + std::to_string(::getpid()));
    store::set_data_dir(dir);
    ASSERT_EQ(store::data_dir(), dir);
    struct Case {
        const char* locale;
        const char* is_a_directory;  // the C library's text for EISDIR
    };
    std::map<std::string, Files> written;
    for (const Case& c : {Case{"C", "Is a directory"}, Case{"zh_TW.UTF-8", "是個目錄"}}) {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        sys::use_message_language();
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_records(dir);
        written[c.locale] = read_folder(dir);

        // A record file that cannot be replaced: the reason is in the user's language.
        fs::remove(dir / "settings.json");
        fs::create_directories(dir / "settings.json" / "in_the_way");
        EXPECT_EQ(store::save_settings({}).error, std::string("存檔失敗（settings.json）：") + c.is_a_directory);
    }
    ::unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
    fs::remove_all(dir);

    const Files& plain = written["C"];
    EXPECT_EQ(plain.size(), 7u) << "every record and the CSV were written";
    EXPECT_EQ(written["zh_TW.UTF-8"], plain);
}
