// The UI pass's input handling, without a window: dropped files, the import window's click
// flags, the screen-snip wait on a fake clock and clipboard, the phone Back key and the
// change-details poll.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "action_fixture.h"
#include "app/state/back_key.h"
#include "app/state/change_details_poll.h"
#include "app/import/import_box.h"
#include "app/import/import_clicks.h"
#include "app/import/import_files.h"
#include "app/import/snip_wait.h"
#include "qr/encode.h"
#include "support/picture_reader.h"

using namespace action_test;
using namespace std::chrono_literals;

namespace {

const std::string INSTRUCTION = "請框住螢幕上的 QR 碼，放開滑鼠就會自動讀";
const std::string TIMED_OUT = "等了兩分鐘沒有收到截圖，已取消";

// The desktop as the import sees it: a dialog answer, picture files, a clipboard with a change
// counter, a snipping tool and a clock, all under the test's control.
struct FakeDesktop {
    // The clock starts at a nonzero point; tests only move it forward by adding durations.
    app::Clock::time_point now{std::chrono::hours(100)};
    // The clipboard change counter; a snip records it when started, and an empty optional means
    // the counter cannot be read.
    std::optional<std::uint32_t> sequence = 5;
    bool offers_picture = false;
    // A string result stands for a failed read, so the clipboard holds no picture until a test
    // sets one.
    qr::EncodedPictureResult clipboard = std::string("剪貼簿裡沒有圖片");
    // Empty means the snipping tool started; a message makes its start fail with that text.
    std::optional<std::string> tool_trouble;
    app::PickResult pick;
    int tool_starts = 0, offers_asked = 0;
    std::vector<std::string> picked_kinds, loaded;

    // Each callback captures this, so a host works on the live FakeDesktop and sees changes made
    // after host() returned.
    app::ImportHost host() {
        app::ImportHost h;
        h.pick_open_file = [this](std::string_view kind) {
            picked_kinds.emplace_back(kind);
            return pick;
        };
        h.load_image_file = [this](const std::string& path) {
            loaded.push_back(path);
            // Every picture file fails with a message that names its path, so tests can tell which
            // file was tried without a real image.
            return qr::EncodedPictureResult(std::string("看不懂這張圖片：") + path);
        };
        h.read_clipboard_image = [this] { return clipboard; };
        h.read_picture_codes = readertest::read_codes;
        h.clipboard_sequence = [this] { return sequence; };
        h.clipboard_offers_picture = [this] {
            ++offers_asked;
            return offers_picture;
        };
        h.start_snipping_tool = [this] {
            ++tool_starts;
            return tool_trouble;
        };
        h.now = [this] { return now; };
        return h;
    }
};

class UiInput : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // dir_ comes from AppTest; it is created here so file() can write into it.
        fs::create_directories(dir_);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        auto p = dir_ / name;
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // window_open tells the handler whether the import window is still open; passing false is how
    // closing by the title bar is shown.
    void click(app::ImportClicks clicks, bool window_open = true) {
        app::handle_import_clicks(app, clicks, window_open, desk.host());
    }
    void snip() { click({.screen_snip = true}); }
    app::SnipPoll poll() { return app::poll_screen_snip(app, desk.host()); }

    FakeDesktop desk;
};

app::PickResult picked(const fs::path& p) {
    app::PickResult r;
    r.path = p;
    return r;
}
app::PickResult cancelled(bool no_dialog = false) {
    app::PickResult r;
    r.unavailable = no_dialog;
    return r;
}
// A dialog program is there, but none could be started (the process limit used up, say).
app::PickResult not_started() {
    app::PickResult r;
    r.not_started = true;
    return r;
}

qr::EncodedPicture code_of(const std::string& text) {
    // The QR is rendered at scale 4; if that fails, an empty image is encoded so the test goes on
    // after the failed expectation.
    auto img = qr::render_qr_image(text, 4);
    EXPECT_TRUE(img);
    return readertest::encoded(img ? *img : qr::GrayImage{});
}

}  // namespace

