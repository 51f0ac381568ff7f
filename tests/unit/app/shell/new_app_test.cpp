/*
 * Tests of start-up (load_app_state) against one data folder per process: each test writes record
 * files with put, starts the program on the folder through opts, then checks what it holds and
 * reads the files back with get to see what start-up saved, cleared or left alone. SetUp empties
 * the folder and forgets earlier record-file troubles before each test, and tests that loop over
 * sub-cases call it again to reset between passes. no_query is set for every start.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/new_app.h"
#include "app/state/app_state.h"
#include "store/data_dir.h"
#include "store/json_file.h"

namespace fs = std::filesystem;

namespace {

// The data folder can be set once per process: one folder, rewritten for each case.
class NewAppTest : public ::testing::Test {
protected:
    static fs::path dir() {
        // A function-local static, so the path is fixed on the first call; the process id in the
        // name keeps separate runs of this program from sharing a folder.
        static fs::path d = fs::temp_directory_path() / ("new_app_test_" + std::to_string(::getpid()));
        return d;
    }
    void SetUp() override {
        fs::remove_all(dir());
        store::forget_record_file_troubles();  // each test starts as a fresh run
        fs::create_directories(dir());
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }
    void put(const std::string& name, const std::string& text) { std::ofstream(dir() / name) << text; }
    std::string get(const std::string& name) {
        std::ifstream in(dir() / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    app::LaunchOptions opts() {
        app::LaunchOptions o;
        o.data_dir = dir();
        o.no_query = true;
        return o;
    }
};

}  // namespace

TEST_F(NewAppTest, MissingGroupIsAddedAndSaved) {
    put("addresses.json", R"([{"label":"a","addr":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","group":"家人"}])");
    put("groups.json", R"([{"name":"觀察","watch":true}])");
    auto a = app::load_app_state(opts());
    // The group named only by the address is put after the one already listed, so it sits at index
    // 1.
    ASSERT_EQ(a->records.groups.size(), 2u);
    EXPECT_EQ(a->records.groups[1].name, "家人");
    EXPECT_NE(get("groups.json").find("家人"), std::string::npos);
    EXPECT_EQ(a->import_box.import_group, "家人");
}

TEST_F(NewAppTest, StartUpClearsTemporaryFilesOfEndedSaves) {
    // The child exits at once, so its pid names a process that has ended: temporary files carrying
    // it belong to a save that can never finish, while those carrying this process's pid may still
    // be in use.
    pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string stale = "addresses.json." + std::to_string(ended) + "-1.tmp";
    const std::string live = "addresses.json." + std::to_string(::getpid()) + "-1.tmp";
    put(stale, "[");
    put(live, "[");
    // The theme file's folder too, where only the theme file's own leftovers are ours.
    const char* appdata = std::getenv("APPDATA");
    // Kept so APPDATA can be put back afterwards and later tests see the environment as it was.
    const std::optional<std::string> saved_appdata = appdata ? std::optional<std::string>(appdata) : std::nullopt;
    ::setenv("APPDATA", (dir() / "appdata").c_str(), 1);
    fs::create_directories(dir() / "appdata/TolvernUI");
    const std::string stale_theme = "appdata/TolvernUI/theme.json." + std::to_string(ended) + "-1.tmp";
    const std::string others = "appdata/TolvernUI/other.json." + std::to_string(ended) + "-1.tmp";
    put(stale_theme, "{");
    put(others, "{");
    // other.json's leftover carries the same ended pid as theme.json's, so only the file name
    // decides which one is cleared.
    app::load_app_state(opts());
    if (saved_appdata) ::setenv("APPDATA", saved_appdata->c_str(), 1);
    else ::unsetenv("APPDATA");
    EXPECT_FALSE(fs::exists(dir() / stale));
    EXPECT_TRUE(fs::exists(dir() / live));
    EXPECT_FALSE(fs::exists(dir() / stale_theme));
    EXPECT_TRUE(fs::exists(dir() / others));
}

TEST_F(NewAppTest, ImportTargetDefaults) {
    // With no groups file, and again with only a watch group listed, the import target stays on
    // the same name: the watch group is not taken.
    EXPECT_EQ(app::load_app_state(opts())->import_box.import_group, "我的錢包");
    put("groups.json", R"([{"name":"觀察","watch":true}])");
    EXPECT_EQ(app::load_app_state(opts())->import_box.import_group, "我的錢包");
}

TEST_F(NewAppTest, SnapshotMustBeAnObject) {
    // An array in snapshot.json gives an empty snapshot, while an object gives one entry per key.
    put("snapshot.json", R"(["x"])");
    EXPECT_TRUE(app::load_app_state(opts())->records.snapshot.empty());
    put("snapshot.json", R"({"a|btc|BTC":"5"})");
    EXPECT_EQ(app::load_app_state(opts())->records.snapshot.size(), 1u);
}

// Records read ahead (while the window opens) are what start-up reads, taken once: a later start
// in the same process reads the folder again.
TEST_F(NewAppTest, RecordsReadAheadAreTakenOnce) {
    put("addresses.json", R"([{"label":"a","addr":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","group":"我的錢包"}])");
    put("snapshot.json", R"({"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4|btc|BTC":"5"})");
    put("events.json", "[]");
    // A load before anything is read ahead, kept for comparison with the load that takes the
    // read-ahead records.
    const auto fresh = app::load_app_state(opts());
    app::read_records_ahead(opts());
    const auto ahead = app::load_app_state(opts());
    EXPECT_EQ(ahead->records.addresses, fresh->records.addresses);
    EXPECT_EQ(ahead->records.groups, fresh->records.groups);
    EXPECT_EQ(ahead->records.snapshot, fresh->records.snapshot);
    EXPECT_EQ(ahead->records.snapshot.size(), 1u);

    put("snapshot.json",
        R"({"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4|btc|BTC":"1","bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4|eth|ETH":"2"})");
    // The file now holds two balances and this load sees both, so the records read ahead were not
    // used a second time.
    EXPECT_EQ(app::load_app_state(opts())->records.snapshot.size(), 2u);
}

// What a killed change left is settled against the list as read: a list that is missing or
// cannot be read says nothing of which addresses or groups went, so nothing goes.
TEST_F(NewAppTest, AListNotReadSettlesNothing) {
    const std::string snapshot = R"({"x1|btc|BTC":"5"})", groups = R"([{"name":"A"}])",
                      note = R"({"change":"delete_group","groups":["A"]})";
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "unreadable" : "missing");
        // Called again by hand so the second pass starts from an empty folder.
        SetUp();
        put("snapshot.json", snapshot);
        put("groups.json", groups);
        put("unfinished.json", note);
        if (unreadable) {
            put("addresses.json", R"([{"addr":"x1","group":"A"}])");
            // The file exists but reading it fails, so the list is unreadable rather than missing.
            store::inject_read_error("addresses.json", EACCES);
        }
        auto a = app::load_app_state(opts());
        // An error of 0 stops the injected failure so later loads read addresses.json normally.
        store::inject_read_error("addresses.json", 0);
        EXPECT_EQ(a->records.snapshot.size(), 1u);
        ASSERT_EQ(a->records.groups.size(), 1u);
        // The files match what was written, byte for byte, and the note is still there to be
        // settled by a later start.
        EXPECT_EQ(get("snapshot.json"), snapshot);
        EXPECT_EQ(get("groups.json"), groups);
        EXPECT_EQ(get("unfinished.json"), note);
    }
}

// What each group holds is worked out as the records load, read ahead or not: a session's first
// prices only value it (no address is looked up again), to the total worked out afresh, also
// when a missing group was added at start-up.
TEST_F(NewAppTest, FirstPricesValueAmountsWorkedOutAtStartUp) {
    const std::string btc = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
    put("addresses.json", R"([{"label":"a","addr":")" + btc + R"(","group":"我的錢包"},)" +
                              R"({"label":"b","addr":")" + btc + R"(","group":"家人"}])");
    put("groups.json", R"([{"name":"我的錢包"}])");
    put("snapshot.json", R"({")" + btc + R"(|btc|BTC":"50000000"})");
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read at start-up");
        if (ahead) app::read_records_ahead(opts());
        auto a = app::load_app_state(opts());
        // Cleared so that any address lookup set off by the prices would show up as a nonzero size
        // below.
        a->address_classes.clear();
        a->market.bitopro_prices = {{"btc_twd", 2000000.0}};
        a->figures.changed(app::figure_inputs::PRICES);
        // The same address sits in two groups with 50000000 each; at 2000000 per BTC each group is
        // worth 1000000, so the total is 2000000, and 家人 counts although start-up added it.
        EXPECT_DOUBLE_EQ(a->figures.total_twd(*a), 2 * 1000000.0);
        EXPECT_DOUBLE_EQ(a->figures.group_total_twd(*a, "家人"), 1000000.0);
        EXPECT_EQ(a->address_classes.size(), 0u) << "the prices had the addresses looked up";
    }
}

TEST_F(NewAppTest, StartDialogsAndTab) {
    auto o = opts();
    // A tab of 9 gives phone_tab 2.
    o.tab = 9;
    o.dialog = "import";
    auto a = app::load_app_state(o);
    EXPECT_EQ(a->view.phone_tab, 2u);
    EXPECT_TRUE(a->import_box.import_open);
    EXPECT_TRUE(a->import_box.import_text.empty());
    EXPECT_FALSE(a->view.share_pages);

    // With a shot file named, the import dialog opens filled with the sample text, and the check
    // pins that text at 160 bytes.
    o.shot = "x.png";
    a = app::load_app_state(o);
    EXPECT_EQ(a->import_box.import_text, app::SAMPLE_IMPORT_TEXT);
    EXPECT_EQ(std::string(app::SAMPLE_IMPORT_TEXT).size(), 160u);

    // "qr" opens the share pages at their first page and leaves the import dialog closed.
    o.dialog = "qr";
    a = app::load_app_state(o);
    EXPECT_FALSE(a->import_box.import_open);
    ASSERT_TRUE(a->view.share_pages);
    EXPECT_EQ(a->view.share_pages->page, 0u);
    EXPECT_FALSE(a->view.share_pages->pages.empty());

    // A dialog name that is not recognised opens neither dialog.
    o.dialog = "other";
    a = app::load_app_state(o);
    EXPECT_FALSE(a->import_box.import_open);
    EXPECT_FALSE(a->view.share_pages);
    EXPECT_FALSE(a->query.query_receiver);
}
