// Open and save dialogs: the desktop portal's FileChooser over D-Bus, else zenity, else kdialog.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileFilter {
    std::string name;                     // shown to the user
    std::vector<std::string> extensions;  // without dot; "*" for every file
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string default_name;  // save dialogs only
    std::vector<FileFilter> filters;
};

enum class DialogOutcome { Chosen, Cancelled, Unavailable };

struct DialogResult {
    DialogOutcome outcome = DialogOutcome::Unavailable;
    std::filesystem::path path;  // when Chosen
};

// Modal: blocks until the user answers. Unavailable when no portal, zenity or kdialog exists.
DialogResult file_dialog(const FileDialogRequest& request);

// Glob patterns of a filter, each extension in lower and upper case ("*.png", "*.PNG").
std::vector<std::string> filter_patterns(const FileFilter& filter);

// A file:// URI as a path (percent escapes decoded); none for other schemes.
std::optional<std::filesystem::path> path_from_file_uri(const std::string& uri);

}  // namespace platform