TEST_F(UiInput, DroppedFiles) {
    // Exactly MAX_IMPORT_TEXT_BYTES is accepted whole, one byte more is refused.
    const std::string limit = file("limit.txt", std::string(app::MAX_IMPORT_TEXT_BYTES, 'a'));
    const std::string over = file("over.txt", std::string(app::MAX_IMPORT_TEXT_BYTES + 1, 'b'));
    // A BOM, then a lone 0xFF byte and a three-byte sequence cut after two bytes; the BOM is
    // dropped and each bad piece becomes one U+FFFD.
    const std::string bad_utf8 = file("bad.txt", "\xEF\xBB\xBFx\xFFy\xE2\x82z");
    const std::string fifo = (dir_ / "pipe").string();
    // A FIFO gives a path that exists but is no regular file; like a directory or a missing file,
    // it is refused with the same notice.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::size_t box_size;  // of the text appended to an empty box
        std::string notice;    // empty: none
    };
    const std::vector<Case> cases = {
        {limit, app::MAX_IMPORT_TEXT_BYTES, ""},
        {over, 0, "讀不到這個檔案：" + over},
        {dir_.string(), 0, "讀不到這個檔案：" + dir_.string()},
        {fifo, 0, "讀不到這個檔案：" + fifo},
        {(dir_ / "missing.txt").string(), 0, "讀不到這個檔案：" + (dir_ / "missing.txt").string()},
    };
    for (const Case& c : cases) {
        // The App is reset per case, so notices and box text never carry over from the previous
        // path.
        app = app::App{};
        app::import_dropped_files(app, {c.path}, desk.host());
        // The window opens even when the file is refused, so the error can be seen.
        EXPECT_TRUE(app.import_box.import_open) << c.path;
        EXPECT_EQ(app.import_box.import_text.size(), c.box_size) << c.path;
        EXPECT_EQ(notice_texts(), c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
        if (!c.notice.empty()) {
            EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::ERROR));
        }
    }

    // Several files: the box keeps every text, the notices show what the last file left; a
    // picture extension in capitals is a picture; invalid UTF-8 becomes U+FFFD.
    app = app::App{};
    app.import_box.import_text = "已有";
    // QR.PNG is read as a picture through load_image_file and fails there; the text files after
    // and before it still add their text, each on a new line after the existing "已有".
    app::import_dropped_files(app, {bad_utf8, (dir_ / "QR.PNG").string(), bad_utf8}, desk.host());
    EXPECT_EQ(desk.loaded, std::vector<std::string>{(dir_ / "QR.PNG").string()});
    EXPECT_EQ(app.import_box.import_text, "已有\nx\uFFFDy\uFFFDz\nx\uFFFDy\uFFFDz");
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"看不懂這張圖片：" + (dir_ / "QR.PNG").string()});
}

TEST_F(UiInput, TextFileButton) {
    // The BOM is stripped, so the box gets the text from the first visible character.
    const std::string good = file("list.txt", "\xEF\xBB\xBF" "冷錢包 " + BTC);
    const std::string big = file("big.txt", std::string(app::MAX_IMPORT_TEXT_BYTES + 1, 'b'));
    struct Case {
        app::PickResult pick;
        std::string box;
        std::vector<std::string> notices;
    };
    // A good file or a plain cancel leaves the old notice in place; a failure, a missing dialog or
    // a dialog that could not start replaces it.
    const std::vector<Case> cases = {
        {picked(good), "冷錢包 " + BTC, {"舊的"}},
        {picked(big), "", {"檔案太大"}},
        {picked(dir_ / "missing.txt"), "", {"讀不到檔案：No such file or directory"}},
        {cancelled(), "", {"舊的"}},
        {cancelled(true), "", {app::no_file_dialog_text()}},
        {not_started(), "", {app::dialog_not_started_text()}},
    };
    for (const Case& c : cases) {
        app = app::App{};
        app.import_box.import_open = true;
        app.import_box.import_notices = {app::make_notice(zq_theme::WEAK_TEXT, "舊的")};
        desk.pick = c.pick;
        desk.picked_kinds.clear();
        click({.text_file = true});
        // The dialog is asked for "txt" files every time, whatever the outcome.
        EXPECT_EQ(desk.picked_kinds, std::vector<std::string>{"txt"});
        EXPECT_EQ(app.import_box.import_text, c.box);
        EXPECT_EQ(notice_texts(), c.notices);
        EXPECT_TRUE(app.import_box.import_open);
    }
}

TEST_F(UiInput, ClickFlagsInTheirOrder) {
    // A chosen file is read before "加入清單" adds the box.
    desk.pick = picked(file("list.txt", "# 群組：卡A\n" + TRON));
    // Both flags come in one click: the file's text fills the box first, then the add takes it,
    // and its "# 群組：" line sets the group to 卡A.
    click({.add = true, .text_file = true});
    ASSERT_EQ(app.records.addresses.size(), 1u);
    EXPECT_EQ(app.records.addresses[0].group, "卡A");
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"已加入 1 個地址"});

    // Pictures: from a file, then from the clipboard, each with its source wording.
    desk.pick = picked(dir_ / "a.png");
    click({.image_file = true});
    EXPECT_EQ(desk.loaded, std::vector<std::string>{(dir_ / "a.png").string()});
    desk.clipboard = code_of(XRP);
    click({.clipboard_image = true});
    // rfind(prefix, 0) == 0 tests that the notice starts with the source wording; the count can be
    // followed by more text.
    EXPECT_EQ(notice_texts()[0].rfind("剪貼簿的圖裡讀到 1 個地址", 0), 0u) << notice_texts()[0];
    // Each address read from a picture is added as a line "QR", a tab, then the address.
    EXPECT_EQ(app.import_box.import_text, "QR\t" + XRP + "\n");

    // Closing by the button or the title bar keeps the box and empties the notices.
    for (bool by_title_bar : {false, true}) {
        app.import_box.import_open = true;
        // By button: close flag set, window still open. By title bar: no flag, window reported
        // closed. Both end the same way.
        click({.close = !by_title_bar}, !by_title_bar);
        EXPECT_FALSE(app.import_box.import_open);
        EXPECT_TRUE(app.import_box.import_notices.empty());
        EXPECT_EQ(app.import_box.import_text, "QR\t" + XRP + "\n");
    }
}

