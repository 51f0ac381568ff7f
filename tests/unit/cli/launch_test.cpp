/*
 * Tests the launch-time helpers of the command-line front end: option parsing, tab parsing, and
 * the window layout from --mobile and --size. It also covers the window title stamped with the
 * executable file's date and the pixels of the drawn icon. Each helper takes the argument list or
 * a path and returns a plain value, so each test calls it directly and compares fields.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "cli/icon.h"
#include "cli/launch.h"

using namespace cli;

TEST(LaunchOptions, ValuesAndFlags) {
    // A repeated option keeps its first value, so a.png wins over b.png.
    auto o = launch_options({"ambervane", "--shot", "a.png", "--shot", "b.png", "--noquery", "--dialog", "qr"});
    EXPECT_EQ(o.shot, "a.png");
    EXPECT_TRUE(o.no_query);
    EXPECT_EQ(o.dialog, "qr");
    EXPECT_FALSE(o.data_dir);

    // A value may itself look like an option and counts as both.
    Args args = {"ambervane", "--data", "--mobile"};
    o = launch_options(args);
    EXPECT_EQ(o.data_dir, std::filesystem::path("--mobile"));
    EXPECT_EQ(window_layout(args).layout, app::Layout::Phone);

    // An option that takes a value and stands last is absent.
    o = launch_options({"ambervane", "--noquery", "--shot"});
    EXPECT_FALSE(o.shot);
    EXPECT_TRUE(o.no_query);
}

TEST(LaunchOptions, TabValues) {
    // parse_tab accepts digits with an optional leading +. Any other text, a negative number or
    // one too large gives 0, and a missing value also leaves tab at 0.
    struct Case { const char* value; std::size_t want; };
    const Case cases[] = {{"+2", 2}, {"7", 7}, {"-1", 0}, {"2x", 0}, {"", 0}, {"+", 0}, {"-", 0}, {" 1", 0},
                          {"1.0", 0}, {"99999999999999999999999", 0}};
    for (const auto& c : cases) EXPECT_EQ(parse_tab(c.value), c.want) << c.value;
    EXPECT_EQ(launch_options({"x", "--tab"}).tab, 0u);
    EXPECT_EQ(launch_options({"x", "--tab", "+2"}).tab, 2u);
}

TEST(WindowLayout, Sizes) {
    struct Case { Args args; bool phone; float w, h; };
    // --size applies only with --mobile and is split at a lower-case x. Each side that reads as a
    // number replaces its default, so 500x keeps the height of 740 and +4.5e2 reads as 450. The
    // minimum sizes depend only on the layout.
    const Case cases[] = {
        {{"x"}, false, 1240, 860},
        {{"x", "--size", "400x800"}, false, 1240, 860},
        {{"x", "--mobile"}, true, 360, 740},
        {{"x", "--mobile", "--size", "400x800"}, true, 400, 800},
        {{"x", "--mobile", "--size", "400X800"}, true, 360, 740},
        {{"x", "--mobile", "--size", "x"}, true, 360, 740},
        {{"x", "--mobile", "--size", "500x"}, true, 500, 740},
        {{"x", "--mobile", "--size", "400xabc"}, true, 400, 740},
        {{"x", "--mobile", "--size", "+4.5e2x-1"}, true, 450, -1},
        {{"x", "--mobile", "--size"}, true, 360, 740},
    };
    for (const auto& c : cases) {
        auto l = window_layout(c.args);
        EXPECT_EQ(l.layout == app::Layout::Phone, c.phone);
        EXPECT_FLOAT_EQ(l.width, c.w);
        EXPECT_FLOAT_EQ(l.height, c.h);
        EXPECT_FLOAT_EQ(l.min_width, c.phone ? 300 : 900);
        EXPECT_FLOAT_EQ(l.min_height, c.phone ? 400 : 560);
    }
}

TEST(WindowTitle, ExecutableDate) {
    // The process id keeps test processes running side by side from sharing the file.
    auto path = std::filesystem::temp_directory_path() / ("title_test_" + std::to_string(::getpid()));
    std::ofstream(path) << "x";
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;  // March
    tm.tm_mday = 7;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    // mktime reads the fields as local time, and tm_isdst -1 lets it decide daylight saving, so
    // the title's date is the local one.
    std::time_t t = std::mktime(&tm);
    // The file clock's epoch need not match the system clock's, so the time is set as file-clock
    // now plus the system-clock distance to t.
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() +
                  (std::chrono::system_clock::from_time_t(t) - std::chrono::system_clock::now()));
    // The date follows U+3000 with month and day unpadded.
    EXPECT_EQ(window_title_for(path), "青嵐-數位資產地址巡檢器\u3000更新:2024-3-7");
    std::filesystem::remove(path);
    // A missing file or no path at all gives the title without a date.
    EXPECT_EQ(window_title_for(path), "青嵐-數位資產地址巡檢器");
    EXPECT_EQ(window_title_for(std::nullopt), "青嵐-數位資產地址巡檢器");
}

TEST(Icon, Pixels) {
    // draw_icon returns 64 × 64 pixels of 4 bytes each, row by row, and at(c, r) reads column c of
    // row r with alpha last.
    auto px = draw_icon();
    ASSERT_EQ(px.size(), 64u * 64u * 4u);
    auto at = [&](int c, int r) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(r) * 64 + c) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    using A = std::array<int, 4>;
    EXPECT_EQ(at(32, 32), (A{124, 224, 154, 255}));
    EXPECT_EQ(at(20, 20), (A{36, 68, 112, 255}));
    EXPECT_EQ(at(10, 10), (A{22, 42, 74, 255}));
    EXPECT_EQ(at(50, 50), (A{230, 180, 69, 255}));
    // The corners lie outside the rounded plate and are fully transparent.
    EXPECT_EQ(at(0, 0), (A{0, 0, 0, 0}));
    EXPECT_EQ(at(3, 3), (A{0, 0, 0, 0}));
    EXPECT_EQ(at(63, 63), (A{0, 0, 0, 0}));
    EXPECT_EQ(at(28, 20), (A{118, 214, 151, 255}));
    // Somewhere on the rounded corner the plate is partly covered.
    bool partial = false;
    // Walking the diagonal from the top-left corner must meet a pixel with alpha strictly between
    // 0 and 255 where the plate's edge is blended.
    for (int i = 0; i < 64 && !partial; ++i) partial = at(i, i)[3] > 0 && at(i, i)[3] < 255;
    EXPECT_TRUE(partial);
}
