// Without a session bus there is no icon and no notification, quickly and without harm: the close
// button then closes the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "desktop_host.h"

using namespace std::chrono_literals;

TEST(NoSessionBus, NoIconNoNotificationAndTheCloseGoesAhead) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ambervane-test-bus", 1);
    int window = 0;
    notify::register_main_window(&window, nullptr);

    // The answers come from the bus thread's attempt; the bound only ends a failing test.
    notify::request_tray_icon();
    notify::send_notification({"t", "b", true});
    std::vector<app::DesktopAnswer> answers;
    for (const auto end = std::chrono::steady_clock::now() + 10s; answers.size() < 2 && std::chrono::steady_clock::now() < end;) {
        for (const app::DesktopAnswer& a : notify::take_desktop_answers()) answers.push_back(a);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(answers.size(), 2u);
    // One answer each, in whichever order the attempts ended.
    EXPECT_NE(answers[0].kind, answers[1].kind);
    for (const app::DesktopAnswer& a : answers) EXPECT_FALSE(a.ok);
    EXPECT_FALSE(notify::tray_icon_added);
    notify::beep(app::Beep::Error);  // silent where nothing can sound
    notify::remove_tray_icon();
    notify::show_main_window();
    EXPECT_TRUE(notify::show_requested.exchange(false)) << "the window side needs no bus";

    app::App a;
    a.window.notify_window = &window;
    notify_test::FakeWindow w;
    w.close = true;
    app::LogicHost host = notify_test::desktop_host(w);
    host.now = [t = app::Clock::now()] { return t; };  // only the answer can end the wait, not its time-out
    app::run_frame_logic(a, host);
    w.close = false;
    EXPECT_TRUE(w.cancelled) << "the close waits for the answer about the icon";
    for (int frame = 0; frame < 2000 && !w.closed && !w.hidden; ++frame) {
        std::this_thread::sleep_for(5ms);
        app::run_frame_logic(a, host);
    }
    EXPECT_FALSE(w.hidden) << "a window hidden with no icon would have no way back";
    EXPECT_TRUE(w.closed) << "no icon to hide to: the window closes";
    EXPECT_FALSE(notify::hidden_to_tray);
}