TEST_F(UiInput, PictureFileWhenNoDialogCouldStart) {
    app.import_box.import_open = true;
    desk.pick = not_started();
    click({.image_file = true});
    // A dialog that could not start returns no path, so no picture load is attempted.
    EXPECT_TRUE(desk.loaded.empty());
    EXPECT_EQ(notice_texts(), std::vector<std::string>{app::dialog_not_started_text()});
    // The two failure texts must differ so the user can tell no dialog program from one that would
    // not start.
    EXPECT_NE(app::dialog_not_started_text(), app::no_file_dialog_text());
}

TEST_F(UiInput, SnipStartCancelAndTimeOut) {
    snip();
    ASSERT_TRUE(app.import_box.snip_wait);
    // The wait remembers the clipboard counter at the start, so only later changes count as a
    // snip.
    EXPECT_EQ(app.import_box.snip_wait->sequence, 5u);
    EXPECT_EQ(desk.tool_starts, 1);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{INSTRUCTION});
    EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::ACCENT));

    snip();  // pressed again: cancelled
    EXPECT_FALSE(app.import_box.snip_wait);
    EXPECT_TRUE(app.import_box.import_notices.empty());
    // With no wait left, polling asks for no further polls.
    EXPECT_FALSE(poll().poll_again);

    snip();
    desk.now += 120s;
    // The limit is strict: at 120 s the wait goes on, at 121 s it ends with a warning.
    EXPECT_TRUE(poll().poll_again) << "exactly 120 s is not yet over";
    desk.now += 1s;
    app::SnipPoll p = poll();
    EXPECT_FALSE(p.poll_again);
    EXPECT_FALSE(app.import_box.snip_wait);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{TIMED_OUT});
    EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::WARNING));
}

TEST_F(UiInput, SnipArrives) {
    snip();
    // Closing the window does not cancel the wait.
    click({.close = true});  // the wait outlives the window
    EXPECT_FALSE(app.import_box.import_open);

    // Text copied meanwhile does not end the wait, and is looked at once, not every frame.
    desk.sequence = 6;
    EXPECT_TRUE(poll().poll_again);
    EXPECT_TRUE(poll().poll_again);
    // The picture offer is asked once for counter 6; the second poll sees the same counter and
    // does not ask again.
    EXPECT_EQ(desk.offers_asked, 1);
    EXPECT_TRUE(app.import_box.snip_wait);

    desk.sequence = 7;
    desk.offers_picture = true;
    desk.clipboard = code_of(TRON);
    app::SnipPoll p = poll();
    // A picture with a code ends the wait, asks for the window to come to the front and reopens
    // the import window.
    EXPECT_TRUE(p.bring_to_front);
    EXPECT_FALSE(p.poll_again);
    EXPECT_FALSE(app.import_box.snip_wait);
    EXPECT_TRUE(app.import_box.import_open) << "the window opens again with the addresses";
    EXPECT_EQ(app.import_box.import_text, "QR\t" + TRON + "\n");
    EXPECT_EQ(notice_texts()[0].rfind("截圖讀到 1 個地址", 0), 0u) << notice_texts()[0];
}

// Without a snipping tool, or without a way to see the clipboard change, the user learns it
// at once instead of after two minutes.
TEST_F(UiInput, SnipThatCannotStart) {
    desk.tool_trouble = "找不到可以截圖的工具";
    // A tool that fails to start leaves no wait and shows its own message as an error.
    snip();
    EXPECT_FALSE(app.import_box.snip_wait);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"找不到可以截圖的工具"});
    EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::ERROR));

    desk.tool_trouble.reset();
    desk.sequence.reset();
    // Without a readable clipboard counter the snip is refused before the tool is started, so
    // tool_starts stays at 1 from the first attempt.
    snip();
    EXPECT_FALSE(app.import_box.snip_wait);
    EXPECT_EQ(desk.tool_starts, 1) << "no tool is started when its picture could not be noticed";
    ASSERT_EQ(app.import_box.import_notices.size(), 1u);
    EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::ERROR));
}

