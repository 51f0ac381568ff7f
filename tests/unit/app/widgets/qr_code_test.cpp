// A QR square: where its modules go, and black modules on white whatever the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/widgets/widgets.h"
#include "qr/encode.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"

namespace ui = app::ui;
using viewtest::ViewHarness;

// Modules a whole number of pixels where they can be 3 or more, the code centred, and at least
// 4 modules of white on every side whatever the square and the screen's pixel density.
TEST(QrCode, ModuleGrid) {
    struct Case {
        std::size_t modules;
        float side, scale;
        double module_px, margin_px;  // 0: not checked
    };
    for (const Case& c : std::vector<Case>{
             {25, 420, 1, 12, 60},     // 420 / 33 = 12.7: 12 pixels, the rest spread round it
             {97, 420, 1, 4, 16},      // exactly 4 modules of quiet zone
             {97, 420, 2, 8, 32},      // a screen of two pixels a point
             {93, 420, 1.5f, 6, 36},
             {97, 300, 1, 0, 0},       // 2.86 pixels a module: the exact share, edges on pixels
             {97, 200, 1, 0, 0},
             {177, 200, 1, 0, 0},      // less than a pixel a module
             {21, 940, 1, 32, 134},
         }) {
        const app::ui::QrGrid g = app::ui::qr_grid(c.modules, c.side, c.scale);
        const double side_px = c.side * c.scale;
        if (c.module_px > 0) {
            EXPECT_EQ(g.module_px, c.module_px) << c.modules << " in " << c.side;
            EXPECT_EQ(g.margin_px, c.margin_px) << c.modules << " in " << c.side;
        }
        EXPECT_EQ(g.margin_px, std::floor(g.margin_px));
        EXPECT_GE(g.margin_px, 4 * g.module_px - 1e-9) << c.modules << " in " << c.side;
        const double code_end_px = g.edge(c.modules) * c.scale;
        EXPECT_GE(side_px - code_end_px, 4 * g.module_px - 1e-6) << c.modules << " in " << c.side;
        for (std::size_t k = 0; k <= c.modules; ++k) {
            const double px = g.edge(k) * c.scale;
            EXPECT_NEAR(px, std::round(px), 1e-3);
            if (k > 0) {
                EXPECT_GT(g.edge(k), g.edge(k - 1));
            }
        }
    }
}

// Black modules on white in every theme, whatever the palette, and a fallback text without
// a matrix.
TEST(QrCode, PaintsBlackOnWhiteInEveryTheme) {
    const std::uint64_t saved = zq_theme::current_theme.load();
    const auto matrix = qr::qr_matrix("bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq");
    ASSERT_TRUE(matrix);
    for (std::uint64_t theme = 0; theme < 4; ++theme) {
        zq_theme::current_theme = theme;
        ViewHarness h;
        h.frame([&] { ui::qr_code(&*matrix, 200, "內容太長，做不成 QR 碼"); });
        const ui::DrawnItem* square = h.find("##qr_code");
        ASSERT_NE(square, nullptr);
        const viewtest::Picture pic = viewtest::render_last_frame(zq_theme::slot_color(zq_theme::PAGE_BG));
        const ui::QrGrid grid = ui::qr_grid(matrix->size, 200, 1);
        const int x0 = static_cast<int>(square->x0), y0 = static_cast<int>(square->y0);
        for (std::size_t r = 0; r < matrix->size; ++r)
            for (std::size_t c = 0; c < matrix->size; ++c) {
                const zq_theme::Rgba p = pic.at(x0 + static_cast<int>((grid.edge(c) + grid.edge(c + 1)) / 2),
                                                y0 + static_cast<int>((grid.edge(r) + grid.edge(r + 1)) / 2));
                const std::uint8_t want = matrix->dark[r * matrix->size + c] ? 0 : 255;
                ASSERT_EQ(std::vector<int>({p.r, p.g, p.b}), std::vector<int>({want, want, want}))
                    << "theme " << theme << " module " << r << "," << c;
            }
        EXPECT_FALSE(h.shows("內容太長，做不成 QR 碼"));
    }
    zq_theme::current_theme = saved;

    ViewHarness h;
    h.frame([&] { ui::qr_code(nullptr, 200, "內容太長，做不成 QR 碼"); });
    EXPECT_TRUE(h.shows("內容太長，做不成 QR 碼"));
}
