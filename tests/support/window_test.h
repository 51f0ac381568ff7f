// A test of the program's window on a display (see window_driver.h): a folder of its own for the
// data, the cache and the settings, the light grey palette, and the desktop layout restored
// afterwards. Fails without a display.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/state/launch_options.h"
#include "support/data_folder.h"

namespace wintest {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display: run under tests/with_xvfb.py";
        std::filesystem::create_directories(dir_ / "data");
        ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("ZQ_THEME", "3", 1);
    }
    void TearDown() override {
        app::set_active_layout(app::Layout::Desktop);
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("ZQ_THEME");
        testsupport::remove_data_folder(dir_);
    }

    // An empty data folder for the next window, once the last one's saves have landed.
    void fresh_data_folder() {
        testsupport::remove_data_folder(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
    }

    // The test's folder; the window's data folder is "data" in it.
    const std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("window_test_" + std::to_string(::getpid()));
};

}  // namespace wintest
