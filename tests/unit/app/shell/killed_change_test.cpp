// A change of the list that spans several record files, made by a copy of the program that is
// killed before its Nth file write (every N from the first write to past the last), then read as
// the next start reads the data folder: every record must hold the whole change or none of it.
//
// The copy is this test program started again, in a process of its own, with what to do in its
// environment: it makes the change in place of running any test and stops itself with _exit in
// the record-access hook, as a kill at that moment would, so the outcome never depends on timing.
//
// The same holds when a save of the change fails rather than the process dying.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/import/import_box.h"
#include "app/shell/new_app.h"
#include "app/state/records_writer/records_writer.h"
#include "app/state/user_actions.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/json_file.h"
#include "store/snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* STEP_ENV = "AMBERVANE_KILLED_CHANGE_STEP";
constexpr int KILLED = 40;    // the copy stopped before the write it was to stop at
constexpr int FINISHED = 41;  // every write of the change was made

// What the next start holds: the list, the groups and the balances.
struct Lists {
    std::vector<store::AddressEntry> addresses;
    std::vector<store::Group> groups;
    std::map<std::string, std::string> balances;
    bool operator==(const Lists&) const = default;
};

std::string describe(const Lists& l) {
    std::ostringstream out;
    for (const auto& e : l.addresses) out << "  entry " << e.addr << " in " << e.group << (e.cold ? " cold" : "") << "\n";
    for (const auto& g : l.groups) out << "  group " << g.name << (g.watch ? " watch" : "") << "\n";
    for (const auto& [k, v] : l.balances) out << "  balance " << k << " = " << v << "\n";
    return out.str();
}

const std::string BTC_IMPORTED = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
const std::string EVM_IMPORTED = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";

// Four groups, one of them empty on purpose, one a watch group; two balances per address.
Lists fixture() {
    Lists l;
    l.groups = {{"主錢包", 1000000.0, false}, {"觀察", 500000.0, true}, {"空的", 1000000.0, false}, {"交易所", 2000000.0, false}};
    l.addresses = {{"熱", "addr-main-1", "主錢包", false}, {"冷", "addr-main-2", "主錢包", true},
                   {"", "addr-main-3", "主錢包", false}, {"鯨魚", "addr-watch-1", "觀察", false},
                   {"", "addr-watch-2", "觀察", false},  {"", "addr-ex-1", "交易所", false}};
    for (const auto& e : l.addresses) {
        l.balances[e.addr + "|btc|BTC"] = "1500";
        l.balances[e.addr + "|eth|USDT"] = "27";
    }
    return l;
}

void drop_address(Lists& l, const std::string& addr) {
    std::erase_if(l.addresses, [&](const store::AddressEntry& e) { return e.addr == addr; });
    std::erase_if(l.balances, [&](const auto& kv) { return kv.first.starts_with(addr + "|"); });
}

void drop_group(Lists& l, const std::string& name) {
    std::vector<std::string> gone;
    for (const auto& e : l.addresses)
        if (e.group == name) gone.push_back(e.addr);
    for (const auto& addr : gone) drop_address(l, addr);
    std::erase_if(l.groups, [&](const store::Group& g) { return g.name == name; });
}

struct Case {
    std::string name;
    std::function<void(app::App&)> act;  // in the killed copy
    std::function<void(Lists&)> whole;   // the fixture as the whole change leaves it
};

