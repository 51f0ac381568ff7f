// The tray icon and the notifications against a real session bus: a private dbus-daemon, the
// real notification daemon (dunst) on a private X server, and a StatusNotifierWatcher with a
// host played here on a connection of its own. tests/session_bus.cmake runs each case in a fresh
// bus through tests/with_session_bus.py; without a bus they fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/icon.h"
#include "cli/launch.h"
#include "desktop_host.h"
#include "app/notify/notify.h"
#include "platform/session_bus.h"
#include "store/data_dir.h"
#include "support/data_folder.h"
#include "sys/process.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
constexpr const char* ITEM = "org.kde.StatusNotifierItem";
constexpr const char* MENU = "com.canonical.dbusmenu";

using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;
using Props = std::map<std::string, sdbus::Variant>;
using MenuNode = sdbus::Struct<std::int32_t, Props, std::vector<sdbus::Variant>>;

// Waits for a condition that another thread makes true; the bound only ends a failing test.
template <typename F>
bool eventually(F cond, std::chrono::seconds bound = 20s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A StatusNotifierWatcher as a panel runs it, and (through a connection of its own, like a
// separate panel process) a host that reads and clicks the registered item.
class FakeWatcher {
public:
    // `serving` false: the name is taken but nothing answers until serve() (a hung panel).
    explicit FakeWatcher(bool host_registered = true, bool serving = true) : host_registered_(host_registered) {
        conn_ = sdbus::createSessionBusConnection(WATCHER);
        object_ = sdbus::createObject(*conn_, "/StatusNotifierWatcher");
        object_->registerMethod("RegisterStatusNotifierItem").onInterface(WATCHER).implementedAs([this](const std::string& s) {
            std::lock_guard lock(mutex_);
            items_.push_back(s);
        });
        object_->registerMethod("RegisterStatusNotifierHost").onInterface(WATCHER).implementedAs([](const std::string&) {});
        object_->registerProperty("IsStatusNotifierHostRegistered").onInterface(WATCHER).withGetter([this] {
            return host_registered_;
        });
        object_->registerProperty("RegisteredStatusNotifierItems").onInterface(WATCHER).withGetter([this] {
            std::lock_guard lock(mutex_);
            return items_;
        });
        object_->registerProperty("ProtocolVersion").onInterface(WATCHER).withGetter([] { return std::int32_t{0}; });
        object_->finishRegistration();
        if (serving) serve();
    }
    void serve() { conn_->enterEventLoopAsync(); }
    ~FakeWatcher() {
        conn_->leaveEventLoop();
        object_.reset();
        conn_.reset();
    }

    std::vector<std::string> items() {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    bool host_registered_;
    std::mutex mutex_;
    std::vector<std::string> items_;
    std::unique_ptr<sdbus::IConnection> conn_;
    std::unique_ptr<sdbus::IObject> object_;
};

// A new watcher as soon as the name is free (the one before may still be leaving the bus).
std::unique_ptr<FakeWatcher> start_watcher(bool host_registered = true) {
    std::unique_ptr<FakeWatcher> watcher;
    eventually([&] {
        try {
            watcher = std::make_unique<FakeWatcher>(host_registered);
            return true;
        } catch (const sdbus::Error&) {
            return false;
        }
    });
    return watcher;
}

// The watcher's items once the program has dealt with everything the bus sent it so far. The
// program's connection answers a ping only after the messages that came before it (a watcher's
// arrival among them), and whatever it sent the watcher on the way is there before the question
// that follows the answer.
std::vector<std::string> items_once_the_program_caught_up(sdbus::IConnection& host) {
    auto name = std::make_shared<std::promise<std::string>>();
    auto named = name->get_future();
    platform::post_to_session_bus([name](sdbus::IConnection& c) { name->set_value(c.getUniqueName()); });
    if (named.wait_for(20s) != std::future_status::ready) return {"(the program's bus thread did not answer)"};
    sdbus::createProxy(host, named.get(), "/")->callMethod("Ping").onInterface("org.freedesktop.DBus.Peer");
    return sdbus::createProxy(host, WATCHER, "/StatusNotifierWatcher")
        ->getProperty("RegisteredStatusNotifierItems")
        .onInterface(WATCHER)
        .get<std::vector<std::string>>();
}

// Asks for the icon and waits for the desktop's answer, as the frames would take it.
bool icon_answer() {
    notify::request_tray_icon();
    std::optional<bool> ok;
    eventually([&ok] {
        for (const app::DesktopAnswer& a : notify::take_desktop_answers())
            if (a.kind == app::DesktopAnswer::Kind::TrayIcon) ok = a.ok;
        return ok.has_value();
    });
    return ok.value_or(false);
}

class SessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "no session bus: run under tests/with_session_bus.py";
        icon_ = cli::draw_icon();
        notify::set_tray_look(cli::PRODUCT_TITLE, icon_, cli::ICON_SIZE);
        notify::register_main_window(&window_, std::make_shared<const app::RepaintHandle>([this] { ++repaints_; }));
        host_conn_ = sdbus::createSessionBusConnection();
    }

    void TearDown() override {
        if (!dir_.empty()) testsupport::remove_data_folder(dir_);
    }

    // A query run whose worker reported a cold wallet's fall and ended, waiting for the logic
    // pass; its records go to a fresh folder.
    void finished_outflow_run(app::App& a, const std::string& label) {
        dir_ = std::filesystem::temp_directory_path() / ("session_bus_test_" + std::to_string(::getpid()));
        testsupport::remove_data_folder(dir_);
        store::set_data_dir(dir_);
        const std::string btc = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
        a.records.groups = {{"我的錢包", 1000000, false}};
        a.records.addresses = {{label, btc, "我的錢包", true}};
        a.records.snapshot[btc + "|btc|BTC"] = "500000000";
        a.window.notify_window = &window_;
        auto [tx, rx] = base::make_channel<app::WorkerMsg>();
        a.query.query_receiver.emplace(std::move(rx));
        ASSERT_TRUE(tx.send(app::BalanceReply{chains::Chain::Btc, btc, std::nullopt, {{"BTC", 100000000, 0, 8}}}));
        ASSERT_TRUE(tx.send(app::CycleFinished{}));
    }

    // The item of the one registration so far, as the host reaches it.
    std::unique_ptr<sdbus::IProxy> item_proxy(const std::string& service, const char* path = "/StatusNotifierItem") {
        return sdbus::createProxy(*host_conn_, service, path);
    }

    void click(const std::string& service, std::int32_t id) {
        item_proxy(service, "/MenuBar")
            ->callMethod("Event")
            .onInterface(MENU)
            .withArguments(id, std::string("clicked"), sdbus::Variant(std::int32_t{0}), std::uint32_t{0});
    }

    int window_ = 0;
    std::vector<std::uint8_t> icon_;
    std::atomic<int> repaints_{0};
    std::unique_ptr<sdbus::IConnection> host_conn_;
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(SessionBus, IconRegistersWithPictureTooltipAndMenu) {
    FakeWatcher watcher;
    ASSERT_TRUE(icon_answer());
    EXPECT_TRUE(notify::tray_icon_added);
    ASSERT_EQ(watcher.items().size(), 1u);
    const std::string service = watcher.items()[0];
    EXPECT_TRUE(icon_answer()) << "already there";
    EXPECT_EQ(watcher.items().size(), 1u) << "registered once";

    auto item = item_proxy(service);
    auto pixmaps = item->getProperty("IconPixmap").onInterface(ITEM).get<std::vector<Pixmap>>();
    ASSERT_EQ(pixmaps.size(), 1u);
    EXPECT_EQ(pixmaps[0].get<0>(), 64);
    EXPECT_EQ(pixmaps[0].get<1>(), 64);
    const auto& argb = pixmaps[0].get<2>();
    ASSERT_EQ(argb.size(), 64u * 64u * 4u);
    auto pixel = [&argb](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 64 + x) * 4;
        return std::vector<int>{argb[i], argb[i + 1], argb[i + 2], argb[i + 3]};
    };
    EXPECT_EQ(pixel(32, 32), (std::vector<int>{255, 124, 224, 154})) << "ARGB: the pulse line";
    EXPECT_EQ(pixel(50, 50), (std::vector<int>{255, 230, 180, 69})) << "the handle";
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 0})) << "transparent corner";

    auto tip = item->getProperty("ToolTip").onInterface(ITEM).get<ToolTip>();
    EXPECT_EQ(tip.get<2>(), "青嵐-數位資產地址巡檢器（點一下打開）");
    EXPECT_EQ(item->getProperty("Title").onInterface(ITEM).get<std::string>(), "青嵐-數位資產地址巡檢器");
    const auto menu_path = item->getProperty("Menu").onInterface(ITEM).get<sdbus::ObjectPath>();
    EXPECT_EQ(menu_path, "/MenuBar");

    std::uint32_t revision = 0;
    MenuNode root;
    item_proxy(service, "/MenuBar")
        ->callMethod("GetLayout")
        .onInterface(MENU)
        .withArguments(std::int32_t{0}, std::int32_t{-1}, std::vector<std::string>{})
        .storeResultsTo(revision, root);
    std::vector<std::string> labels;
    for (const auto& v : root.get<2>()) {
        auto node = v.get<MenuNode>();
        auto props = node.get<1>();
        labels.push_back(props.count("label") ? props["label"].get<std::string>() : "(" + props["type"].get<std::string>() + ")");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"顯示", "立即查詢", "(separator)", "結束"}));

    // "立即查詢" leaves the request and wakes the window.
    const int before = repaints_;
    click(service, 2);
    EXPECT_TRUE(notify::query_now_requested.exchange(false));
    EXPECT_GT(repaints_.load(), before);

    // "顯示", a click on the icon: the window is asked back and no longer counts as hidden.
    notify::hidden_to_tray = true;
    click(service, 1);
    EXPECT_TRUE(notify::show_requested.exchange(false));
    EXPECT_FALSE(notify::hidden_to_tray);
    item->callMethod("Activate").onInterface(ITEM).withArguments(std::int32_t{0}, std::int32_t{0});
    EXPECT_TRUE(notify::show_requested.exchange(false));
    EXPECT_FALSE(notify::query_now_requested);
}

