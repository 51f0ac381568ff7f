// A private data folder for view tests whose clicks save records.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/state/records_writer/records_writer.h"
#include "store/data_dir.h"
#include "store/json_file.h"
#include "support/file_text.h"

namespace viewtest {

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The override is set once a process; every test of the process shares that folder.
        store::set_data_dir(std::filesystem::temp_directory_path() / ("ambervane_view_test_" + std::to_string(::getpid())));
        dir_ = store::data_dir();
        store::forget_record_file_troubles();  // each test starts as a fresh run
        ASSERT_EQ(dir_.parent_path(), std::filesystem::temp_directory_path());
        app::wait_for_record_saves();  // the last test's saves land before its folder goes
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void TearDown() override {
        app::wait_for_record_saves();  // the last test's saves land before its folder goes
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string read_file(const std::string& name) const {
        return testsupport::file_text(dir_ / name);
    }
    std::filesystem::path dir_;
};

}  // namespace viewtest
