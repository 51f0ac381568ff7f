// Sizing parts of a window the toolkit sizes only one way: the width of a window that follows
// its content, and a scroll area that is only as tall as its content up to a bound.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace app::ui {

// Makes the content of the current window at least `width` points wide from the cursor, so a
// window that follows its content has that width for wrapping texts and full-width frames.
// Takes no height.
void content_width(float width);

// A vertical scroll area as wide as the available width and as tall as what `body` drew the
// frame before, but at most `max_height` (and at least one point, so an empty one stays an
// area). `id` is its identity.
void fitted_scroll_area(std::string_view id, float max_height, const std::function<void()>& body);

// A key for LazyList made of a text (a name, an address) and a seed that tells kinds apart.
unsigned text_key(std::string_view text, unsigned seed);

// A column of rows of which only those in the visible part of the current window are built, at
// a cost per frame that does not grow with the number of rows: each row's height (as last
// measured, or for a row never drawn the first height measured of its kind) and its place are
// kept from frame to frame. The caller describes the rows only when describing() asks, which it
// does when `layout` differs from last frame's: a number that changes whenever rows are added,
// removed, moved, shown or hidden.
class LazyList {
public:
    // `id` names the list within the current window.
    LazyList(std::string_view id, std::uint64_t layout);
    LazyList(const LazyList&) = delete;
    LazyList& operator=(const LazyList&) = delete;

    // Whether the rows must be described, in order, before draw().
    bool describing() const { return describing_; }
    // The next row: its `key` (its measured height is kept by it, also across layouts), its
    // `kind` (whose first measured height a row never drawn takes), and what draw() hands back
    // for it.
    void row(unsigned key, unsigned kind, std::uint64_t payload);
    // Room below the last row described.
    void space(float height);
    // Draws the rows in view and those whose payload is in `always` (a field being edited must
    // see every frame, also out of view), each by `draw` with its payload, and leaves the room of
    // the others.
    void draw(const std::function<void(std::uint64_t payload)>& draw_row, std::span<const std::uint64_t> always = {});

    struct Memory;

private:
    Memory* memory_ = nullptr;
    bool describing_ = false;
};

}  // namespace app::ui
