/*
 * Rasterises the icon analytically. Each pixel takes 4 × 4 samples on a square running from -1 to
 * 1. covered decides which samples lie on the plate, and sample_color gives each covered sample a
 * flat colour. draw_icon averages those colours into the pixel and turns the share of covered
 * samples into alpha.
 */
#include "cli/icon.h"

#include <algorithm>
#include <cmath>

namespace cli {

namespace {

struct P {
    float x, y;
};

// The projection parameter is clamped to the segment's ends, and a zero-length segment measures to
// a.
float dist_to_segment(P p, P a, P b) {
    float abx = b.x - a.x, aby = b.y - a.y;
    float len2 = abx * abx + aby * aby;
    float t = len2 > 0.0f ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    float dx = a.x + t * abx - p.x, dy = a.y + t * aby - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

struct Rgb {
    float r, g, b;
};

constexpr Rgb GOLD{230, 180, 69}, GREEN{124, 224, 154}, GLASS{36, 68, 112}, NAVY{22, 42, 74};
constexpr P PULSE[] = {{-0.52f, -0.12f}, {-0.28f, -0.12f}, {-0.16f, -0.38f}, {0.0f, 0.08f}, {0.12f, -0.22f}, {0.30f, -0.22f}};

// A rounded square with half-side 0.94 and corners of radius 0.3 (0.64 + 0.3 = 0.94, and 0.09 =
// 0.3²).
bool covered(float x, float y) {
    if (std::fabs(x) > 0.94f || std::fabs(y) > 0.94f) return false;
    float ex = std::max(std::fabs(x) - 0.64f, 0.0f), ey = std::max(std::fabs(y) - 0.64f, 0.0f);
    return ex * ex + ey * ey <= 0.09f;
}

// Tested in order, so the gold ring (radius 0.5 ± 0.1 around (-0.12, -0.12)) and the handle
// outside it win over the pulse; rows grow downward, so the handle points to the lower right.
Rgb sample_color(float x, float y) {
    float dx = x + 0.12f, dy = y + 0.12f;
    float d = std::sqrt(dx * dx + dy * dy);
    P p{x, y};
    if (std::fabs(d - 0.5f) < 0.1f || (d > 0.5f && dist_to_segment(p, {0.28f, 0.28f}, {0.66f, 0.66f}) < 0.13f))
        return GOLD;
    if (d < 0.5f) {
        for (int i = 0; i + 1 < 6; ++i)
            if (dist_to_segment(p, PULSE[i], PULSE[i + 1]) < 0.055f) return GREEN;
        return GLASS;
    }
    return NAVY;
}

}  // namespace

std::vector<std::uint8_t> draw_icon() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(ICON_SIZE) * ICON_SIZE * 4, 0);
    for (int r = 0; r < ICON_SIZE; ++r) {
        for (int c = 0; c < ICON_SIZE; ++c) {
            float sr = 0, sg = 0, sb = 0;
            int n = 0;
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    // Sample (i + 0.5) / 4 of the way across pixel c, centred at 32 and scaled by
                    // 32: column 0's first sample is at about -0.996.
                    float x = (static_cast<float>(c) + (static_cast<float>(i) + 0.5f) / 4.0f - 32.0f) / 32.0f;
                    float y = (static_cast<float>(r) + (static_cast<float>(j) + 0.5f) / 4.0f - 32.0f) / 32.0f;
                    if (!covered(x, y)) continue;
                    Rgb col = sample_color(x, y);
                    sr += col.r;
                    sg += col.g;
                    sb += col.b;
                    ++n;
                }
            }
            // Pixels with no covered sample stay transparent black. Colour is averaged over
            // covered samples only, so a partly covered edge pixel keeps its full colour and fades
            // through alpha alone.
            if (n == 0) continue;
            std::uint8_t* o = &px[(static_cast<std::size_t>(r) * ICON_SIZE + c) * 4];
            float fn = static_cast<float>(n);
            o[0] = static_cast<std::uint8_t>(std::clamp(sr / fn, 0.0f, 255.0f));
            o[1] = static_cast<std::uint8_t>(std::clamp(sg / fn, 0.0f, 255.0f));
            o[2] = static_cast<std::uint8_t>(std::clamp(sb / fn, 0.0f, 255.0f));
            o[3] = static_cast<std::uint8_t>(std::clamp(fn / 16.0f * 255.0f, 0.0f, 255.0f));
        }
    }
    return px;
}

}  // namespace cli