TEST_F(SessionBus, NoWatcherOrNoHostMeansNoIcon) {
    EXPECT_FALSE(icon_answer()) << "no watcher";
    auto watcher = start_watcher(false);
    ASSERT_TRUE(watcher);
    EXPECT_FALSE(icon_answer()) << "a watcher, but nothing draws icons";
    EXPECT_TRUE(watcher->items().empty());
    watcher.reset();
    watcher = start_watcher();
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(icon_answer()) << "a later call tries again";
}

TEST_F(SessionBus, WatcherRestartRegistersAgain) {
    auto watcher = std::make_unique<FakeWatcher>();
    ASSERT_TRUE(icon_answer());
    const std::string service = watcher->items().at(0);

    watcher.reset();  // the panel quits
    ASSERT_TRUE(eventually([] { return !notify::tray_icon_added; })) << "the icon is gone with its watcher";
    watcher = start_watcher();
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(eventually([&] { return !watcher->items().empty(); })) << "registered with the new watcher";
    EXPECT_EQ(watcher->items(), std::vector<std::string>{service});
    EXPECT_TRUE(eventually([] { return notify::tray_icon_added.load(); }));

    // Taken away on purpose: it stays away with the next watcher.
    notify::remove_tray_icon();
    watcher.reset();
    watcher = start_watcher();
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(items_once_the_program_caught_up(*host_conn_).empty());
}

