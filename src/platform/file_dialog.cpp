/*
 * Tries the desktop portal first, then zenity and kdialog where found on PATH, and maps each way's
 * answer onto one DialogOutcome. The portal path sends an OpenFile or SaveFile call and waits on
 * the request; the tools run as child processes whose standard output holds the chosen path.
 * Unavailable hands on to the next way, while Chosen or Cancelled ends the search.
 */
#include "platform/file_dialog.h"

#include <utility>

#include <sdbus-c++/sdbus-c++.h>

#include "base/ascii.h"
#include "platform/portal_request.h"
#include "sys/process.h"

namespace platform {

namespace {

// Strips only trailing line ends, so a printed "/tmp/a b\n" keeps its inner space.
std::string chomp(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

using PortalFilter = sdbus::Struct<std::string, std::vector<sdbus::Struct<uint32_t, std::string>>>;

// The portal's FileChooser. Unavailable when there is no session bus or no portal service.
DialogResult portal_dialog(const FileDialogRequest& req) {
    // Starts Unavailable, so a failed wait or any thrown error lets file_dialog go on to the
    // tools.
    DialogResult result;
    try {
        PortalRequest request;
        std::vector<PortalFilter> filters;
        for (const auto& f : req.filters) {
            std::vector<sdbus::Struct<uint32_t, std::string>> pats;
            // In the FileChooser filter format 0 marks a glob pattern (1 would mark a MIME type).
            for (const auto& p : filter_patterns(f)) pats.emplace_back(0u, p);
            filters.emplace_back(f.name, pats);
        }
        PortalOptions opts;
        opts["handle_token"] = sdbus::Variant(request.token());
        opts["modal"] = sdbus::Variant(true);
        if (!filters.empty()) {
            opts["filters"] = sdbus::Variant(filters);
            opts["current_filter"] = sdbus::Variant(filters.front());
        }
        if (req.save) opts["current_name"] = sdbus::Variant(req.default_name);

        request.start([&](sdbus::IProxy& portal) {
            sdbus::ObjectPath reply_path;
            portal.callMethod(req.save ? "SaveFile" : "OpenFile")
                .onInterface("org.freedesktop.portal.FileChooser")
                .withArguments(std::string(), req.title, opts)
                .storeResultsTo(reply_path);
            return reply_path;
        });
        if (!request.wait(std::nullopt)) return result;
        // From here a non-zero response, or a reply without a usable file URI, counts as Cancelled
        // rather than Unavailable.
        result.outcome = DialogOutcome::Cancelled;
        if (request.response() != 0) return result;
        auto it = request.results().find("uris");
        if (it != request.results().end()) {
            // Only the first URI is used; a non-file or remote-host URI leaves the outcome
            // Cancelled.
            auto uris = it->second.get<std::vector<std::string>>();
            if (!uris.empty()) {
                if (auto p = path_from_file_uri(uris.front())) {
                    result.outcome = DialogOutcome::Chosen;
                    result.path = *p;
                }
            }
        }
        return result;
    } catch (const std::exception&) {
        return DialogResult{};  // no bus or no portal: try the next way
    }
}

DialogResult tool_result(const sys::ProcessRun& r) {
    DialogResult out;
    // A missing program stays Unavailable; one found but failing to start is NotStarted.
    if (r.status == sys::ProcessRun::Status::NotFound) return out;
    if (!r.started()) {
        out.outcome = DialogOutcome::NotStarted;
        return out;
    }
    std::string path = chomp(r.out);
    // Exit 0 with empty output, or any non-zero exit, reads as Cancelled.
    if (r.exit_code == 0 && !path.empty()) {
        out.outcome = DialogOutcome::Chosen;
        out.path = path;
    } else {
        out.outcome = DialogOutcome::Cancelled;
    }
    return out;
}

DialogResult zenity_dialog(const FileDialogRequest& req) {
    std::vector<std::string> argv = {"zenity", "--file-selection", "--title=" + req.title};
    if (req.save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
        argv.push_back("--filename=" + req.default_name);
    }
    for (const auto& f : req.filters) {
        // Example: name "Images" with extension png gives "--file-filter=Images | *.png *.PNG".
        std::string spec = f.name + " |";
        for (const auto& p : filter_patterns(f)) spec += " " + p;
        argv.push_back("--file-filter=" + spec);
    }
    return tool_result(sys::run_process(argv));
}

DialogResult kdialog_dialog(const FileDialogRequest& req) {
    std::string filter;
    for (const auto& f : req.filters) {
        if (!filter.empty()) filter += "\n";
        std::string pats;
        for (const auto& p : filter_patterns(f)) pats += (pats.empty() ? "" : " ") + p;
        // One filter per line, patterns first and the name after '|', e.g. "*.png *.PNG|Images".
        filter += pats + "|" + f.name;
    }
    std::vector<std::string> argv = {"kdialog", "--title", req.title,
                                     req.save ? "--getsavefilename" : "--getopenfilename",
                                     req.save ? req.default_name : std::string("."), filter};
    return tool_result(sys::run_process(argv));
}

}  // namespace

std::vector<std::string> filter_patterns(const FileFilter& filter) {
    std::vector<std::string> out;
    for (const auto& ext : filter.extensions) {
        // "*" stays a single pattern; case variants are added only for real extensions.
        if (ext == "*") {
            out.push_back("*");
            continue;
        }
        std::string lo = "*." + base::ascii_lower(ext), up = "*." + base::ascii_upper(ext);
        out.push_back(lo);
        // Example: "png" gives "*.png" and "*.PNG"; "7z" gives only "*.7z", since both cases are
        // equal.
        if (up != lo) out.push_back(up);
    }
    return out;
}

std::optional<std::filesystem::path> path_from_file_uri(const std::string& uri) {
    if (uri.rfind("file://", 0) != 0) return std::nullopt;
    std::string rest = uri.substr(7);
    auto slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    std::string path;
    for (std::size_t i = slash; i < rest.size(); ++i) {
        // Decodes %XX only when two hex digits follow, so "%2" at the end or "%zz" stays as
        // written; "/a%20b" becomes "/a b".
        if (rest[i] == '%' && i + 2 < rest.size() && base::hex_digit(rest[i + 1]) >= 0 && base::hex_digit(rest[i + 2]) >= 0) {
            path += static_cast<char>(base::hex_digit(rest[i + 1]) * 16 + base::hex_digit(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return std::filesystem::path(path);
}

DialogResult file_dialog(const FileDialogRequest& request) {
    DialogResult r = portal_dialog(request);
    // Any other portal outcome, Cancelled included, is final.
    if (r.outcome != DialogOutcome::Unavailable) return r;
    // A program that is there but could not be started is no reason to say none is installed.
    bool not_started = false;
    for (auto [name, dialog] : {std::pair{"zenity", &zenity_dialog}, std::pair{"kdialog", &kdialog_dialog}}) {
        // A program not on PATH is skipped without being tried.
        if (!sys::on_path(name)) continue;
        r = dialog(request);
        if (r.outcome == DialogOutcome::NotStarted) not_started = true;
        else if (r.outcome != DialogOutcome::Unavailable) return r;
    }
    // Example: zenity found but failing to start and kdialog absent gives NotStarted.
    return DialogResult{not_started ? DialogOutcome::NotStarted : DialogOutcome::Unavailable, {}};
}

}  // namespace platform
