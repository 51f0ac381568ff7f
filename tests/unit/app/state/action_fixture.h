// An application state on a private data folder, with fakes for everything the actions and the
// import reach outside the state, recording what was asked of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/import/import_box.h"
#include "app/state/app_state.h"
#include "app/state/frame_logic.h"
#include "app/state/user_actions.h"
#include "helpers.h"
#include "zq_theme/palette.h"

namespace action_test {

namespace fs = std::filesystem;
using qr_test::BTC;
using qr_test::DOGE;
using qr_test::EVM;
using qr_test::LTC;
using qr_test::TRON;
using qr_test::XRP;

inline store::AddressEntry entry(std::string addr, std::string group, std::string label = "", bool cold = false) {
    return store::AddressEntry{std::move(label), std::move(addr), std::move(group), cold};
}

inline zq_theme::Rgba slot(int s) { return zq_theme::slot_color(s); }

class AppTest : public qr_test::DataDirTest {
protected:
    app::App app;

    // The save dialog's answer (none: cancelled) and what it was offered.
    std::optional<app::ExportMessage> export_reply;
    std::vector<std::string> offered_names;
    int queries = 0;
    std::vector<app::RecentTxJob> jobs;
    bool thread_fails = false;

    app::ActionHost host() {
        app::ActionHost h;
        h.save_text = [this](std::string_view name, std::string_view) {
            offered_names.emplace_back(name);
            return export_reply;
        };
        h.query_now = [this](app::App&) { ++queries; };
        h.start_recent_tx = [this](app::RecentTxJob job) {
            if (thread_fails) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            jobs.push_back(std::move(job));
        };
        return h;
    }

    // The action, and the outcome of the saves it made, as the frames after it take it.
    void apply(app::UiAction action) {
        app::apply_action(app, std::move(action), host());
        app::take_record_saves(app, true);
    }

    // The import of the box's text, and the outcome of its saves, as the frames after it take it.
    void import_box_text() {
        app::import_from_text(app);
        app::take_record_saves(app, true);
    }

    // A file where the data folder should be: every save fails.
    void break_saves() {
        fs::remove_all(dir_);
        std::ofstream(dir_) << "not a folder";
    }

    // The names of the files in the data folder.
    std::set<std::string> files() const {
        std::set<std::string> out;
        std::error_code ec;
        if (!fs::is_directory(dir_, ec)) return out;
        for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
        return out;
    }

    std::string status_text() const { return app.view.status ? app.view.status->text : std::string(); }

    std::vector<std::string> notice_texts() const {
        std::vector<std::string> out;
        for (const auto& n : app.import_box.import_notices) out.push_back(n.text);
        return out;
    }
};

}  // namespace action_test
