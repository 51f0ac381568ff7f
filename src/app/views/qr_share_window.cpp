#include "app/views/qr_share_window.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/widgets/widgets.h"
#include "qr/encode.h"

namespace app {

namespace {

constexpr float DESKTOP_SIDE = 420.0f;
constexpr float PHONE_MIN_SIDE = 200.0f;
constexpr float PHONE_HEIGHT_RESERVE = 260.0f;  // the texts, the pager and the title bar
constexpr float PHONE_WIDTH_RESERVE = 60.0f;
constexpr float GAP = 6.0f;

}  // namespace

float qr_square_side(Layout layout, const ScreenRect& screen) {
    if (layout == Layout::Desktop) return DESKTOP_SIDE;
    return std::max(std::min(screen.height - PHONE_HEIGHT_RESERVE, screen.width - PHONE_WIDTH_RESERVE), PHONE_MIN_SIDE);
}

std::string qr_page_count_text(std::size_t pages, std::size_t page) {
    if (pages < 2) return {};
    return "地址比較多，分成 " + std::to_string(pages) + " 張；每張都要掃（第 " + std::to_string(page + 1) + " 張）";
}

namespace {

const char* const DESKTOP_INSTRUCTION = "用手機版的「📷 掃 QR 碼」掃這張，地址和備註會一起匯入。";
const char* const PHONE_INSTRUCTION = "用電腦版截下這個畫面（或另一支手機掃描）就能匯入，備註會一起帶過去。";
const char* const FOOTNOTE = "QR 碼裡只有地址與備註（公開的收款資訊），沒有任何私鑰。";
constexpr ui::TextStyle FOOTNOTE_STYLE = ui::sized(ui::size::NOTE);
constexpr float SCREEN_MARGIN = 8.0f;  // kept free above and below the window

// The window's height without its square when the texts wrap at `side`: title bar, padding,
// the texts, the gaps and the pager, each item followed by the toolkit's item spacing.
float height_beside_square(float side, std::size_t pages) {
    const ImGuiStyle& s = ImGui::GetStyle();
    const float title = ImGui::GetFontSize() + 2 * s.FramePadding.y;
    float h = title + 2 * s.WindowPadding.y;
    h += ui::wrapped_height(side, DESKTOP_INSTRUCTION) + s.ItemSpacing.y;
    if (pages >= 2) {
        h += ui::wrapped_height(side, qr_page_count_text(pages, pages - 1)) + s.ItemSpacing.y;
        h += ui::button_size("下一張 ▶").y + s.ItemSpacing.y;
    }
    h += 2 * GAP + s.ItemSpacing.y;
    h += ui::wrapped_height(side, FOOTNOTE, FOOTNOTE_STYLE);
    return h;
}

// The desktop square, smaller than 420 points when the window would not fit the screen's
// height otherwise: whole pixels, so the code's modules stay whole pixels too.
float fitted_desktop_side(float side, const ScreenRect& screen, std::size_t pages) {
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    const float room = screen.height - 2 * SCREEN_MARGIN;
    // Narrower texts wrap onto more lines: shrink until the whole window fits.
    for (int step = 0; step < 64 && side > PHONE_MIN_SIDE; ++step) {
        const float over = side + height_beside_square(side, pages) - room;
        if (over <= 0) break;
        side = std::max(std::floor((side - std::max(over, 1.0f)) * scale) / scale, PHONE_MIN_SIDE);
    }
    return side;
}

// "◀ 上一張" and "下一張 ▶"; nothing with a single page.
void qr_page_pager(const std::vector<std::string>& pages, std::size_t& page);

}  // namespace

void qr_share_window(Layout layout, const ScreenRect& screen, const std::vector<std::string>& pages,
                     std::size_t& page) {
    if (!pages.empty()) page = std::min(page, pages.size() - 1);
    const bool phone = layout == Layout::Phone;
    float side = qr_square_side(layout, screen);
    if (!phone) side = fitted_desktop_side(side, screen, pages.size());
    ui::content_width(side);
    ui::wrapped(phone ? PHONE_INSTRUCTION : DESKTOP_INSTRUCTION);
    if (pages.size() >= 2) ui::wrapped(qr_page_count_text(pages.size(), page), zq_theme::ACCENT);
    ui::space(GAP);
    // Made anew in every frame: the pages are a few hundred bytes each.
    const std::optional<qr::QrMatrix> matrix = pages.empty() ? std::nullopt : qr::qr_matrix(pages[page]);
    ui::qr_code(matrix ? &*matrix : nullptr, side, "內容太長，做不成 QR 碼");
    ui::space(GAP);
    qr_page_pager(pages, page);
    ui::wrapped(FOOTNOTE, FOOTNOTE_STYLE, zq_theme::WEAK_TEXT);
}

namespace {

void qr_page_pager(const std::vector<std::string>& pages, std::size_t& page) {
    if (pages.size() < 2) return;
    if (ui::button("◀ 上一張", {.enabled = page > 0})) --page;
    ImGui::SameLine();
    if (ui::button("下一張 ▶", {.enabled = page + 1 < pages.size()})) ++page;
}

}  // namespace

}  // namespace app
