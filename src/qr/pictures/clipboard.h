// The picture on the clipboard: a copied or captured image, or a copied image file.
#pragma once

#include <functional>

#include "qr/pictures/gray_image.h"
#include "qr/pictures/picture_decode.h"

namespace qr {

// The window that asks, when there is one. Our own window only ever puts text on the
// clipboard, and asking while it owns the clipboard would wait on the very thread that must
// answer, so it says when it is the owner.
struct ClipboardOwner {
    std::function<bool()> owns_clipboard;
};

// The clipboard's picture, not yet decoded: its bytes, or a copied picture file's. Errors (ready
// to show): "剪貼簿被別的程式佔用，請再按一次" when the clipboard does not answer in time,
// "剪貼簿裡的圖片格式看不懂", "剪貼簿裡的圖片太大", "剪貼簿裡複製的是檔案，但不是圖片",
// "剪貼簿裡沒有圖片。…", the texts of qr::read_image_file for a copied picture file, and a
// "讀不到剪貼簿：…" text when there is no display or no clipboard tool.
EncodedPictureResult read_clipboard_picture(const ClipboardOwner* owner = nullptr);

// read_clipboard_picture, then decoded here.
PictureResult read_clipboard_image(const ClipboardOwner* owner = nullptr);

// Whether the clipboard offers a picture or a copied file list (asks for its targets only);
// false when it cannot be asked.
bool clipboard_offers_picture(const ClipboardOwner* owner = nullptr);

}  // namespace qr