std::vector<Case> cases() {
    auto action = [](app::UiAction a) {
        return [a](app::App& app) { app::apply_action(app, a, app::ActionHost{}); };
    };
    return {
        {"an address deleted",
         [](app::App& app) {
             app.view.pending_address_delete = 1;
             app::apply_action(app, app::act::DeleteAddress{1}, app::ActionHost{});
         },
         [](Lists& l) { drop_address(l, "addr-main-2"); }},
        {"a group deleted with its addresses", action(app::act::DeleteGroup{"主錢包"}), [](Lists& l) { drop_group(l, "主錢包"); }},
        {"a watch group deleted with its addresses", action(app::act::DeleteGroup{"觀察"}),
         [](Lists& l) { drop_group(l, "觀察"); }},
        {"the empty group deleted", action(app::act::DeleteGroup{"空的"}), [](Lists& l) { drop_group(l, "空的"); }},
        {"a group renamed", action(app::act::RenameGroup{"主錢包", "家用"}),
         [](Lists& l) {
             l.groups[0].name = "家用";
             for (auto& e : l.addresses)
                 if (e.group == "主錢包") e.group = "家用";
         }},
        {"a watch group renamed", action(app::act::RenameGroup{"觀察", "冷錢包組"}),
         [](Lists& l) {
             l.groups[1].name = "冷錢包組";
             for (auto& e : l.addresses)
                 if (e.group == "觀察") e.group = "冷錢包組";
         }},
        {"a group made a watch group", action(app::act::ToggleWatchGroup{"主錢包"}),
         [](Lists& l) {
             l.groups[0].watch = true;
             for (auto& e : l.addresses)
                 if (e.group == "主錢包") e.cold = false;
         }},
        {"groups imported with addresses",
         [](app::App& app) {
             app.import_box.import_text = "# 觀察：新的\n大戶\u3000" + EVM_IMPORTED + "\n# 群組：也是新的\n" + BTC_IMPORTED + "\n# 群組：沒有地址\n";
             app::import_from_text(app);
         },
         [](Lists& l) {
             l.groups.push_back({"新的", 1000000.0, true});
             l.groups.push_back({"也是新的", 1000000.0, false});
             l.groups.push_back({"沒有地址", 1000000.0, false});
             l.addresses.push_back({"大戶", EVM_IMPORTED, "新的", false});
             l.addresses.push_back({"", BTC_IMPORTED, "也是新的", false});
         }},
    };
}

// The data folder is set once per process: another test of this program may have set it first.
fs::path data_dir() {
    store::set_data_dir(fs::temp_directory_path() / ("killed_change_test_" + std::to_string(::getpid())));
    return store::data_dir();
}

void write_fixture(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Lists l = fixture();
    nlohmann::json addresses = nlohmann::json::array(), groups = nlohmann::json::array(), snapshot = nlohmann::json::object();
    for (const auto& e : l.addresses)
        addresses.push_back({{"addr", e.addr}, {"cold", e.cold}, {"group", e.group}, {"label", e.label}});
    for (const auto& g : l.groups) groups.push_back({{"big", g.big}, {"name", g.name}, {"watch", g.watch}});
    for (const auto& [k, v] : l.balances) snapshot[k] = v;
    std::ofstream(dir / "addresses.json") << addresses.dump(2);
    std::ofstream(dir / "groups.json") << groups.dump(2);
    std::ofstream(dir / "snapshot.json") << snapshot.dump(2);
}

app::LaunchOptions options(const fs::path& dir) {
    app::LaunchOptions o;
    o.data_dir = dir;
    o.no_query = true;
    return o;
}

// Runs the case in a new copy of this program that stops before its write number `stop`
// (counted from 0); its exit status.
int run_copy(const fs::path& dir, std::size_t case_index, int stop) {
    const std::string step = dir.string() + "\n" + std::to_string(case_index) + "\n" + std::to_string(stop);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(STEP_ENV, step.c_str(), 1);
        // Only a failure of the copy is worth reading; its test runner's lines are not.
        if (FILE* quiet = std::freopen("/dev/null", "w", stdout); !quiet) ::_exit(126);
        const char* argv[] = {"test_app_shell", "--gtest_filter=-*", nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

Lists loaded(const fs::path& dir) {
    store::forget_record_file_troubles();
    auto app = app::load_app_state(options(dir));
    Lists l;
    l.addresses = app->records.addresses;
    l.groups = app->records.groups;
    for (const auto& [key, value] : app->records.snapshot) l.balances[key.str()] = value.text();
    return l;
}

std::map<std::string, std::string> file_balances(const fs::path& dir) {
    std::ifstream in(dir / "snapshot.json");
    std::map<std::string, std::string> out;
    const nlohmann::json file = nlohmann::json::parse(in);
    for (auto it = file.begin(); it != file.end(); ++it) out[it.key()] = it.value().get<std::string>();
    return out;
}

// The killed copy's part (run_copy), made before any test would run.
void run_killed_copy(const char* step) {
    std::istringstream in(step);
    std::string dir, case_index, stop;
    std::getline(in, dir);
    std::getline(in, case_index);
    std::getline(in, stop);
    auto app = app::load_app_state(options(dir));
    static std::atomic<int> writes{0};
    static int stop_at = 0;
    stop_at = std::stoi(stop);
    store::set_record_access_hook([](const std::string&, store::RecordAccess access) {
        if (access == store::RecordAccess::Write && writes.fetch_add(1) == stop_at) ::_exit(KILLED);
    });
    cases().at(std::stoul(case_index)).act(*app);
    app::wait_for_record_saves();
    ::_exit(FINISHED);
}

class KilledCopy : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        if (const char* step = std::getenv(STEP_ENV)) run_killed_copy(step);
    }
};

