// Without a session bus there is no icon and no notification, quickly and without harm: the close
// button then closes the window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_host.h"

TEST(NoSessionBus, NoIconNoNotificationAndTheCloseGoesAhead) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ambervane-test-bus", 1);
    int window = 0;
    notify::register_main_window(&window, nullptr);

    // Both answer at once, without a bus to wait for.
    notify::request_tray_icon();
    notify::send_notification({"t", "b", true});
    const auto answers = notify::take_desktop_answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].kind, app::DesktopAnswer::Kind::TrayIcon);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[1].kind, app::DesktopAnswer::Kind::Notification);
    EXPECT_FALSE(answers[1].ok);
    EXPECT_FALSE(notify::tray_icon_added);
    notify::beep(app::Beep::Error);  // silent where nothing can sound
    notify::remove_tray_icon();
    notify::show_main_window();
    EXPECT_TRUE(notify::show_requested.exchange(false)) << "the window side needs no bus";

    app::App a;
    a.window.notify_window = &window;
    notify_test::FakeWindow w;
    w.close = true;
    app::run_frame_logic(a, notify_test::desktop_host(w));
    EXPECT_FALSE(w.hidden);
    EXPECT_TRUE(w.closed) << "no icon to hide to: the window closes in the same frame";
    EXPECT_FALSE(notify::hidden_to_tray);
}
