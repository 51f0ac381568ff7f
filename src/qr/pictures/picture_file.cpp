/*
 * Reads a picture file into memory for the decoders, choosing its kind from the file name's
 * extension. Missing, non-regular, unsupported or oversized files are refused with ready-to-show
 * text. The checks run in a set order: the path must exist, a regular file's size must be within
 * MAX_IMAGE_FILE_BYTES, and then the extension must name a supported kind. load_image_file hands
 * the bytes to decode_encoded, whose signature check refuses content that is not the kind its
 * extension names.
 */
#include "qr/pictures/picture_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/ascii.h"
#include "qr/pictures/picture_decode.h"

namespace qr {
namespace {

namespace fs = std::filesystem;


// The last component of a '/'-separated path, or none when the path ends in '/' or is empty.
std::optional<std::string_view> last_component(std::string_view path) {
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "dir/" and "" give an empty name here.
    if (name.empty()) return std::nullopt;
    return name;
}

// Lower-cased text after the last '.', unless that dot opens the component (".png", "..").
std::optional<std::string> extension_of(std::string_view path) {
    auto name = last_component(path);
    if (!name) return std::nullopt;
    auto dot = name->find_last_of('.');
    // A dot at position 0 opens a name such as ".png", which has no extension; "Photo.PNG" gives
    // "png".
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return base::ascii_lower(name->substr(dot + 1));
}

std::optional<PictureKind> kind_for_extension(const std::string& ext) {
    if (ext == "png" || ext == "apng") return PictureKind::Png;
    if (ext == "jpg" || ext == "jpeg" || ext == "jfif") return PictureKind::Jpeg;
    if (ext == "gif") return PictureKind::Gif;
    if (ext == "webp") return PictureKind::Webp;
    if (ext == "bmp") return PictureKind::Bmp;
    return std::nullopt;
}

std::string unreadable(const std::string& why) { return "看不懂這張圖片：" + why; }

}  // namespace

EncodedPictureResult read_image_file(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
        // A missing path can come back without an error code, so one is made for the message.
        if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return "讀不到檔案：" + ec.message();
    }
    std::uintmax_t size = 0;
    if (fs::is_regular_file(st)) {
        // Only regular files have their size taken; others keep 0 and are refused below, after the
        // name checks.
        size = fs::file_size(p, ec);
        if (ec) return "讀不到檔案：" + ec.message();
        if (size > MAX_IMAGE_FILE_BYTES) return std::string("圖片檔太大");
    }

    auto ext = extension_of(path);
    if (!ext) return unreadable("檔名沒有副檔名，不知道是哪種圖片");
    auto kind = kind_for_extension(*ext);
    if (!kind) return unreadable("不支援「." + *ext + "」這種圖片格式");
    if (!fs::is_regular_file(st)) return unreadable("這不是一般檔案");

    std::ifstream in(p, std::ios::binary);
    if (!in) return unreadable(std::string("開不了檔案（") + std::strerror(errno) + "）");
    EncodedPicture picture;
    picture.kind = *kind;
    try {
        // One byte more than the size taken above shows whether the file grew since then.
        picture.bytes.resize(static_cast<std::size_t>(size) + 1);
        in.read(picture.bytes.data(), static_cast<std::streamsize>(picture.bytes.size()));
        picture.bytes.resize(static_cast<std::size_t>(in.gcount()));
    } catch (const std::bad_alloc&) {
        return unreadable(std::string(OUT_OF_MEMORY_TEXT));
    }
    if (in.bad()) return unreadable("讀檔時出錯");
    // Only a file taken at exactly MAX_IMAGE_FILE_BYTES that then yields one byte more can pass
    // the bound here.
    if (picture.bytes.size() > MAX_IMAGE_FILE_BYTES) return std::string("圖片檔太大");
    return picture;
}

PictureResult load_image_file(const std::string& path) {
    EncodedPictureResult read = read_image_file(path);
    // Read failures are already worded for showing and pass through unchanged.
    if (auto* error = std::get_if<std::string>(&read)) return std::move(*error);
    return decode_encoded(std::get<EncodedPicture>(read));
}

bool is_image_path(const std::string& path) {
    auto ext = extension_of(path);
    if (!ext) return false;
    // Accepts a narrower list than kind_for_extension: "apng" and "jfif" are not included.
    return *ext == "png" || *ext == "jpg" || *ext == "jpeg" || *ext == "bmp" || *ext == "gif" || *ext == "webp";
}

}  // namespace qr
