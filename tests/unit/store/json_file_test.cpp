/*
 * Exercises the store's JSON record-file layer against real files in the StoreTest fixture's
 * folder: where the data folder lies, how lenient reading is, how damaged files are renamed aside,
 * the exact written layout, and how a save writes a temporary file that is then renamed over the
 * target. Several tests force failures, such as a file where the folder should be, a folder where
 * the file should be, an unwritable folder, FIFOs, links and injected read errors. In each of
 * these the old file must keep its bytes, mode and inode. Temporary names carry the target's name,
 * a process id and a number, and start-up cleanup removes only those whose process has ended. When
 * a record file exists but could not be read, the tests run its loader first and then expect the
 * next save of it to be refused with a notice.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <system_error>
#include <fstream>
#include <iterator>
#include <map>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/addresses.h"
#include "store/events.h"
#include "store/history.h"
#include "store/json_file.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "store_fixture.h"

namespace {

using nlohmann::json;
using store_test::StoreTest;
namespace fs = std::filesystem;

// Lists names in dir that end in ".tmp", the temporaries a save leaves behind. The size check must
// come first: compare with a start of size-4 on a shorter name would wrap to a huge position and
// throw std::out_of_range.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        auto name = e.path().filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) out.push_back(name);
    }
    return out;
}

// Eight threads each try to set a different data folder at once: thread 0 the wanted one, the
// others with a "_t" suffix. Whichever call lands first must be what every thread reads back, so
// seen[0] need not be the wanted folder, only equal to all the others.
TEST(DataDir, OverrideIsSetOnceEvenWhenThreadsRace) {
    std::vector<std::thread> threads;
    std::vector<fs::path> seen(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, &seen] {
            fs::path mine = store_test::wanted_dir();
            if (i > 0) mine += "_t" + std::to_string(i);
            store::set_data_dir(mine);
            // Each thread writes only its own slot, so the vector needs no lock, and the joins
            // below make the results visible.
            seen[i] = store::data_dir();
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& p : seen) EXPECT_EQ(p, seen[0]);
    // An override made after the first one has taken hold must be ignored.
    store::set_data_dir("/somewhere/else");
    EXPECT_EQ(store::data_dir(), seen[0]);
}

// Saves the listed environment variables on construction and, on destruction, puts each back or
// removes it if it was unset, so a test may change them freely. The names are kept as raw pointers
// and must outlive the guard; string literals do.
class EnvGuard {
public:
    explicit EnvGuard(std::vector<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    ~EnvGuard() {
        // setenv with overwrite 1 brings back the old value even though the test has set a new
        // one.
        for (auto& [n, v] : saved_) v ? ::setenv(n, v->c_str(), 1) : ::unsetenv(n);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Expected order: APPDATA wins over XDG_DATA_HOME, and HOME/.local/share is the fallback. A
// relative XDG_DATA_HOME counts as not set, so with HOME=/home/someone the relative case and the
// unset case both give /home/someone/.local/share plus the folder name.
TEST(DataDir, DefaultFolderFollowsAppdataThenXdgThenHome) {
    EnvGuard guard({"APPDATA", "XDG_DATA_HOME", "HOME"});
    const std::string name = store::DATA_FOLDER_NAME;

    ::setenv("APPDATA", "/win/roaming", 1);
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(store::default_data_dir(), fs::path("/win/roaming") / name);

    ::unsetenv("APPDATA");
    EXPECT_EQ(store::default_data_dir(), fs::path("/xdg") / name);

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_EQ(store::default_data_dir(), fs::path("/home/someone/.local/share") / name);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(store::default_data_dir(), fs::path("/home/someone/.local/share") / name);
}

// Each case writes the same file and expects either the parsed value or nothing. Byte-order marks
// before the value and white space after it are tolerated. Anything else after the value,
// including a NUL byte, reads as nothing, and so does a file with no value in it at all.
TEST_F(StoreTest, ReadingIsLenientAboutFraming) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<json> want;
    };
    const std::vector<Case> cases = {
        {"two byte-order marks then {}", "\xEF\xBB\xBF\xEF\xBB\xBF{}", json::object()},
        {"blank lines after the value", "{\"a\": 1}\n\n\r\n\t ", json{{"a", 1}}},
        {"text after the value", "{}x", std::nullopt},
        {"two values", "{} {}", std::nullopt},
        {"empty file", "", std::nullopt},
        {"white space only", " \n\t", std::nullopt},
        {"byte-order mark only", "\xEF\xBB\xBF", std::nullopt},
        {"cut off", "{\"a\": [1, 2", std::nullopt},
        {"a bare scalar is a value", "5", json(5)},
        {"NUL byte after the value", std::string("{}\0x", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        write_raw("f.json", c.bytes);
        auto got = store::read_json("f.json");
        // ASSERT rather than EXPECT: a mismatch in whether a value was read stops here, so the
        // dereference of c.want below only runs when both sides hold a value.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.what;
        }
    }
}

// Reading a damaged file renames it to name.unreadable. A second damaged file finds that name
// taken and goes to name.unreadable.2, so neither copy is lost.
TEST_F(StoreTest, UnparsableFileIsKeptAsideBeforeTheNextSaveReplacesIt) {
    write_raw("events.json", "old broken");
    EXPECT_FALSE(store::read_json("events.json"));
    write_raw("events.json", "[1, 2");
    EXPECT_FALSE(store::read_json("events.json"));
    // A second damaged file never takes the place of the first one kept.
    EXPECT_EQ(read_raw("events.json.unreadable"), "old broken");
    EXPECT_EQ(read_raw("events.json.unreadable.2"), "[1, 2");

    // Once the damaged file has been moved aside, a save writes a fresh file and leaves the kept
    // copy alone.
    EXPECT_TRUE(store::write_json("events.json", json::array()).ok());
    EXPECT_EQ(read_raw("events.json"), "[]");
    EXPECT_EQ(read_raw("events.json.unreadable"), "old broken");
    std::vector<std::string> texts;
    // There is one notice per file put aside, in the order they were renamed, each naming the old
    // and the new file name.
    for (const auto& n : store::record_file_notices()) texts.push_back(n.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"events.json 的內容看不懂，已改名為 events.json.unreadable 留著",
                                               "events.json 的內容看不懂，已改名為 events.json.unreadable.2 留著"}));
}

// `depth` arrays inside one another under one member: {"x": [[...]]}.
std::string nested(int depth) {
    // The outer object counts as one level: nested(3) is {"x": [[]]}, the object plus two arrays,
    // three levels in all. nested(128) is therefore the deepest file accepted below.
    return "{\"x\": " + std::string(static_cast<std::size_t>(depth - 1), '[') +
           std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

TEST_F(StoreTest, NestingDeeperThanTheRepliesMayBeIsUnreadable) {
    // A file 128 levels deep reads; 129 or more levels do not.
    write_raw("snapshot.json", nested(128));
    EXPECT_TRUE(store::read_json("snapshot.json"));
    // Brackets inside strings are text, not nesting.
    write_raw("snapshot.json", "{\"x\": \"" + std::string(500, '[') + "\\\"{{{\"}");
    EXPECT_TRUE(store::read_json("snapshot.json"));

    for (int depth : {129, 100000}) {
        SCOPED_TRACE(depth);
        write_raw("txseen.json", nested(depth));
        EXPECT_FALSE(store::read_json("txseen.json"));
        // A file nested too deep is handled like a damaged one: it is moved away, not left in
        // place.
        EXPECT_FALSE(fs::exists(path("txseen.json")));
        EXPECT_EQ(read_raw("txseen.json.unreadable"), nested(depth));  // kept aside as any damaged file
        // The copy is removed so that the next depth's copy lands at .unreadable again rather than
        // at .unreadable.2.
        fs::remove(path("txseen.json.unreadable"));
    }
}

// The fixture's folder does not exist yet when this test starts.
TEST_F(StoreTest, MissingFolderReadsAsNothingAndFirstWriteCreatesIt) {
    EXPECT_FALSE(fs::exists(dir_));
    EXPECT_FALSE(store::read_json("settings.json"));
    EXPECT_FALSE(fs::exists(dir_));  // reading never creates the folder
    EXPECT_FALSE(fs::exists(path("settings.json.unreadable")));

    EXPECT_TRUE(store::write_json("settings.json", json::object()).ok());
    EXPECT_EQ(read_raw("settings.json"), "{}");
    // A successful save leaves no .tmp file behind.
    EXPECT_TRUE(leftovers(dir_).empty());
}

// Expected layout: keys sorted, a two-space indent, empty containers written as [] and {}, and no
// newline after the closing brace.
TEST_F(StoreTest, WriterLayoutIsSortedTwoSpaceIndentWithoutFinalLineEnd) {
    json v;
    v["b"] = 1;
    v["a"] = json::array({true});
    ASSERT_TRUE(store::write_json("x.json", v).ok());
    EXPECT_EQ(read_raw("x.json"), "{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}");

    // NaN has no JSON form and is written as null. A whole-valued double keeps its ".0", so it
    // reads back as a float. Non-ASCII text stays raw UTF-8, while tab, quote and backslash are
    // escaped.
    json w = {{"zh", "青嵐\t\"\\"},
              {"float", 1000000.0},
              {"small", 0.1},
              {"nan", std::nan("")},
              {"empty_a", json::array()},
              {"empty_o", json::object()},
              {"neg", -5}};
    ASSERT_TRUE(store::write_json("y.json", w).ok());
    EXPECT_EQ(read_raw("y.json"),
              "{\n"
              "  \"empty_a\": [],\n"
              "  \"empty_o\": {},\n"
              "  \"float\": 1000000.0,\n"
              "  \"nan\": null,\n"
              "  \"neg\": -5,\n"
              "  \"small\": 0.1,\n"
              "  \"zh\": \"青嵐\\t\\\"\\\\\"\n"
              "}");
}

// A regular file at the folder's path makes creating the folder fail. The error must start with
// the folder-failure prefix and carry more text after it, the reason.
TEST_F(StoreTest, FolderThatCannotBeMadeGivesItsText) {
    fs::create_directories(dir_.parent_path());
    std::ofstream(dir_) << "a file where the folder should be";
    auto r = store::write_json("x.json", json::object());
    ASSERT_TRUE(r.error);
    // rfind(prefix, 0) == 0 is a starts-with check, since it only looks for a match at position 0.
    EXPECT_EQ(r.error->rfind("建資料夾失敗：", 0), 0u) << *r.error;
    EXPECT_GT(r.error->size(), std::string("建資料夾失敗：").size());
    fs::remove(dir_);
}

// A folder with something inside at the target name makes the final rename fail after the
// temporary has been fully written. The test expects the folder untouched and exactly one
// temporary, named after the target, holding the complete text.
TEST_F(StoreTest, RefusedRenameKeepsTemporaryAndOldFile) {
    // A non-empty folder under the target name cannot be replaced by a rename.
    fs::create_directories(path("x.json") / "inside");
    auto r = store::write_json("x.json", json{{"k", 1}});
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->rfind("存檔失敗（x.json）：", 0), 0u) << *r.error;
    EXPECT_TRUE(fs::is_directory(path("x.json") / "inside"));
    auto tmps = leftovers(dir_);
    ASSERT_EQ(tmps.size(), 1u);
    EXPECT_EQ(tmps[0].rfind("x.json.", 0), 0u);
    EXPECT_EQ(read_raw(tmps[0]), "{\n  \"k\": 1\n}");
}

// Permissions do not bind the super-user, so a run as root (as on CI) makes the save from a child
// process that has become an ordinary user; the folder is then not writable for it either.
std::optional<std::string> save_in_unwritable_folder(const fs::path& dir) {
    // When not root, cutting the folder down to read and search makes creating the temporary fail.
    // Full owner permissions are restored before returning, so later steps can write there again.
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        auto r = store::write_json("x.json", json{{"new", true}});
        fs::permissions(dir, fs::perms::owner_all);
        return r.error;
    }
    int p[2];
    // A failed pipe returns a text without the expected prefix, so the test fails instead of going
    // on.
    if (::pipe(p) != 0) return std::string("pipe");
    pid_t pid = ::fork();
    // In the child, the group is given up before the user, because once the user id is no longer
    // root, setgid would be refused. Exit code 3 marks a failed drop.
    if (pid == 0) {
        ::close(p[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        auto r = store::write_json("x.json", json{{"new", true}});
        // The child sends its error text through the pipe, and "(void)!" discards write's result.
        // The exit code says whether the save failed as wanted (0) or worked when it should not
        // have (1).
        if (r.error) (void)!::write(p[1], r.error->data(), r.error->size());
        ::_exit(r.error ? 0 : 1);
    }
    ::close(p[1]);
    std::string error;
    char buf[256];
    // Reads until end of file, which comes only after the child has exited, because the parent
    // closed its own write end first.
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) error.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any exit but 0, whether from a refused privilege drop or a save that worked, returns
    // nothing, so the caller's ASSERT_TRUE fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return error;
}

// The first save creates the old file. After the refused save it must still hold its old bytes.
TEST_F(StoreTest, UnwritableFolderFailsWithoutTouchingTheOldFile) {
    ASSERT_TRUE(store::write_json("x.json", json{{"old", true}}).ok());
    auto error = save_in_unwritable_folder(dir_);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("存檔失敗（x.json）：", 0), 0u) << *error;
    EXPECT_EQ(read_raw("x.json"), "{\n  \"old\": true\n}");
}

// Four threads each save 40 arrays of 2000 copies of one number, w*100000+i, unique to the writer
// and the round. A file that mixed two saves would hold two different numbers.
TEST_F(StoreTest, ConcurrentWritersNeverShareATemporaryFile) {
    // Two running copies of the program save the same file at once; every save must land whole.
    std::vector<std::thread> writers;
    std::vector<int> failures(4, 0);
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([w, &failures] {
            for (int i = 0; i < 40; ++i) {
                json v = json::array();
                for (int k = 0; k < 2000; ++k) v.push_back(w * 100000 + i);
                // All four threads share one process id, so the test expects the number after the
                // process id to keep their temporary names apart.
                if (!store::write_json("shared.json", v).ok()) ++failures[w];
            }
        });
    }
    for (auto& t : writers) t.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    auto v = store::read_json("shared.json");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->size(), 2000u);
    // Every element equals the first, so the surviving file came whole from a single save.
    EXPECT_EQ(std::count(v->begin(), v->end(), v->front()), 2000);
    EXPECT_TRUE(leftovers(dir_).empty());
}

// A process id that no running process has: a child that has already ended and been reaped.
pid_t ended_process() {
    // The child exits at once and is reaped, so its process id names no running process.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST_F(StoreTest, StartUpRemovesOnlyTemporaryFilesOfCopiesThatNoLongerRun) {
    const std::string gone = std::to_string(ended_process()), running = std::to_string(::getpid());
    const std::vector<std::string> removed = {"history.json." + gone + "-3.tmp", "addresses.json." + gone + "-12.tmp"};
    const std::vector<std::string> kept = {
        "history.json." + running + "-2.tmp",  // a copy that is still running (this one) may be saving
        "history.json.1-1.tmp",                // a running process not ours to signal
        "history.json",
        "notes.tmp",
        "history.json." + gone + ".tmp",
        "history.json." + gone + "-.tmp",
        "history.json." + gone + "-1.tmp.bak",
        "history.json.0" + gone + "-1.tmp",
        "history.json." + gone + "-01.tmp",
        "history.json." + gone + "x-1.tmp",
        "." + gone + "-1.tmp",
    };
    for (const auto& name : removed) write_raw(name, "part of a save");
    for (const auto& name : kept) write_raw(name, "keep");
    // Named like one, but not a plain file: a folder, and a link to a file elsewhere.
    fs::create_directories(path("groups.json." + gone + "-1.tmp") / "inside");
    const fs::path outside = fs::path(dir_.string() + "_outside");
    std::ofstream(outside) << "elsewhere";
    fs::create_symlink(outside, path("events.json." + gone + "-1.tmp"));

    store::remove_stale_temp_files();
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(path(name))) << name;
    for (const auto& name : kept) EXPECT_EQ(read_raw(name), "keep") << name;
    EXPECT_TRUE(fs::is_directory(path("groups.json." + gone + "-1.tmp") / "inside"));
    EXPECT_TRUE(fs::is_symlink(path("events.json." + gone + "-1.tmp")));
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "elsewhere");
    fs::remove(outside);

    // The writer's own temporary files have exactly the form that is cleared.
    fs::create_directories(path("target.json") / "inside");  // makes the rename fail, keeping the temporary
    ASSERT_FALSE(store::write_json("target.json", json::object()).ok());
    auto left = leftovers(dir_);
    auto ours = std::find_if(left.begin(), left.end(), [](const std::string& n) { return n.rfind("target.json.", 0) == 0; });
    ASSERT_NE(ours, left.end());
    // find('-') hits the dash after the process id, because "target.json" has none. Only the
    // process id is swapped for the ended one; the writer's own number and suffix are kept.
    const std::string as_if_gone = "target.json." + gone + ours->substr(ours->find('-'));
    fs::rename(path(*ours), path(as_if_gone));
    store::remove_stale_temp_files();
    EXPECT_FALSE(fs::exists(path(as_if_gone)));
}

TEST_F(StoreTest, ASaveKeepsThePermissionsOfTheFileItReplaces) {
    // Masks the mode to its permission bits, dropping the file-type bits.
    const auto mode = [this](const std::string& name) {
        struct stat st {};
        ::stat(path(name).c_str(), &st);
        return st.st_mode & 0777;
    };
    // A umask of 022 makes a new file come out 0644. The old mask is restored at the end.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(store::write_json("addresses.json", json::array()).ok());
    EXPECT_EQ(mode("addresses.json"), 0644u) << "a new file gets the usual permissions";
    // The owner keeps reading and writing: a copied 000 would make every later start fail.
    const std::vector<std::pair<mode_t, mode_t>> cases = {
        {0600, 0600}, {0640, 0640}, {0604, 0604}, {0400, 0600}, {0000, 0600}, {0244, 0644}};
    for (auto [had, want] : cases) {
        ASSERT_EQ(::chmod(path("addresses.json").c_str(), had), 0);
        ASSERT_TRUE(store::write_json("addresses.json", json::array({had})).ok());
        EXPECT_EQ(mode("addresses.json"), want) << had;
        // The saved value is the old mode in decimal (0640 is written as 416), which shows the new
        // content landed too.
        EXPECT_EQ(read_raw("addresses.json"), "[\n  " + std::to_string(had) + "\n]");
    }
    ::umask(mask);
}

}  // namespace

namespace {

// Each record file with the loader that reads it and the saver that would replace it.
struct RecordFile {
    // The file's name in the data folder.
    std::string name;
    // Runs the loader and drops its result, so the store has seen the file before the save.
    std::function<void()> load;
    // Saves an empty value, which would replace the file if allowed.
    std::function<store::WriteResult()> save;
};

// For history.json the save records history with one price. txseen.json is read and written with
// the plain JSON calls.
std::vector<RecordFile> record_files() {
    return {
        {"settings.json", [] { (void)store::load_settings(); }, [] { return store::save_settings({}); }},
        {"addresses.json", [] { (void)store::load_addresses(); }, [] { return store::save_addresses({}); }},
        {"groups.json", [] { (void)store::load_groups(); }, [] { return store::save_groups({}); }},
        {"events.json", [] { (void)store::load_events(); }, [] { return store::save_events({}); }},
        {"snapshot.json", [] { (void)store::load_snapshot(); }, [] { return store::save_snapshot({}); }},
        {"history.json", [] { (void)store::load_total_history(); },
         [] { return store::record_history({}, {}, {{"btc_twd", 3000000.0}}); }},
        {"txseen.json", [] { (void)store::read_json("txseen.json"); },
         [] { return store::write_json("txseen.json", json::object()); }},
    };
}

}  // namespace

// A record file that exists but cannot be read is never saved over: the save is refused with the
// reason, the file keeps its bytes and mode, and the run says which file and why.
TEST_F(StoreTest, RecordFilesThatCannotBeReadAreNeverSavedOver) {
    // One way of making a file unreadable, how to undo it, and the system's text for the error the
    // refusal should carry.
    struct Way {
        const char* what;
        std::function<void(const std::string&)> make_unreadable;
        std::function<void(const std::string&)> undo;
        std::string why;
    };
    std::vector<Way> ways = {
        {"an injected read error", [](const std::string& n) { store::inject_read_error(n, EIO); },
         [](const std::string& n) { store::inject_read_error(n, 0); }, std::system_category().message(EIO)},
    };
    // The mode-000 way is only added when not running as root.
    if (::geteuid() != 0) {  // root reads every file whatever its mode
        ways.push_back({"a file of another user's making, mode 000",
                        [this](const std::string& n) { fs::permissions(path(n), fs::perms::none); },
                        [this](const std::string& n) { fs::permissions(path(n), fs::perms::owner_read | fs::perms::owner_write); },
                        std::system_category().message(EACCES)});
    } else {
        std::cout << "[ NOTE     ] running as root: the mode-000 case is left out\n";
    }
    const std::string kept = "{\"kept\": [1, 2, 3]}";
    for (const Way& way : ways) {
        for (const RecordFile& f : record_files()) {
            SCOPED_TRACE(std::string(way.what) + ": " + f.name);
            // Clears what the store remembered from the previous file, so each pass starts with no
            // notices and no refusal carried over.
            store::forget_record_file_troubles();
            write_raw(f.name, kept);
            way.make_unreadable(f.name);
            struct stat before {};
            ASSERT_EQ(::stat(path(f.name).c_str(), &before), 0);
            // Loading first lets the store learn that the file could not be read, so the save
            // right after it must be refused.
            f.load();
            const store::WriteResult saved = f.save();
            // The expected refusal embeds the file name and the system's text for the error.
            const std::string notice = "讀不到 " + f.name + "（" + way.why + "），這次不會存這個檔，以免蓋掉原本的內容";
            EXPECT_EQ(saved.error, notice);
            const auto notices = store::record_file_notices();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].text, notice);
            EXPECT_TRUE(notices[0].not_saved);
            struct stat after {};
            ASSERT_EQ(::stat(path(f.name).c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            // The same inode means the file was not replaced by a rename, and the same mode means
            // its permissions were not changed.
            EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
            // After the undo the file still holds its original bytes, and no .unreadable copy
            // exists: a read failure is not handled like damaged content.
            way.undo(f.name);
            EXPECT_EQ(read_raw(f.name), kept);
            EXPECT_FALSE(fs::exists(path(f.name + ".unreadable")));
        }
    }
}

// Special files and files over the limit fail at once, without waiting or reading them whole.
TEST_F(StoreTest, OnlyRegularFilesWithinTheLimitAreRead) {
    fs::create_directories(dir_);
    // A FIFO sits at the settings path. Opening it for reading could wait for a writer, so the
    // read must fail at once as not a regular file.
    ASSERT_EQ(::mkfifo(path("settings.json").c_str(), 0600), 0);
    const store::FileRead fifo = store::read_regular_file(path("settings.json"), 1000);
    EXPECT_EQ(fifo.kind, store::FileRead::Kind::Failed);
    EXPECT_EQ(fifo.why, "不是一般檔案");
    (void)store::load_settings();  // returns instead of waiting for a writer
    // The save is refused as well, and the FIFO stays in place.
    EXPECT_FALSE(store::save_settings({}).ok());
    EXPECT_TRUE(fs::is_fifo(path("settings.json")));

    // A 3 MiB file (3u << 20) fails against a 2 MiB limit but reads with a 3 MiB limit, so a file
    // exactly at the limit is accepted.
    write_raw("big.json", std::string(3u << 20, ' '));
    const store::FileRead big = store::read_regular_file(path("big.json"), 2u << 20);
    EXPECT_EQ(big.kind, store::FileRead::Kind::Failed);
    EXPECT_EQ(big.why, "檔案太大（超過 2 MB）");
    EXPECT_EQ(store::read_regular_file(path("big.json"), 3u << 20).kind, store::FileRead::Kind::Read);
    // A missing path gives Missing rather than Failed, and a folder gives Failed.
    EXPECT_EQ(store::read_regular_file(path("none.json"), 10).kind, store::FileRead::Kind::Missing);
    EXPECT_EQ(store::read_regular_file(dir_, 10).kind, store::FileRead::Kind::Failed);
}

// A record file that is a symbolic link is written through to its target, which keeps its mode;
// the link stays a link.
TEST_F(StoreTest, ALinkedRecordFileIsWrittenThrough) {
    // Relative link targets resolve from the link's own folder, which here is the data folder.
    fs::create_directories(dir_ / "elsewhere");
    write_raw("elsewhere/addresses.json", "[]");
    fs::permissions(path("elsewhere/addresses.json"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("elsewhere/addresses.json", path("addresses.json"));
    ASSERT_TRUE(store::write_json("addresses.json", json::array({1})).ok());
    EXPECT_TRUE(fs::is_symlink(path("addresses.json")));
    EXPECT_EQ(read_raw("elsewhere/addresses.json"), "[\n  1\n]");
    // The write goes into the target, and the target's 0600 mode survives.
    EXPECT_EQ(fs::status(path("elsewhere/addresses.json")).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link to a file that is not there yet (the user keeps the records elsewhere, and that
    // file was deleted) makes the file, through a chain of links too.
    fs::create_symlink("elsewhere/events.json", path("events-link.json"));
    // events.json links to events-link.json, which links to a file that is not there. The save
    // creates that final target and leaves both links in place.
    fs::create_symlink("events-link.json", path("events.json"));
    ASSERT_TRUE(store::write_json("events.json", json::array({2})).ok());
    EXPECT_TRUE(fs::is_symlink(path("events.json")));
    EXPECT_TRUE(fs::is_symlink(path("events-link.json")));
    EXPECT_EQ(read_raw("elsewhere/events.json"), "[\n  2\n]");
    EXPECT_EQ(read_raw("events.json"), "[\n  2\n]");

    // A link into a folder that does not exist cannot be saved through; the error names the file.
    fs::create_symlink("nowhere/groups.json", path("groups.json"));
    // The link points into a missing folder, so the save fails and the link is left as it was.
    auto r = store::write_json("groups.json", json::array());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->rfind("存檔失敗（groups.json）：", 0), 0u) << *r.error;
    EXPECT_TRUE(fs::is_symlink(path("groups.json")));
    // A link to itself: resolving it fails with ELOOP, whose system text ends the expected error.
    fs::create_symlink("loop.json", path("loop.json"));
    EXPECT_EQ(*store::write_json("loop.json", json::array()).error,
              "存檔失敗（loop.json）：" + std::system_category().message(ELOOP));
}

// A record file read member by member gives what reading it as one document gave: the same
// members with the same values (kinds of number included, so they are written back the same),
// nothing for the same files, and the same files put aside.
TEST_F(StoreTest, MemberByMemberReadingAgreesWithTheDocument) {
    // A value and its kind, member by member; "none" for nothing.
    auto describe = [](const std::optional<std::vector<std::pair<std::string, json>>>& members) {
        // Renders each member as key, dumped value and type name, so the two readings compare as
        // one string. "none" stands for reading nothing.
        if (!members) return std::string("none");
        std::string out;
        for (const auto& [key, value] : *members) out += key + "=" + value.dump() + "#" + value.type_name() + ";";
        return out;
    };
    // The document's way, as the readers did it before.
    auto as_document = [](const std::string& name, bool object) -> std::optional<std::vector<std::pair<std::string, json>>> {
        auto value = store::read_json(name);
        // Accepts only an object when object is true and only an array otherwise.
        if (!value || value->is_object() != object || (!object && !value->is_array())) return std::nullopt;
        std::vector<std::pair<std::string, json>> out;
        if (object) {
            // nlohmann's default object keeps its keys sorted, so items() yields members in key
            // order.
            for (auto& [key, v] : value->items()) out.emplace_back(key, v);
        } else {
            // Array elements get the empty key, so both shapes share one form.
            for (auto& v : *value) out.emplace_back("", v);
        }
        return out;
    };
    auto by_member = [](const std::string& name, bool object) -> std::optional<std::vector<std::pair<std::string, json>>> {
        std::vector<std::pair<std::string, json>> out;
        std::map<std::string, std::size_t> at;  // a key met again keeps its first place, as in a document
        const store::MembersRead read = store::read_json_members(name, object, [&](std::string&& key, json&& v) {
            // For a repeated key, the value met last replaces the earlier one in the first key's
            // slot.
            if (object && at.count(key)) {
                out[at[key]].second = std::move(v);
                return;
            }
            at[key] = out.size();
            out.emplace_back(std::move(key), std::move(v));
        });
        // Anything but a complete read counts as nothing, matching as_document's nullopt.
        if (read != store::MembersRead::Read) return std::nullopt;
        // Sorting by key puts the members in the order items() gives for the document.
        if (object) std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    };

    // 127 arrays inside the object make 128 levels, the deepest allowed; 128 arrays make 129.
    const std::string deep_ok = "{\"x\": " + std::string(127, '[') + std::string(127, ']') + "}";
    const std::string too_deep = "{\"x\": " + std::string(128, '[') + std::string(128, ']') + "}";
    const std::vector<std::pair<const char*, std::optional<std::string>>> files = {
        {"missing", std::nullopt},
        {"empty object", "{}"},
        {"empty array", "[]"},
        {"balances", R"({"b|eth|ETH":"0","a|btc|BTC":"5","":"")"},
        {"odd values", R"({"n":7,"neg":-3,"f":1.5,"e":1E2,"t":true,"z":null,"big":18446744073709551615,"bigger":18446744073709551616,"min":-9223372036854775808})"},
        {"nested members", R"({"o":{"y":[1,{"z":[[],{}]}],"w":{},"y2":{"k":"v","k":"w"}},"a":[[1,[2]],"s",{"q":null}]})"},
        {"elements", R"([{"addr":"x","cold":true},[1,2,[3]],"s",5,-1,2.25,null,false,{}])"},
        {"a key twice", R"({"a":"1","b":"2","a":"3"})"},
        {"escapes", "{\"\\u00e9\\ud83d\\ude00\":\"\\\"\\\\\\n\\t\",\"é\":\"é\"}"},
        {"byte-order marks and blanks", "\xEF\xBB\xBF\xEF\xBB\xBF {\"a\": [1]} \r\n\t"},
        {"nested as deep as allowed", deep_ok},
        {"nested too deep", too_deep},
        {"text after the value", "{\"a\":\"1\"} x"},
        {"two values", "[] []"},
        {"cut off", "{\"a\":[\"1\","},
        {"cut off inside a member", "[{\"a\":1},{\"b\":"},
        {"a NUL byte", std::string("{\"a\":\"1\"}\0", 10)},
        {"bad UTF-8", "{\"a\":\"\xff\"}"},
        {"empty file", ""},
        {"blanks only", " \n"},
        {"a bare number", "5"},
        {"a bare text", "\"text\""},
        {"comments", "{/* c */\"a\":1}"},
        {"a trailing comma", "{\"a\":1,}"},
    };
    // Every file is read both as an object and as an array, so a file of the other shape must give
    // nothing in both readings.
    for (bool object : {true, false}) {
        for (const auto& [what, bytes] : files) {
            SCOPED_TRACE(std::string(what) + (object ? " as an object" : " as an array"));
            std::string seen[2];
            std::optional<std::string> aside[2];
            for (int way = 0; way < 2; ++way) {
                // SetUp runs again before each way, so both readings start from the fixture's
                // starting state and the same file contents.
                SetUp();
                if (bytes) write_raw("f.json", *bytes);
                seen[way] = describe(way == 0 ? as_document("f.json", object) : by_member("f.json", object));
                // Both ways must also put aside the same content, or put nothing aside.
                aside[way] = read_raw("f.json.unreadable");
            }
            EXPECT_EQ(seen[1], seen[0]);
            EXPECT_EQ(aside[1], aside[0]);
        }
    }

    // A file that is there but cannot be read gives nothing and is never saved over.
    SetUp();
    write_raw("snapshot.json", R"({"a|btc|BTC":"5"})");
    // An injected EACCES makes the present file unreadable: reading gives nothing, the save after
    // it is refused, and the bytes stay.
    store::inject_read_error("snapshot.json", EACCES);
    EXPECT_FALSE(store::read_snapshot_file());
    EXPECT_FALSE(store::save_snapshot({{"b|btc|BTC", "1"}}).ok());
    store::inject_read_error("snapshot.json", 0);
    EXPECT_EQ(read_raw("snapshot.json"), R"({"a|btc|BTC":"5"})");

    // The snapshot and the lists the store reads come out as from the document, and write back
    // the same bytes.
    SetUp();
    // "odd" appears twice, and the later array replaces 7. Values that are not text stay JSON in
    // the snapshot.
    write_raw("snapshot.json", R"({"b|eth|ETH":"0","a|btc|BTC":"5","odd":7,"odd":[1,{"x":2.5}]})");
    const auto snapshot = store::read_snapshot_file();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, (store::Snapshot{{"a|btc|BTC", "5"}, {"b|eth|ETH", "0"}, {"odd", json::parse(R"([1,{"x":2.5}])")}}));
    // The document's own written form is the reference: saving the member-by-member snapshot must
    // produce the same bytes.
    const std::string document_text = store::json_text(*store::read_json("snapshot.json"));
    ASSERT_TRUE(store::save_snapshot(*snapshot).ok());
    EXPECT_EQ(read_raw("snapshot.json"), document_text);
    // Elements that are not objects, or whose name is empty, are dropped. A missing big takes
    // DEFAULT_GROUP_BIG, and a missing watch reads as false.
    write_raw("groups.json", R"([{"name":"甲","big":5,"watch":true},7,{"name":""},{"name":"乙"}])");
    EXPECT_EQ(store::load_groups(), (std::vector<store::Group>{{"甲", 5, true}, {"乙", store::DEFAULT_GROUP_BIG, false}}));
}
