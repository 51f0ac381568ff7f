/*
 * Queues picture reads and runs them one at a time. read_picture wraps loading and code reading
 * into a job that sends its PictureReadDone through a channel, and stores the receiving end and a
 * start function in picture_reads. Only the front entry is started. poll_picture_reads takes its
 * result, applies it to the box and starts the next. While entries wait, an accent notice
 * beginning with READING names the source and the count waiting. Without a background runner, each
 * job runs inside its start call, and the poll right after read_picture applies it at once.
 */
#include "app/import/picture_read.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <variant>

#include "app/import/import_box.h"
#include "qr/scan.h"

namespace app {

namespace {

constexpr std::string_view READING = "正在讀";
// A read whose worker could not be had: its job was dropped unread.
constexpr std::string_view NOT_STARTED = "讀圖片時出錯：現在沒辦法開始讀圖，請再試一次";
constexpr std::string_view FOUND_SOME = "；下面是已經讀到的";

std::string reading_text(std::string_view source, std::size_t waiting) {
    std::string text = std::string(READING) + std::string(source) + "的 QR 碼…";
    if (waiting > 0) text += "（還有 " + std::to_string(waiting) + " 張圖等著讀，一次讀一張）";
    return text;
}

// Matched by slot and prefix, so show_reading can drop the old reading notice before adding the
// new one.
bool is_reading_notice(const Notice& n) { return n.slot == zq_theme::ACCENT && n.text.starts_with(READING); }

std::string stopped_text(std::string_view source, std::chrono::milliseconds budget, bool found_some) {
    // A budget under one second is shown as 1: 500 ms casts to 0 seconds and becomes 1.
    const auto seconds = std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(budget).count());
    return std::string(source) + "的 QR 碼太多，讀了 " + std::to_string(seconds) + " 秒還沒讀完，已經停下來" +
           (found_some ? std::string(FOUND_SOME) : "") + "。請把圖裁小，一次只放幾個 QR 碼再試";
}

// Why the reading ended before every code was read, ready to show over what was found; none when
// it read them all.
std::optional<Notice> cut_short(const qr::PictureCodes& codes, std::string_view source,
                                std::chrono::milliseconds budget, bool found_some) {
    const std::string found = found_some ? std::string(FOUND_SOME) : "";
    // Undecodable gets no notice here, because read_one turns it into an error before cut_short is
    // reached. Failed shows the reader's own detail.
    switch (codes.end) {
        case qr::PictureCodes::End::Complete:
        case qr::PictureCodes::End::Undecodable: return std::nullopt;
        case qr::PictureCodes::End::TimeLimit: return make_notice(zq_theme::WARNING, stopped_text(source, budget, found_some));
        case qr::PictureCodes::End::OutOfMemory:
            return make_notice(zq_theme::WARNING, std::string(source) + "的 QR 碼讀到一半記憶體不夠，已經停下來" + found +
                                                      "。請把圖裁小再試");
        case qr::PictureCodes::End::Failed: return make_notice(zq_theme::ERROR, codes.detail + found);
    }
    return std::nullopt;
}

// The worker's part: the picture's bytes, then its codes from the reader process.
PictureReadDone read_one(const std::function<qr::EncodedPictureResult()>& load, const PictureCodesReader& read_codes,
                         std::chrono::milliseconds budget, std::string_view source) {
    PictureReadDone done;
    // Any exception from loading or reading becomes done.error, so the job still has a result to
    // send.
    try {
        qr::EncodedPictureResult picture = load();
        if (auto* error = std::get_if<std::string>(&picture)) {
            done.error = std::move(*error);
            return done;
        }
        const auto& encoded = std::get<qr::EncodedPicture>(picture);
        const qr::PictureCodes codes =
            read_codes ? read_codes(encoded, budget) : qr::read_picture_codes({}, encoded, budget);
        if (codes.end == qr::PictureCodes::End::Undecodable) {
            done.error = qr::undecodable_text(encoded, codes.detail);
            return done;
        }
        done.scan = qr::scan_of_texts(codes.texts);
        // Whether some were found counts scanned addresses, not raw codes: codes holding other
        // text do not count.
        done.cut_short = cut_short(codes, source, budget, !done.scan.entries.empty());
    } catch (const std::bad_alloc&) {
        done.error = "讀圖片時出錯：" + std::string(qr::OUT_OF_MEMORY_TEXT);
    } catch (...) {
        done.error = "讀圖片時出錯";
    }
    return done;
}

// The reading notice of the picture being read, after whatever else the box says.
void show_reading(App& app) {
    // Removing first keeps a single reading notice, placed after whatever else the box says.
    std::erase_if(app.import_box.import_notices, is_reading_notice);
    if (app.import_box.picture_reads.empty()) return;
    app.import_box.import_open = true;
    app.import_box.import_notices.push_back(
        make_notice(zq_theme::ACCENT, reading_text(app.import_box.picture_reads.front().source, app.import_box.picture_reads.size() - 1)));
}

// Hands the first picture to its worker. One that cannot start ends at the next poll, its job
// (and with it the sending end of its channel) dropped.
void start_first(App& app) {
    // Exchanging the start function out means a front entry is never started twice. The start's
    // answer is ignored; a refused job ends through its dropped channel.
    std::function<bool()> start = std::exchange(app.import_box.picture_reads.front().start, nullptr);
    show_reading(app);
    if (start) (void)start();
}

void apply(App& app, std::string_view source, PictureReadDone& done) {
    // An error goes through import_from_qr's error path, which opens the box with the error as its
    // only notice.
    if (done.error) {
        import_from_qr(app, qr::PictureResult(std::move(*done.error)), source);
        return;
    }
    if (!done.cut_short) {
        import_scan(app, done.scan, source);
        return;
    }
    // With addresses, the scan is added and the stop notice goes first; without any, the box opens
    // with the stop notice alone.
    if (!done.scan.entries.empty()) {
        import_scan(app, done.scan, source);
    } else {
        app.import_box.import_open = true;
        app.import_box.import_notices.clear();
    }
    app.import_box.import_notices.insert(app.import_box.import_notices.begin(), std::move(*done.cut_short));
}

}  // namespace

