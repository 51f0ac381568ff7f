// A picture of the frame the view harness drew last, made from the toolkit's draw data the way
// the window's renderer draws it: triangles with their vertex colours and the font atlas,
// blended in order within each command's clip rectangle, one pixel per point. For reading
// back what a view painted (a QR code) and for looking at a view at any window size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zq_theme/palette.h"

namespace viewtest {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, alpha 255
    zq_theme::Rgba at(int x, int y) const;
};

// The last frame's draw data over a background of `clear`. Call it right after a frame.
Picture render_last_frame(zq_theme::Rgba clear);

bool write_picture_png(const Picture& picture, const std::filesystem::path& path);

// The folder named by AMBERVANE_VIEW_PICTURES, where tests leave pictures for a person (or a
// screenshot script) to look at; none when it is unset, and then tests leave nothing.
std::optional<std::filesystem::path> picture_folder();
// The last frame over the page colour, as `name` in that folder; true when written.
bool keep_picture(const std::string& name);

}  // namespace viewtest
