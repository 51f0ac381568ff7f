// A QR code on screen: black modules on a white square, whatever the palette, with at least the
// four modules of quiet zone that the standard asks for, and module edges on whole pixels so
// that ordinary readers (a phone's camera, a screenshot reader) see crisp modules.
#pragma once

#include <cstddef>
#include <string_view>

#include "qr/encode.h"

namespace app::ui {

// Where the modules of a code of `modules` per side go in a square of `side` points, on a
// screen of `pixels_per_point`. Modules are a whole number of pixels when that keeps them at
// least 3 pixels (an even grid, losing at most a quarter of the size); smaller squares keep
// the exact share of the square, each edge rounded to a pixel. The code is centred.
struct QrGrid {
    double module_px = 0;  // one module, in pixels
    double margin_px = 0;  // from the square's edge to the code, in whole pixels: 4 modules or more
    float pixels_per_point = 1;
    // Offset of the edge before module `k` (0..modules) from the square's edge, in points.
    float edge(std::size_t k) const;
};
QrGrid qr_grid(std::size_t modules, float side, float pixels_per_point);

// A square of side × side points that takes no input, filled white with rounded corners, and
// the matrix's dark modules in black; without a matrix, `fallback` in black at its centre.
void qr_code(const qr::QrMatrix* matrix, float side, std::string_view fallback);

}  // namespace app::ui