// A run that ends with a cold-wallet outflow: the desktop shows an urgent notification whose body
// holds the user's label escaped, and there is no icon (no watcher) for it to need.
TEST_F(SessionBus, FinishedRunShowsAnUrgentNotification) {
    app::App a;
    finished_outflow_run(a, "冷錢包 <A&B>");

    notify_test::FakeWindow w;
    const app::LogicHost host = notify_test::desktop_host(w);
    app::run_frame_logic(a, host);
    app::run_frame_logic(a, host);  // the run ends in the frame after its last reply
    app::take_record_saves(a, true);   // the run's records are written on a thread of their own

    EXPECT_EQ(a.view.status->text, "查詢完成");
    EXPECT_TRUE(a.records.settings.cold_alert);
    EXPECT_TRUE(eventually([&] {
        app::run_frame_logic(a, host);
        return w.flashed;
    })) << "the notification was taken, so the taskbar flashes";
    EXPECT_FALSE(notify::tray_icon_added) << "no watcher: no icon";

    // dunst keeps an urgent notification up until it is closed; closed ones are in its history.
    nlohmann::json entry;
    ASSERT_TRUE(eventually([&entry] {
        (void)sys::run_process({"dunstctl", "close-all"}, {5000ms});
        auto r = sys::run_process({"dunstctl", "history"}, {5000ms});
        if (r.exit_code != 0) return false;
        auto j = nlohmann::json::parse(r.out, nullptr, false);
        if (j.is_discarded()) return false;
        for (const auto& group : j["data"])
            for (const auto& n : group) {
                if (n["summary"]["data"] == "🚨 冷錢包有錢轉出！") {
                    entry = n;
                    return true;
                }
            }
        return false;
    })) << "the notification reached dunst";
    // The test configuration of dunst formats each notification as "urgency|summary|body".
    const std::string message = entry["message"]["data"];
    EXPECT_EQ(message.rfind("critical|🚨 冷錢包有錢轉出！|", 0), 0u) << message;
    const std::string body = entry["body"]["data"];
    EXPECT_EQ(body.rfind("冷錢包 &lt;A&amp;B&gt;\u3000比特幣 BTC -4", 0), 0u) << body;
    EXPECT_EQ(entry["appname"]["data"], "青嵐-數位資產地址巡檢器");
}

