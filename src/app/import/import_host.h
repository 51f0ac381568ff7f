// What the UI pass's import work needs from outside the state: the open dialog, picture files,
// the clipboard, the snipping tool and a monotonic clock. The window layer supplies the real
// ones; tests supply fakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "qr/picture_reader.h"
#include "qr/pictures/gray_image.h"

namespace app {

// How long a picture's QR codes may take to read before the reading is stopped: a picture of
// many codes takes minutes.
inline constexpr std::chrono::milliseconds PICTURE_READ_BUDGET{5000};

// Reads the codes of an encoded picture within a time budget (qr::read_picture_codes with the
// program's own reader).
using PictureCodesReader = std::function<qr::PictureCodes(const qr::EncodedPicture&, std::chrono::milliseconds)>;

// The open dialog's answer, telling "no dialog available" and "no dialog could be started" apart
// from a cancel.
struct PickResult {
    std::optional<std::filesystem::path> path;
    bool unavailable = false;
    bool not_started = false;
};

struct ImportHost {
    // The open dialog for one file: kind "img" for pictures, "txt" for address lists.
    std::function<PickResult(std::string_view kind)> pick_open_file;
    // Pictures, read but not decoded: decoding is the reader's (read_picture_codes).
    std::function<qr::EncodedPictureResult(const std::string& path)> load_image_file;
    std::function<qr::EncodedPictureResult()> read_clipboard_image;
    // The clipboard's text; none when it holds no text.
    std::function<std::optional<std::string>()> read_clipboard_text;
    // A number that changes whenever the clipboard gets new content; none when it cannot be watched.
    std::function<std::optional<std::uint32_t>()> clipboard_sequence;
    // Whether the clipboard offers a picture or a copied file list.
    std::function<bool()> clipboard_offers_picture;
    // Starts an interactive screen snip whose picture ends on the clipboard; none when it
    // started, else the ready-to-show reason it could not.
    std::function<std::optional<std::string>()> start_snipping_tool;
    std::function<Clock::time_point()> now;
    // The clipboard picture's reader, made on the UI thread (it asks the window whether it owns
    // the clipboard) and run on a worker. Unset, read_clipboard_image is the reader.
    std::function<std::function<qr::EncodedPictureResult()>()> clipboard_image_reader;
    // Finds the codes of a picture; unset, no picture can be read.
    PictureCodesReader read_picture_codes;
    // Runs a picture's reading on a thread of its own (false when there is none to be had); the UI
    // pass polls for its result. Without a runner, pictures are read at once on the calling thread.
    std::function<bool(std::function<void()>)> run_in_background;
    // How long a picture's codes may take before the reading is stopped.
    std::chrono::milliseconds picture_budget{PICTURE_READ_BUDGET};
};

}  // namespace app
