#include "app/shell/new_app.h"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>

#include "app/draw/fonts.h"
#include "app/shell/frame.h"
#include "app/state/app_query.h"
#include "app/notify/notify.h"
#include "platform/title_bar.h"
#include "store/addresses.h"
#include "store/data_dir.h"
#include "store/events.h"
#include "store/history.h"
#include "store/json_file.h"
#include "store/list_text.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "store/unfinished.h"
#include "zq_theme/apply.h"
#include "zq_theme/menus.h"
#include "zq_theme/theme_file.h"

namespace app {

const char* const SAMPLE_IMPORT_TEXT =
    "我的 BTC 收款\u3000bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4\n"
    "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed\n"
    "寫錯的\u3000bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5";

void apply_text_style(Layout layout) {
    const bool phone = layout == Layout::Phone;
    ImGuiStyle& s = ImGui::GetStyle();
    float min_height = phone ? 38.0f : 26.0f;
    s.ItemSpacing = phone ? ImVec2(8, 7) : ImVec2(7, 5);
    float pad_y = phone ? 9.0f : 5.0f;
    // Widgets are as tall as their text plus the vertical padding: pad enough for the minimum.
    pad_y = std::max(pad_y, (min_height - BODY_SIZE) / 2.0f);
    s.FramePadding = ImVec2(phone ? 12.0f : 9.0f, pad_y);
    if (phone) s.ScrollbarSize = 6.0f;
}

namespace {

// The records of the data folder, read in the order start-up reads them (the status line names
// files that could not be read in that order), with the classes of their addresses and the
// figures of the list: what each group holds is worked out here, as the records load, so that
// the first prices only value it (a pass over a long list's snapshot costs a frame dear).

// What a change killed part-way through its files left in some of them only: the lists are
// settled to the whole change or to none of it (store/unfinished.h), and the files made to agree
// before a run reads them again. Only against a list that was read: a missing or unreadable one
// says nothing of what landed.
void settle_records(store::Records& records) {
    if (store::drop_unlisted_balances(records.snapshot, records.addresses) > 0) (void)store::save_snapshot(records.snapshot);
    const std::optional<store::UnfinishedChange> unfinished = store::load_unfinished();
    if (!unfinished) return;
    const store::Settled settled = store::settle_unfinished(*unfinished, records.addresses, records.groups);
    bool saved = !settled.addresses || store::save_addresses(records.addresses).ok();
    saved = (!settled.groups || store::save_groups(records.groups).ok()) && saved;
    if (saved) (void)store::save_unfinished(std::nullopt);
}

std::unique_ptr<App> read_records() {
    auto app = std::make_unique<App>();
    store::Records& records = app->records;
    records.settings = store::load_settings();
    std::optional<std::vector<store::AddressEntry>> listed = store::read_json_array("addresses.json", store::read_address_entry);
    if (listed) records.addresses = std::move(*listed);
    // The first frame classifies every address of the list (the checksums are the dearest part
    // of a long list's first frame): done beside the reading of the rest.
    auto classify = [&app] {
        for (const store::AddressEntry& e : app->records.addresses) (void)app->address_classes.classify(e.addr);
    };
    std::future<void> classified;
    try {
        classified = std::async(std::launch::async, classify);
    } catch (...) {
        // No thread: the first frame classifies them.
    }
    records.groups = store::load_groups();
    records.snapshot = store::load_snapshot();
    records.events = store::load_events();
    records.history = store::load_total_history();
    if (classified.valid()) classified.get();
    if (listed) settle_records(records);
    (void)app->figures.held_coins(*app);
    return app;
}

struct RecordsAhead {
    std::mutex mutex;
    std::filesystem::path dir;
    std::future<std::unique_ptr<App>> read;
};

RecordsAhead& records_ahead() {
    static RecordsAhead ahead;
    return ahead;
}

// What read_records_ahead read of the data folder now set, once.
std::unique_ptr<App> take_records_ahead() {
    RecordsAhead& ahead = records_ahead();
    std::future<std::unique_ptr<App>> read;
    {
        std::lock_guard lock(ahead.mutex);
        if (!ahead.read.valid() || ahead.dir != store::data_dir()) return nullptr;
        read = std::move(ahead.read);
    }
    return read.get();
}

}  // namespace

void read_records_ahead(const LaunchOptions& options) {
    if (options.data_dir) store::set_data_dir(*options.data_dir);
    RecordsAhead& ahead = records_ahead();
    std::lock_guard lock(ahead.mutex);
    if (ahead.read.valid()) return;
    ahead.dir = store::data_dir();
    try {
        ahead.read = std::async(std::launch::async, read_records);
    } catch (...) {
        // No thread: load_app_state reads them itself.
    }
}

std::unique_ptr<App> load_app_state(const LaunchOptions& options) {
    if (options.data_dir) store::set_data_dir(*options.data_dir);
    store::remove_stale_temp_files();
    if (auto theme = zq_theme::theme_file_path())
        store::remove_stale_temp_files_in(theme->parent_path(), theme->filename().string());
    std::unique_ptr<App> app = take_records_ahead();
    if (!app) app = read_records();
    // A failed save leaves the added groups in memory; the next change saves them again.
    if (store::add_missing_groups(app->records.groups, app->records.addresses)) {
        (void)store::save_groups(app->records.groups);
        app->figures.changed(figure_inputs::LIST);  // the amounts of the addresses are kept
    }

    app->import_box.import_group = store::default_group_name();
    for (const store::Group& g : app->records.groups) {
        if (!g.watch) {
            app->import_box.import_group = g.name;
            break;
        }
    }
    app->query.auto_query_clock = Clock::now();
    app->import_box.import_open = options.dialog && *options.dialog == "import";
    app->view.phone_tab = std::min<std::size_t>(options.tab, 2);
    app->query.alarm_clock = Clock::now();

    app->window.shot_path = options.shot;
    if (options.shot && app->import_box.import_open) app->import_box.import_text = SAMPLE_IMPORT_TEXT;
    if (options.dialog && *options.dialog == "qr")
        app->view.share_pages = SharePages{store::address_list_qr_pages(app->records.addresses, app->records.groups), 0};
    return app;
}

std::unique_ptr<App> new_app(Gui& gui, const LaunchOptions& options) {
    zq_theme::set_title_bar_painter(
        [](GLFWwindow* w, bool dark, zq_theme::Rgba, zq_theme::Rgba) { platform::set_title_bar_dark(w, dark); });
    zq_theme::set_text_noter([](std::string_view text) { need_glyphs(text); });
    zq_theme::choose_startup_theme();
    // With this window: the one remembered from an earlier window of the process may be gone.
    zq_theme::apply_theme(gui.imgui(), gui.window());
    apply_text_style(active_layout());

    auto app = load_app_state(options);
    app->window.window_handle = gui.window();
    // Screenshot mode shows no tray icon and makes no notifications, flashing or beeps.
    app->window.notify_window = options.shot ? nullptr : gui.window();
    app->window.gui = gui.repaint_handle();
    if (!options.shot) {
        notify::register_main_window(gui.window(), app->window.gui);
        ready_run_threads();
    }

    if (!options.no_query && !app->records.addresses.empty() && app->records.settings.auto_query)
        start_query_run(*app, query_run_env(app->window.gui), true);

    return app;
}

void drop_app(std::unique_ptr<App> app) {
    notify::remove_tray_icon();
    app.reset();
}

namespace {

class AppHost : public Application {
public:
    explicit AppHost(std::unique_ptr<App> app) : app_(std::move(app)) {}
    ~AppHost() override {
        // A screenshot run whose window closed before the file was written has failed.
        if (app_->window.shot_path && !app_->window.shot_done->load()) {
            std::fprintf(stderr, "截圖存檔失敗：視窗在截圖前就關閉了\n");
            app_->window.shot_failed->store(true);
        }
        drop_app(std::move(app_));
    }
    void logic(Gui& gui) override { frame_logic(*app_, gui); }
    void ui(Gui& gui) override { frame_ui(*app_, gui); }

private:
    std::unique_ptr<App> app_;
};

}  // namespace

std::unique_ptr<Application> make_application(Gui& gui, const LaunchOptions& options,
                                              std::shared_ptr<std::atomic<bool>> shot_failed) {
    auto app = new_app(gui, options);
    if (shot_failed) app->window.shot_failed = std::move(shot_failed);
    return std::make_unique<AppHost>(std::move(app));
}

}  // namespace app
