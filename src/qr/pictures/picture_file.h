// Pictures named by the user: the file dialog, dropped files, the gallery picker, the command line.
#pragma once

#include <string>

#include "qr/pictures/gray_image.h"
#include "qr/pictures/picture_decode.h"

namespace qr {

// Files larger than this are refused before they are read.
inline constexpr unsigned long long MAX_IMAGE_FILE_BYTES = 60'000'000;

// Reads a picture file without decoding it, its kind chosen by the extension (png/apng,
// jpg/jpeg/jfif, gif, webp, bmp; any letter case). Errors: "讀不到檔案：…", "圖片檔太大",
// "看不懂這張圖片：…".
EncodedPictureResult read_image_file(const std::string& path);

// read_image_file, then decoded here, with the same errors.
PictureResult load_image_file(const std::string& path);

// Whether the path's last component has one of the extensions png, jpg, jpeg, bmp, gif, webp
// (any letter case); a component that begins with its only dot has no extension.
bool is_image_path(const std::string& path);

}  // namespace qr
