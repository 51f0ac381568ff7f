// Writing RGBA pixels as a PNG file: screenshot mode's picture of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qr {

// Writes `width` x `height` pixels of 4 bytes each (red, green, blue, alpha; rows from the top)
// to `path`. None on success, else the reason it failed; no half-written file is left behind.
std::optional<std::string> write_png_file(const std::filesystem::path& path, const std::uint8_t* rgba,
                                          std::size_t width, std::size_t height);

}  // namespace qr
