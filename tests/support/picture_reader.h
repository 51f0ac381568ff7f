// The program's picture reader as test programs start it (tests/picture_reader), and pictures in
// the encoded form the import hands to it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "qr/picture_reader.h"
#include "qr/pictures/gray_image.h"
#include "unit/qr/pictures.h"

namespace readertest {

inline std::filesystem::path program() { return AMBERVANE_PICTURE_READER; }

// Whether the reader can be made to run out of memory: a build checked for memory faults or races
// maps its own bookkeeping as it goes and dies when an address-space cap refuses it, instead of
// letting the reader's allocation fail. The normal build shows that ending.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool memory_can_run_out = false;
#else
inline constexpr bool memory_can_run_out = true;
#endif

// qr::read_picture_codes with the test programs' reader, as the import host takes it.
inline qr::PictureCodes read_codes(const qr::EncodedPicture& picture, std::chrono::milliseconds budget) {
    return qr::read_picture_codes(std::vector<std::string>{program()}, picture, budget);
}

// A grey picture as the clipboard would hand it over (BMP bytes).
inline qr::EncodedPicture encoded(const qr::GrayImage& image, bool from_clipboard = true) {
    return qr::EncodedPicture{qrtest::bmp_bytes(image), qr::PictureKind::Bmp, from_clipboard};
}

}  // namespace readertest
