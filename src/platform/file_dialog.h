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

// NotStarted: a dialog program is there but could not be started (the user's process limit used
// up, say); none being there is Unavailable.
enum class DialogOutcome { Chosen, Cancelled, Unavailable, NotStarted };

struct DialogResult {
    DialogOutcome outcome = DialogOutcome::Unavailable;
    std::filesystem::path path;  // when Chosen
};

// Modal: blocks until the user answers. Unavailable when no portal, zenity or kdialog exists;
// NotStarted when one of the programs exists but none could be started.
DialogResult file_dialog(const FileDialogRequest& request);

// Glob patterns of a filter, each extension in lower and upper case ("*.png", "*.PNG").
std::vector<std::string> filter_patterns(const FileFilter& filter);

// A file:// URI as a path (percent escapes decoded); none for other schemes.
std::optional<std::filesystem::path> path_from_file_uri(const std::string& uri);

}  // namespace platform