TEST(BackKey, ClosesOneThingInOrder) {
    app::App a;
    a.view.share_pages = app::SharePages{{"p"}, 0};
    a.view.change_details = app::ChangeDetails{};
    a.view.pending_address_delete = 1;
    a.import_box.import_open = true;
    a.import_box.import_notices = {app::make_notice(zq_theme::ERROR, "x")};
    a.view.phone_tab = 2;
    a.view.phone_prompt = app::PhonePrompt{};
    // Each press closes the topmost open thing only: prompt, share pages, change details, pending
    // delete, import window, then the phone tab returns to 0.
    app::close_one_for_back_key(a);
    EXPECT_FALSE(a.view.phone_prompt) << "the editor over the page goes first";
    EXPECT_TRUE(a.view.share_pages);
    app::close_one_for_back_key(a);
    EXPECT_FALSE(a.view.share_pages);
    EXPECT_TRUE(a.view.change_details);
    app::close_one_for_back_key(a);
    EXPECT_FALSE(a.view.change_details);
    EXPECT_TRUE(a.view.pending_address_delete);
    app::close_one_for_back_key(a);
    EXPECT_FALSE(a.view.pending_address_delete);
    EXPECT_TRUE(a.import_box.import_open);
    app::close_one_for_back_key(a);
    EXPECT_FALSE(a.import_box.import_open);
    // Closing the import window this way also empties its notices, as the close button does.
    EXPECT_TRUE(a.import_box.import_notices.empty());
    EXPECT_EQ(a.view.phone_tab, 2u);
    app::close_one_for_back_key(a);
    EXPECT_EQ(a.view.phone_tab, 0u);
    // With everything closed and the first tab shown, the key changes nothing.
    app::close_one_for_back_key(a);
    EXPECT_EQ(a.view.phone_tab, 0u);
}

TEST(ChangeDetailsPoll, ReplyErrorOrSilence) {
    struct Case {
        const char* name;
        // What the sending side does before the poll: send a reply, send nothing, or replace the
        // sender so its channel end goes away.
        std::function<void(base::Sender<app::RecentTxReply>&)> sender_does;
        bool still_running;
        std::string failure;  // empty: loaded or loading
    };
    const std::vector<Case> cases = {
        {"a list", [](auto& s) { s.send(app::RecentTxReply{std::nullopt, {txscan::TxRecord{}}}); }, false, ""},
        {"an error", [](auto& s) { s.send(app::RecentTxReply{std::string("逾時"), {}}); }, false, "逾時"},
        {"nothing yet", [](auto&) {}, true, ""},
        {"gone without a reply", [](auto& s) { s = base::Sender<app::RecentTxReply>(); }, false,
         app::DETAILS_NO_REPLY},
    };
    for (const Case& c : cases) {
        app::App a;
        auto [tx, rx] = base::make_channel<app::RecentTxReply>();
        a.view.change_details = app::ChangeDetails{{}, app::TxLoading{}, std::move(rx)};
        c.sender_does(tx);
        // The poll returns true only while no reply has come and the sender is alive; in every
        // other case the receiver is dropped.
        EXPECT_EQ(app::poll_change_details(a.view), c.still_running) << c.name;
        EXPECT_EQ(a.view.change_details->receiver.has_value(), c.still_running) << c.name;
        const auto& fetch = a.view.change_details->fetch;
        if (!c.failure.empty()) {
            ASSERT_TRUE(std::holds_alternative<app::TxFailed>(fetch)) << c.name;
            EXPECT_EQ(std::get<app::TxFailed>(fetch).error, c.failure);
        } else if (!c.still_running) {
            ASSERT_TRUE(std::holds_alternative<app::TxLoaded>(fetch)) << c.name;
            EXPECT_EQ(std::get<app::TxLoaded>(fetch).txs.size(), 1u);
        } else {
            EXPECT_TRUE(std::holds_alternative<app::TxLoading>(fetch)) << c.name;
        }
    }
    app::App none;
    // An App with no change details open has nothing to poll.
    EXPECT_FALSE(app::poll_change_details(none.view));
}

TEST(ChangeDetailsPoll, OwnAddressesLeaveOutWatchGroups) {
    app::App a;
    a.records.addresses = {entry(BTC, "我的"), entry(EVM, "鯨魚"), entry(TRON, "未建的組")};
    a.records.groups = {{"我的", 1, false}, {"鯨魚", 1, true}};
    // Entries in a watch group are left out; an entry whose group is not in the group list counts
    // as own.
    EXPECT_EQ(app::own_address_texts(a), (std::vector<std::string>{BTC, TRON}));
}
