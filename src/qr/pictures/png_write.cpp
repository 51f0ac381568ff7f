#include "qr/pictures/png_write.h"

#include <png.h>

namespace qr {

std::optional<std::string> write_png_file(const std::filesystem::path& path, const std::uint8_t* rgba,
                                          std::size_t width, std::size_t height) {
    if (width == 0 || height == 0 || width > PNG_UINT_31_MAX / 4 || height > PNG_UINT_31_MAX)
        return std::string("圖片大小不對");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // On failure libpng removes the file it began and leaves the reason (for an open, the system's).
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr)) return std::string(image.message);
    return std::nullopt;
}

}  // namespace qr
