// Sizing parts of a window the toolkit sizes only one way: the width of a window that follows
// its content, and a scroll area that is only as tall as its content up to a bound.
#pragma once

#include <functional>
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

// A key for LazyColumn made of a text (a name, an address) and a seed that tells kinds apart.
unsigned text_key(std::string_view text, unsigned seed);

// A column of rows of which only those in the visible part of the current window are built: a
// row outside it takes the height it had when it was last drawn (kept in the window's storage
// under its key), and a run of such rows is passed over as one space. A list of any length thus
// costs per frame what is on screen plus one look-up per row. Rows never measured are built a
// few dozen per frame; the others wait for later frames, passed over with the height of the
// row built last, so tens of thousands of rows added at once do not stop the window.
class LazyColumn {
public:
    LazyColumn();
    LazyColumn(const LazyColumn&) = delete;
    LazyColumn& operator=(const LazyColumn&) = delete;
    ~LazyColumn() { end(); }

    // The row under `key` (an ID in the current window): drawn by `draw` unless it lies outside
    // the view. A row never drawn is built, so that it is measured, unless rows of its `kind`
    // (an ID too; 0 for none) have been: it then takes the height the last of them had. A row
    // that must see every frame (a field being edited) is built with `always`. Returns whether
    // it was built.
    bool row(unsigned key, unsigned kind, const std::function<void()>& draw, bool always = false);
    // Room below the last row, given with the next one built.
    void space(float height) { passed_ += static_cast<double>(height); }
    // Gives the rows passed over since the last one built their room; row() does it by itself.
    void end();

private:
    double passed_ = 0;  // a double: a million rows' heights add up beyond a float's whole points
    float clip_top_ = 0, clip_bottom_ = 0;
    int unmeasured_built_ = 0;  // rows built this frame outside the view that had no height yet
    float last_height_ = 0;     // of the row built last
};

}  // namespace app::ui
