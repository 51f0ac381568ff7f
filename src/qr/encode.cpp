/*
 * Turns a text into a QR code with the qrcodegen library and returns it either as a row-major
 * matrix of dark modules or as a grey picture with a white margin. Both public functions go
 * through encode, which picks one segment mode and turns any library failure, such as text too
 * long for version 40, into an empty result.
 */
#include "qr/encode.h"

#include <exception>

#include <qrcodegen.hpp>

namespace qr {
namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

// One segment in the most compact mode that holds the whole text. The library's text helpers
// stop at a NUL byte, so those texts go by their bytes.
std::vector<QrSegment> one_segment(const std::string& text) {
    if (text.empty()) return {};
    const bool has_nul = text.find('\0') != std::string::npos;
    // Digits alone go in numeric mode, and upper-case letters, digits and the few allowed signs go
    // in alphanumeric mode: "HELLO" fits the latter, while "hello" falls through to bytes.
    if (!has_nul && QrSegment::isNumeric(text.c_str())) return {QrSegment::makeNumeric(text.c_str())};
    if (!has_nul && QrSegment::isAlphanumeric(text.c_str())) return {QrSegment::makeAlphanumeric(text.c_str())};
    return {QrSegment::makeBytes(std::vector<std::uint8_t>(text.begin(), text.end()))};
}

std::optional<QrCode> encode(const std::string& text, QrCode::Ecc level) {
    try {
        // Mask -1 lets the library choose the mask, and true lets it raise the error-correction
        // level while the data still fits the smallest version that holds it.
        return QrCode::encodeSegments(one_segment(text), level, QrCode::MIN_VERSION, QrCode::MAX_VERSION, -1, true);
    } catch (const qrcodegen::data_too_long&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<QrMatrix> qr_matrix(const std::string& text) {
    auto code = encode(text, QrCode::Ecc::LOW);
    if (!code) return std::nullopt;
    QrMatrix m;
    m.size = static_cast<std::size_t>(code->getSize());
    m.dark.resize(m.size * m.size);
    for (std::size_t y = 0; y < m.size; ++y)
        for (std::size_t x = 0; x < m.size; ++x)
            m.dark[y * m.size + x] = code->getModule(static_cast<int>(x), static_cast<int>(y));
    return m;
}

std::optional<GrayImage> render_qr_image(const std::string& text, unsigned scale) {
    if (scale == 0) scale = 1;
    auto code = encode(text, QrCode::Ecc::MEDIUM);
    if (!code) return std::nullopt;
    const std::size_t size = static_cast<std::size_t>(code->getSize());
    // Four modules of quiet zone lie on each side: a 21-module code at scale 4 is (21 + 8) x 4 =
    // 116 pixels wide, and module (0, 0) fills pixels 16 to 19 in both directions.
    const std::size_t side = (size + 8) * scale;
    GrayImage img;
    img.width = side;
    img.height = side;
    img.pixels.assign(side * side, 255);
    for (std::size_t my = 0; my < size; ++my)
        for (std::size_t mx = 0; mx < size; ++mx) {
            if (!code->getModule(static_cast<int>(mx), static_cast<int>(my))) continue;
            for (std::size_t dy = 0; dy < scale; ++dy) {
                std::uint8_t* row = img.pixels.data() + ((my + 4) * scale + dy) * side + (mx + 4) * scale;
                for (std::size_t dx = 0; dx < scale; ++dx) row[dx] = 0;
            }
        }
    return img;
}

}  // namespace qr
