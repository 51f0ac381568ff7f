// Panels and the shared window form on the toolkit, which has neither: a panel is a fixed,
// undecorated window that takes one edge of the free area (or all that is left of it), with its
// own fill, inner margins and a separator line on its inner edge.
#pragma once

#include <functional>

#include "app/draw/screen_rect.h"

namespace app::panel {

// What the panels drawn so far have left of the window.
struct Area {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Area window_area();

struct Look {
    int fill = 0;            // palette slot
    float margin_x = 0;      // inner margin left and right
    float margin_y = 0;      // inner margin top and bottom
    bool separator = true;   // line on the inner edge
};

using Body = std::function<void()>;

// The full width of the area, as tall as the content (at least 20 points).
void top(const char* id, Area& area, const Look& look, const Body& body);
void bottom(const char* id, Area& area, const Look& look, const Body& body);

enum class Edge { Top, Bottom, Left, Right };
// Exactly `size` points along one edge.
void fixed(const char* id, Area& area, Edge edge, float size, const Look& look, const Body& body);

// The right edge, `width` points wide; the user drags its inner edge, within [min, max]. A width
// outside them is drawn at the nearer bound and kept until the user drags.
void right(const char* id, Area& area, float& width, float min, float max, const Look& look, const Body& body);

// All that is left.
void central(const char* id, const Area& area, const Look& look, const Body& body);

// The floating windows' shared form: anchored at the centre of the screen, not movable, neither
// resizable nor collapsible, sized by the body but never beyond the screen (the body scrolls),
// and a close button that clears `open`.
void shared_window(const char* title, bool& open, const Body& body);

// The window's drawing area in points, each coordinate on a multiple of 1/32 point.
ScreenRect screen_rect();

}  // namespace app::panel
