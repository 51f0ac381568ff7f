// Sizing parts of a window the toolkit sizes only one way: the width of a window that follows
// its content, a scroll area that is only as tall as its content up to a bound (several of them
// sharing a height), and a column whose rows are built only while in view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app::ui {

// Makes the content of the current window at least `width` points wide from the cursor, so a
// window that follows its content has that width for wrapping texts and full-width frames.
// Takes no height.
void content_width(float width);

// A vertical scroll area as wide as the available width and as tall as what `body` drew the
// frame before, but at most `max_height` (and at least one point, so an empty one stays an
// area). `id` is its identity. Returns the height it took.
float fitted_scroll_area(std::string_view id, float max_height, const std::function<void()>& body);
// The height of what the body of the fitted scroll area `id` drew when it was last drawn (in the
// same ID scope); none before it was first drawn.
std::optional<float> fitted_content_height(std::string_view id);

// Heights for areas that share `room`, one per wanted height: each gets what it wants when all
// fit; otherwise the smaller wants are met first while they are below an equal share of what is
// left, and the others share the rest equally. None is given less than `least`, even when the
// room is smaller than that.
std::vector<float> shared_heights(float room, std::span<const float> wants, float least);

// A key for LazyColumn made of a text (a name, an address) and a seed that tells kinds apart.
unsigned text_key(std::string_view text, unsigned seed);

// A column of rows of which only those in the visible part of the current window are built: a
// row outside it takes the height it had when it was last drawn (kept in the window's storage
// under its key), and a run of such rows is passed over as one space. A list of any length thus
// costs per frame what is on screen plus one look-up per row.
//
// A height holds for the content and the width it was measured with: `content_stamp` names the
// content (it changes whenever what the rows show may have), and a row measured with another
// stamp or at another width is measured again wherever it lies, a bounded number per frame (the
// frames that follow measure the rest), so that rows out of view keep their true place.
class LazyColumn {
public:
    explicit LazyColumn(std::uint64_t content_stamp = 0);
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

    // Rows out of view measured again in one frame, at most.
    static constexpr int REMEASURED_PER_FRAME = 200;

private:
    double passed_ = 0;  // a double: a million rows' heights add up beyond a float's whole points
    float clip_top_ = 0, clip_bottom_ = 0;
    int stamp_ = 0;  // the content stamp and the width, as stored beside each height
    int remeasure_left_ = REMEASURED_PER_FRAME;
};

}  // namespace app::ui