// A panel and a notification service that take their names but do not answer: the frames go on
// while the close waits for the icon, and the panel's late answer still hides the window.
TEST_F(SessionBus, HungServicesHoldNoFrameUp) {
    FakeWatcher watcher(true, false);
    auto notifications = sdbus::createSessionBusConnection("org.freedesktop.Notifications");
    app::App a;
    finished_outflow_run(a, "冷錢包");

    notify_test::FakeWindow w;
    w.close = true;
    app::LogicHost host = notify_test::desktop_host(w);
    host.now = [t = app::Clock::now()] { return t; };  // the close waits for the answer, however late
    app::run_frame_logic(a, host);
    w.close = false;
    EXPECT_TRUE(w.cancelled) << "the close waits for the icon";
    EXPECT_FALSE(w.closed || w.hidden) << "the panel has not answered";
    for (int i = 0; i < 100; ++i) app::run_frame_logic(a, host);
    EXPECT_FALSE(w.closed || w.hidden) << "the panel has still not answered";
    EXPECT_TRUE(watcher.items().empty());

    watcher.serve();
    EXPECT_TRUE(eventually([&] {
        app::run_frame_logic(a, host);
        return w.hidden || w.closed;
    }));
    EXPECT_TRUE(w.hidden) << "hidden to the icon that came";
    EXPECT_FALSE(w.closed);
    EXPECT_EQ(watcher.items().size(), 1u);
}

// "結束" ends the process at once with status 0, whatever else is going on.
TEST_F(SessionBus, ExitMenuItemEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FakeWatcher watcher;
            if (!icon_answer()) std::_Exit(3);
            auto host = sdbus::createSessionBusConnection();
            sdbus::createProxy(*host, watcher.items().at(0), "/MenuBar")
                ->callMethod("Event")
                .onInterface(MENU)
                .withArguments(std::int32_t{4}, std::string("clicked"), sdbus::Variant(std::int32_t{0}), std::uint32_t{0});
            std::this_thread::sleep_for(60s);  // never reached when the item works
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}