std::function<qr::EncodedPictureResult()> clipboard_picture_reader(const ImportHost& host) {
    // The reader is made here, on the UI thread, and only run later on the worker.
    if (host.clipboard_image_reader) return host.clipboard_image_reader();
    return host.read_clipboard_image;
}

void read_picture(App& app, const ImportHost& host, std::function<qr::EncodedPictureResult()> load, std::string source) {
    auto [sender, receiver] = base::make_channel<PictureReadDone>();
    // The job captures everything by value, so it outlives this call and can run on another
    // thread.
    std::function<void()> job = [load = std::move(load), read_codes = host.read_picture_codes,
                                 budget = host.picture_budget, source, sender = std::move(sender)]() mutable {
        (void)sender.send(read_one(load, read_codes, budget, source));
    };
    // With no runner, the job runs right here and counts as started; otherwise the runner says
    // whether it took the job.
    std::function<bool()> start = [job = std::move(job), runner = host.run_in_background]() mutable {
        if (!runner) {
            job();
            return true;
        }
        return runner(std::move(job));
    };
    // Only a read into an empty queue clears the notices and starts at once. A later one just
    // queues and updates the waiting count.
    const bool first = app.import_box.picture_reads.empty();
    app.import_box.picture_reads.push_back(PictureRead{std::move(source), std::move(receiver), std::move(start)});
    if (!first) {
        show_reading(app);
        return;
    }
    app.import_box.import_notices.clear();
    start_first(app);
    // Without a runner the job has already run inside start, so this poll applies its result now.
    if (!host.run_in_background) poll_picture_reads(app);
}

bool poll_picture_reads(App& app) {
    // In order: a later picture's notices replace an earlier one's, as when read at once.
    while (!app.import_box.picture_reads.empty()) {
        PictureRead& read = app.import_box.picture_reads.front();
        // Nothing yet means the front read is still running, and reads are still pending. A closed
        // channel with no value means the job was dropped, reported as NOT_STARTED.
        auto r = read.receiver.try_recv();
        if (r.empty()) return true;
        PictureReadDone done;
        if (r.has_value()) done = std::move(*r.value);
        else done.error = std::string(NOT_STARTED);
        // The source is moved out before the erase destroys the entry.
        const std::string source = std::move(read.source);
        app.import_box.picture_reads.erase(app.import_box.picture_reads.begin());
        apply(app, source, done);
        // The next read starts only after the previous one is applied, so a later picture's
        // notices replace an earlier one's.
        if (!app.import_box.picture_reads.empty()) start_first(app);
    }
    // False once the queue is empty: no read remains to poll.
    return false;
}

}  // namespace app
