/*
 * Reads the QR codes of a picture, from a file or the clipboard, and feeds what it finds to the
 * import box. read_picture runs the load and a time-bounded scan as one job, in the background
 * when the host offers it and at once otherwise, and queues a PictureRead that holds the channel's
 * receiving end. poll_picture_reads then takes finished reads in start order and applies each
 * result. A scan that ran out of its budget also puts a warning first in the notices.
 */
#include "app/state/import/picture_read.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>

#include "app/state/import/import_box.h"
#include "qr/scan.h"

namespace app {

namespace {

std::string reading_text(std::string_view source) { return "正在讀" + std::string(source) + "的 QR 碼…"; }

// The budget is truncated to whole seconds, with a floor of 1: 1500 ms reads "1 秒", and 400 ms
// would give 0 but also reads 1.
std::string stopped_text(std::string_view source, std::chrono::milliseconds budget, bool found_some) {
    const auto seconds = std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(budget).count());
    return std::string(source) + "的 QR 碼太多，讀了 " + std::to_string(seconds) + " 秒還沒讀完，已經停下來" +
           (found_some ? "；下面是已經讀到的" : "") + "。請把圖裁小，一次只放幾個 QR 碼再試";
}

void apply(App& app, const PictureRead& read, PictureReadDone& done) {
    const std::string& source = read.source;
    if (done.error) {
        import_from_qr(app, qr::PictureResult(std::move(*done.error)), source);
        return;
    }
    if (!done.stopped) {
        import_scan(app, done.scan, source);
        return;
    }
    // A stopped scan that found entries imports them as usual. One that found none just opens the
    // box with its notices cleared, so the warning stands alone.
    const bool found_some = !done.scan.entries.empty();
    if (found_some) {
        import_scan(app, done.scan, source);
    } else {
        app.import_open = true;
        app.import_notices.clear();
    }
    app.import_notices.insert(app.import_notices.begin(),
                              make_notice(zq_theme::WARNING, stopped_text(source, read.budget, found_some)));
}

}  // namespace

// When the host's clipboard_image_reader is set, the reader it makes is used; otherwise
// read_clipboard_image is used as it is.
std::function<qr::PictureResult()> clipboard_picture_reader(const ImportHost& host) {
    if (host.clipboard_image_reader) return host.clipboard_image_reader();
    return host.read_clipboard_image;
}

void read_picture(App& app, const ImportHost& host, std::function<qr::PictureResult()> load, std::string source) {
    auto [sender, receiver] = base::make_channel<PictureReadDone>();
    const std::chrono::milliseconds budget = host.picture_budget;
    auto job = [load = std::move(load), sender = std::move(sender), budget]() mutable {
        PictureReadDone done;
        // Every failure, including running out of memory, becomes an error text, so the job always
        // sends exactly one result.
        try {
            qr::PictureResult picture = load();
            if (auto* error = std::get_if<std::string>(&picture)) {
                done.error = std::move(*error);
            } else {
                qr::BoundedScan scan = qr::scan_image_within(std::get<qr::GrayImage>(picture), budget);
                done.scan = std::move(scan.scan);
                done.stopped = scan.stopped;
            }
        } catch (const std::bad_alloc&) {
            done.error = "記憶體不足";
        } catch (...) {
            done.error = "讀圖片時出錯";
        }
        (void)sender.send(std::move(done));
    };
    app.import_open = true;
    app.import_notices = {make_notice(zq_theme::ACCENT, reading_text(source))};
    app.picture_reads.push_back(PictureRead{std::move(source), budget, std::move(receiver)});
    // Run inline, the job has already sent its result, so the poll applies it within this call.
    if (host.run_in_background) {
        host.run_in_background(std::move(job));
    } else {
        job();
        poll_picture_reads(app);
    }
}

bool poll_picture_reads(App& app) {
    // In start order: a later picture's notices replace an earlier one's, as when read at once.
    while (!app.picture_reads.empty()) {
        PictureRead& read = app.picture_reads.front();
        auto r = read.receiver.try_recv();
        // The oldest read is still running. Later reads wait behind it even when they are done,
        // and true tells the caller reads are pending.
        if (r.empty()) return true;
        PictureReadDone done;
        if (r.has_value()) done = std::move(*r.value);
        else done.error = "讀圖片時出錯";
        // The source is moved out before the erase, because the erase invalidates `read`.
        const PictureRead ended{std::move(read.source), read.budget, {}};
        app.picture_reads.erase(app.picture_reads.begin());
        apply(app, ended, done);
    }
    return false;
}

}  // namespace app
