// Sizing parts of a window the toolkit sizes only one way: the width of a window that follows
// its content, a scroll area that is only as tall as its content up to a bound (several of them
// sharing a height), and a column whose rows are built only while in view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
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

// A key for LazyList made of a text (a name, an address) and a seed that tells kinds apart.
unsigned text_key(std::string_view text, unsigned seed);
// A key for LazyList made of a number that stands for a row's content, and a seed that tells
// kinds apart.
unsigned number_key(std::uint64_t number, unsigned seed);
// A key for LazyList made of a row's number: the ID the number has in the current window, which
// does not keep a widget of that ID alive.
unsigned index_key(int index);

// A column of rows of which only those in the visible part of the current window are built, at
// a cost per frame that does not grow with the number of rows: each row's height (as last
// measured, or for a row never drawn the first height measured of its kind) and its place are
// kept from frame to frame. The caller describes the rows only when describing() asks, which it
// does when `layout` differs from last frame's: a number that changes whenever rows are added,
// removed, moved, shown or hidden. A list of numbered rows that only grows at its end and loses
// rows at its start (a log) names them by window() instead, and describes only the new ones.
//
// A height holds for the content and the width it was measured with: `content` names the content
// (it changes whenever what the rows show may have), and a row measured with another content or
// at another width is measured again wherever it lies, at most REMEASURED_PER_FRAME a frame (the
// frames that follow measure the rest), so that rows out of view keep their true place. A row
// outdated on its own (outdate), or with every row at once (outdate_all), is measured again the
// same way, at most OUTDATED_PER_FRAME a frame: a run's end outdates dozens, or thousands, at
// once, each costing as much as a row drawn.
class LazyList {
public:
    // The order the rows are drawn in: as described, or the last described on top (a log whose
    // newest entries come last).
    enum class Order { AsDescribed, LastFirst };

    // A row that a removal kept: its payload now, and the room below it.
    struct KeptRow {
        std::uint64_t payload = 0;
        float gap = 0;
    };
    // Rows described under one of the layouts `from` of which some went, the others kept in their
    // order: `kept` gives each row's payload now and the room below it, or none for a row gone.
    struct Removal {
        std::vector<std::uint64_t> from;
        std::function<std::optional<KeptRow>(std::uint64_t payload)> kept;
    };

    // `id` names the list within the current window. With `removal`, a list whose rows were
    // described under one of its layouts keeps the rows it keeps, their places and measures,
    // without asking for rows to be described (at a cost of a few steps a row).
    LazyList(std::string_view id, std::uint64_t layout, std::uint64_t content = 0, Order order = Order::AsDescribed,
             const Removal* removal = nullptr);
    LazyList(const LazyList&) = delete;
    LazyList& operator=(const LazyList&) = delete;

    // Whether the rows must be described, in order, before draw().
    bool describing() const { return describing_; }
    // For a list whose rows are numbered, each row's payload its number, in ascending order: the
    // rows are now those numbered from `first` up to `end`. Rows kept from the last frame keep
    // their place and measure, rows numbered below `first` leave; returns the number from which
    // rows must be described (up to `end`, in order). A layout changed since the rows were
    // described, or rows that cannot have been kept (a number missing in between), describe them
    // all.
    std::uint64_t window(std::uint64_t first, std::uint64_t end);
    // The next row: its `key` (its measured height is kept by it, also across layouts), its
    // `kind` (whose first measured height a row never drawn takes), and what draw() hands back
    // for it.
    void row(unsigned key, unsigned kind, std::uint64_t payload);
    // Room below the last row described.
    void space(float height);
    // The row of `key` (described now or later) shows something else: it is measured again,
    // wherever it lies, without the rows whose content stayed as it was.
    void outdate(unsigned key);
    // Every row measured so far may show something else: as outdate for each, at a cost that
    // does not grow with the list (a run's end that changes nearly every row).
    void outdate_all();
    // Draws the rows in view and those whose payload is in `always` (a field being edited must
    // see every frame, also out of view), each by `draw` with its payload inside an ID scope of
    // its own (app::RowIds: its place, told apart from another row's by its key), and leaves the
    // room of the others.
    void draw(const std::function<void(std::uint64_t payload)>& draw_row, std::span<const std::uint64_t> always = {});
    // Before draw(): scrolls the window so that the rows from the one of payload `first` to the
    // one of `last` are in view (their top, when they are taller than the view), asking for the
    // frame that shows it. After draw(): whether they are (or are as near as the scroll goes, or
    // are not in the list).
    void reveal(std::uint64_t first, std::uint64_t last) { reveal_ = {first, last}; }
    bool revealed() const { return revealed_; }

    // The rows whose measures the list keeps: its own, and some it held before (bounded by how
    // many it holds).
    std::size_t kept_measures() const;

    struct Memory;

    // Rows out of view measured again in one frame, at most.
    static constexpr std::size_t REMEASURED_PER_FRAME = 200;
    // Rows out of view that were outdated one by one measured again in one frame, at most.
    static constexpr std::size_t OUTDATED_PER_FRAME = 2;
    // Rows looked at in one frame for those outdated all at once, at most.
    static constexpr std::size_t LOOKED_AT_PER_FRAME = 256;

private:
    Memory* memory_ = nullptr;
    bool describing_ = false;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> reveal_;
    bool revealed_ = false;
};

}  // namespace app::ui
