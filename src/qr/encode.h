// Making QR codes from texts: the module matrix the share window paints, and a rendered picture.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qr/pictures/gray_image.h"

namespace qr {

// The modules of one QR code, without the quiet zone.
struct QrMatrix {
    std::size_t size = 0;     // modules per side, 21..177
    std::vector<bool> dark;   // size * size, rows from the top, true = dark
};

// At least error-correction level L (raised while the data still fits the chosen version);
// none when the text does not fit any version.
std::optional<QrMatrix> qr_matrix(const std::string& text);

// One code at level M or higher with a 4-module white margin, scale x scale pixels a module
// (scale 0 counts as 1); none when the text does not fit.
std::optional<GrayImage> render_qr_image(const std::string& text, unsigned scale);

}  // namespace qr
