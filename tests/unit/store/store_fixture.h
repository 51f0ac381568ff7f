// Every store test runs against a private data folder that starts out missing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "store/data_dir.h"
#include "store/json_file.h"

namespace store_test {

namespace fs = std::filesystem;

// The folder this test process asks for. Another test may have raced to set the once-only
// override first, so the fixture always works in whatever data_dir() answers.
inline fs::path wanted_dir() {
    return fs::temp_directory_path() / ("ambervane_store_test_" + std::to_string(::getpid()));
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::set_data_dir(wanted_dir());
        dir_ = store::data_dir();
        store::forget_record_file_troubles();  // each test starts as a fresh run
        ASSERT_NE(dir_.string().find("ambervane_store_test_"), std::string::npos);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path path(const std::string& name) const { return dir_ / name; }

    void write_raw(const std::string& name, const std::string& bytes) const {
        fs::create_directories(dir_);
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    std::optional<std::string> read_raw(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

}  // namespace store_test
