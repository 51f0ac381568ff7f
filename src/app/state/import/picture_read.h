// Reading the QR codes of a picture off the UI thread. A picture of many codes takes minutes to
// decode; the window keeps drawing, says that it is reading, and takes the result as a message.
// The reading is stopped after the host's budget, keeping what was read by then.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/state/app_state.h"
#include "app/state/import/import_host.h"
#include "qr/pictures/gray_image.h"

namespace app {

// While a picture is read the window looks for its result this often, input or not.
inline constexpr std::chrono::milliseconds PICTURE_POLL_INTERVAL{100};

// Starts reading the picture `load` gives (run on the worker), as the QR import of `source`
// ("圖片裡", "剪貼簿的圖裡", "截圖"). The import box opens and says that the picture is being read.
// Without a background runner in the host the picture is read at once.
void read_picture(App& app, const ImportHost& host, std::function<qr::PictureResult()> load, std::string source);

// The host's clipboard picture reader, made now (on the UI thread) to run later.
std::function<qr::PictureResult()> clipboard_picture_reader(const ImportHost& host);

// Takes the results of the reads that have ended, in the order they were started, as the QR
// import does; a stopped read also says so. True while a read still runs.
bool poll_picture_reads(App& app);

}  // namespace app
