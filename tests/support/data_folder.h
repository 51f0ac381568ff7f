// Removing a test's data folder once nothing writes into it any more: a run that ended leaves its
// records (and the saves queued behind them) to the records' writer thread, so the removal first
// waits for those writes, as closing the window does. Every test whose runs end removes its folder
// through here.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "app/state/records_writer/records_writer.h"

namespace testsupport {

inline void remove_data_folder(const std::filesystem::path& dir) {
    app::wait_for_record_saves();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << dir << ": " << ec.message();
}

}  // namespace testsupport
