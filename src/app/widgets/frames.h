// Frames around a block of content: the alarm cards, group headers, address cards and list
// rows. The frame takes the whole available width and its content exactly that width less the
// margins, so labels wrap and right-to-left parts end at the frame's inner edge.
#pragma once

#include <functional>
#include <string_view>

#include "app/widgets/text.h"

namespace app::ui {

struct Margin {
    float left = 0, right = 0, top = 0, bottom = 0;
};
constexpr Margin margin_all(float m) { return {m, m, m, m}; }

struct FrameLook {
    Paint fill{};  // default: no fill
    float stroke_width = 0;
    Paint stroke{};
    Margin margin{};
    float radius = 0;
};

// Draws `body` inside the frame.
void card(const FrameLook& look, const std::function<void()>& body);

// The same, with the whole frame a click target of its own identity (the pointer turns into a
// hand over it); controls inside it keep their own clicks. True when the frame was clicked.
bool clickable_card(std::string_view id, const FrameLook& look, const std::function<void()>& body);

}  // namespace app::ui
