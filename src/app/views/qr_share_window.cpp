#include "app/views/qr_share_window.h"

#include <imgui.h>

#include <algorithm>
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

float qr_square_side(bool phone, const ScreenRect& screen) {
    if (!phone) return DESKTOP_SIDE;
    return std::max(std::min(screen.height - PHONE_HEIGHT_RESERVE, screen.width - PHONE_WIDTH_RESERVE), PHONE_MIN_SIDE);
}

std::string qr_page_count_text(std::size_t pages, std::size_t page) {
    if (pages < 2) return {};
    return "地址比較多，分成 " + std::to_string(pages) + " 張；每張都要掃（第 " + std::to_string(page + 1) + " 張）";
}

void qr_share_window(bool phone, const ScreenRect& screen, const std::vector<std::string>& pages, std::size_t& page) {
    if (!pages.empty()) page = std::min(page, pages.size() - 1);
    const float side = qr_square_side(phone, screen);
    ui::content_width(side);
    ui::wrapped(phone ? "用電腦版截下這個畫面（或另一支手機掃描）就能匯入，備註會一起帶過去。"
                      : "用手機版的「📷 掃 QR 碼」掃這張，地址和備註會一起匯入。");
    if (pages.size() >= 2) ui::wrapped(qr_page_count_text(pages.size(), page), zq_theme::ACCENT);
    ui::space(GAP);
    // Made anew in every frame: the pages are a few hundred bytes each.
    const std::optional<qr::QrMatrix> matrix = pages.empty() ? std::nullopt : qr::qr_matrix(pages[page]);
    ui::qr_code(matrix ? &*matrix : nullptr, side, "內容太長，做不成 QR 碼");
    ui::space(GAP);
    qr_page_pager(pages, page);
    ui::wrapped("QR 碼裡只有地址與備註（公開的收款資訊），沒有任何私鑰。", ui::sized(ui::size::NOTE),
                zq_theme::WEAK_TEXT);
}

void qr_page_pager(const std::vector<std::string>& pages, std::size_t& page) {
    if (pages.size() < 2) return;
    if (ui::button("◀ 上一張", {.enabled = page > 0})) --page;
    ImGui::SameLine();
    if (ui::button("下一張 ▶", {.enabled = page + 1 < pages.size()})) ++page;
}

}  // namespace app
