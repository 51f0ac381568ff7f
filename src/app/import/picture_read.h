// Reading the QR codes of pictures off the UI thread. A picture of many codes takes minutes to
// decode, and a hostile one could take the machine's memory: each picture is read in a process of
// its own that is stopped after the host's budget, keeping what was read by then, and pictures are
// read one at a time, in the order they came. The window keeps drawing, says that it is reading
// (and how many pictures wait), and takes each result as a message.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/state/app_state.h"
#include "app/import/import_host.h"
#include "qr/pictures/picture_decode.h"

namespace app {

// While a picture is read the window looks for its result this often, input or not.
inline constexpr std::chrono::milliseconds PICTURE_POLL_INTERVAL{100};

// Queues the picture `load` gives (run on the worker) for reading, as the QR import of `source`
// ("圖片裡", "剪貼簿的圖裡", "截圖"). The import box opens and says that the picture is being read,
// or how many wait. Without a background runner in the host the picture is read at once.
void read_picture(App& app, const ImportHost& host, std::function<qr::EncodedPictureResult()> load, std::string source);

// The host's clipboard picture reader, made now (on the UI thread) to run later.
std::function<qr::EncodedPictureResult()> clipboard_picture_reader(const ImportHost& host);

// Takes the results of the reads that have ended, in order, as the QR import does (a read that
// ended early also says why), and starts the next picture. True while a picture is being read or
// waits.
bool poll_picture_reads(App& app);

}  // namespace app
