// The phone bottom panel's body: the three page tabs, which set `phone_tab`.
#pragma once

#include "app/state/app_state.h"

namespace mobile {

// The tab labels, in tab order.
inline constexpr const char* TAB_LABELS[3] = {"💰 地址", "📜 紀錄", "⚙ 設定"};

// Width of each of the three tab buttons in a row `width` wide, 4 points between them.
float tab_width(float width);

void bottom_bar(app::App& app);

}  // namespace mobile