[[maybe_unused]] const bool killed_copy_listens = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new KilledCopy);
    return true;
}();

// Which record files were written, in any thread.
struct WrittenFiles {
    std::mutex mutex;
    std::set<std::string> names;
};

}  // namespace

TEST(KilledChange, EveryRecordHoldsTheWholeChangeOrNone) {
    const fs::path dir = data_dir();
    const std::vector<Case> all = cases();
    for (std::size_t c = 0; c < all.size(); ++c) {
        SCOPED_TRACE(all[c].name);
        const Lists before = fixture();
        Lists whole = fixture();
        all[c].whole(whole);
        int stop = 0;
        for (;; ++stop) {
            ASSERT_LT(stop, 20) << "the change never finished its writes";
            write_fixture(dir);
            const int status = run_copy(dir, c, stop);
            ASSERT_TRUE(status == KILLED || status == FINISHED) << "the copy ended with " << status;
            SCOPED_TRACE("stopped before write " + std::to_string(stop));
            const Lists after_start = loaded(dir);
            EXPECT_TRUE(after_start == before || after_start == whole) << "the next start holds\n" << describe(after_start);
            // The start settled the files: they hold what it read, a second start reads the same,
            // and no note is left.
            EXPECT_EQ(file_balances(dir), after_start.balances);
            EXPECT_EQ(loaded(dir), after_start);
            EXPECT_FALSE(fs::exists(dir / "unfinished.json"));
            if (status == FINISHED) {
                EXPECT_EQ(after_start, whole) << describe(after_start);
                break;
            }
        }
        // Killed before the first write, after every other, and finished.
        EXPECT_GE(stop, 2);
    }
    fs::remove_all(dir);
}

// A change one of whose files cannot be written (a link into a folder that went away after the
// records were read: its saves fail as on a disk gone or full). A failed save of a change that
// spans files leaves the note, and the next start settles the files to the whole change or to none
// of it, as after a kill there.
TEST(KilledChange, AFailedSaveLeavesEveryRecordWithTheWholeChangeOrNone) {
    const fs::path dir = data_dir();
    const std::vector<Case> all = cases();
    for (std::size_t c = 0; c < all.size(); ++c) {
        for (const std::string file : {"addresses.json", "groups.json", "snapshot.json"}) {
            SCOPED_TRACE(all[c].name + ", " + file + " not written");
            const Lists before = fixture();
            Lists whole = fixture();
            all[c].whole(whole);
            write_fixture(dir);
            fs::create_directories(dir / "away");
            fs::rename(dir / file, dir / "away" / file);
            fs::create_symlink(dir / "away" / file, dir / file);
            auto written = std::make_shared<WrittenFiles>();
            {
                store::forget_record_file_troubles();
                auto app = app::load_app_state(options(dir));
                fs::rename(dir / "away", dir / "gone");
                store::set_record_access_hook([written](const std::string& name, store::RecordAccess access) {
                    std::lock_guard lock(written->mutex);
                    if (access == store::RecordAccess::Write) written->names.insert(name);
                });
                all[c].act(*app);
                app::wait_for_record_saves();
                store::set_record_access_hook(nullptr);
            }
            fs::rename(dir / "gone", dir / "away");
            const bool failed = written->names.contains(file);
            const bool noted = written->names.contains("unfinished.json");
            EXPECT_EQ(fs::exists(dir / "unfinished.json"), failed && noted) << "the note after the change";

            const Lists after_start = loaded(dir);
            EXPECT_TRUE(after_start == before || after_start == whole) << "the next start holds\n" << describe(after_start);
            if (!failed) {
                EXPECT_EQ(after_start, whole) << describe(after_start);
            }
            EXPECT_EQ(file_balances(dir), after_start.balances);
            EXPECT_EQ(loaded(dir), after_start);
            EXPECT_FALSE(fs::exists(dir / "unfinished.json"));
        }
    }
    fs::remove_all(dir);
}
