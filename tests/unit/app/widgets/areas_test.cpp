// Scroll areas sized by their content, heights shared among areas, and columns of lazily built rows.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/draw/settling.h"
#include "app/widgets/widgets.h"
#include "support/view_harness.h"

namespace ui = app::ui;
using viewtest::ViewHarness;

TEST(Areas, FittedScrollAreaIsAsTallAsItsContentUpToItsBound) {
    ViewHarness h;
    int lines = 2;
    h.frame([&] {
        ui::fitted_scroll_area("##area", 120, [&] {
            for (int i = 0; i < lines; ++i) ui::label("第 " + std::to_string(i + 1) + " 行");
        });
        ui::label("下面");
    });
    h.frame();
    const float short_gap = h.find("下面")->y0 - h.find("第 1 行")->y0;
    EXPECT_LT(short_gap, 60);
    lines = 30;
    h.frame();
    h.frame();
    const float tall_gap = h.find("下面")->y0 - h.find("第 1 行")->y0;
    EXPECT_NEAR(tall_gap, 120 + ImGui::GetStyle().ItemSpacing.y, 0.5f);
    EXPECT_FALSE(h.find("第 30 行")->visible);
}

TEST(Areas, SharedHeights) {
    struct Case {
        const char* what;
        float room;
        std::vector<float> wants, heights;
    };
    // No area gets less than 20.
    const std::vector<Case> cases = {
        {"all fit: each as tall as it wants", 300, {100, 80}, {100, 80}},
        {"the smaller want is met, the other takes the rest", 150, {40, 200}, {40, 110}},
        {"both larger than half: equal shares", 100, {200, 300}, {50, 50}},
        {"a room too small still leaves the least", 10, {200, 300}, {20, 20}},
        {"a room below nothing", -50, {200}, {20}},
        {"a want below the least", 300, {5, 80}, {20, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::shared_heights(c.room, c.wants, 20), c.heights);
    }
}

// A column of `lines.size()` lazily built rows, each a kind of its own (every row is measured
// once, none takes another's height) unless `kinds` names a kind per row, row i showing lines[i]
// lines.
struct LazyRows {
    std::vector<int> lines;
    std::vector<unsigned> kinds = {};
    std::uint64_t stamp = 1;
    float width = 600;
    std::vector<unsigned> outdate;  // keys to outdate in the next frame
    bool outdate_all = false;       // every row, in the next frame
    std::vector<int> built;         // the rows built in the last frame
    float content = 0;              // the column's height

    static unsigned key(int i) { return ui::text_key("row " + std::to_string(i), 0); }
    // Draws the column in `h` until it settles; returns the number of rows in view.
    std::size_t settle_in(ViewHarness& h) {
        h.frame([this] { draw(); });
        h.settle();
        return built.size();
    }
    void draw() {
        built.clear();
        ImGui::BeginChild("##list", ImVec2(width, 300));
        {
            ui::LazyList list("##rows", 1, stamp);
            if (list.describing())
                for (int i = 0; i < static_cast<int>(lines.size()); ++i)
                    list.row(key(i), kinds.empty() ? key(i) : kinds[i], static_cast<std::uint64_t>(i));
            for (unsigned k : outdate) list.outdate(k);
            outdate.clear();
            if (outdate_all) list.outdate_all();
            outdate_all = false;
            list.draw([&](std::uint64_t payload) {
                const int i = static_cast<int>(payload);
                built.push_back(i);
                for (int l = 0; l < lines[i]; ++l) ui::label("第 " + std::to_string(i) + " 列");
            });
        }
        const ImGuiWindow* list = ImGui::GetCurrentWindow();
        content = list->DC.CursorMaxPos.y - list->DC.CursorStartPos.y;
        ImGui::EndChild();
    }
};

// A row out of view keeps the height it was measured with until what the rows show changes (the
// list's content stamp) or the list's width does: then it is measured again wherever it lies, a
// bounded number of rows per frame, and the frames that follow measure the rest.
TEST(Areas, LazyRowsAreMeasuredAgainWhenTheirContentChanges) {
    ViewHarness h;
    constexpr int ROWS = 3 * static_cast<int>(ui::LazyList::REMEASURED_PER_FRAME);
    LazyRows rows{std::vector<int>(ROWS, 1)};
    std::vector<int>& lines = rows.lines;
    std::uint64_t& stamp = rows.stamp;
    float& width = rows.width;
    const std::vector<int>& built = rows.built;
    const float& content = rows.content;
    h.frame([&] { rows.draw(); });
    h.settle();
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float settled = content;
    ASSERT_LT(built.size(), 40u) << "only the rows in view are built";

    lines[ROWS - 1] = 3;  // the last row, far out of view, shows more: unknown until the stamp says so
    h.settle();
    EXPECT_FLOAT_EQ(content, settled);

    ++stamp;
    app::settling::take_another_frame_request();
    h.frame();
    EXPECT_GT(built.size(), ui::LazyList::REMEASURED_PER_FRAME);
    EXPECT_LT(built.size(), ui::LazyList::REMEASURED_PER_FRAME + 40);
    EXPECT_TRUE(app::settling::take_another_frame_request()) << "rows are left to measure";
    h.settle();
    EXPECT_NEAR(content - settled, 2 * line, 1.5f);
    EXPECT_LT(built.size(), 40u);

    // A narrower column measures its rows again too.
    lines[ROWS - 1] = 1;
    width = 500;
    h.settle();
    EXPECT_NEAR(content, settled, 0.5f);
}

// A long list of few kinds builds in its first frame the rows in view and no others: a row of
// each kind is measured where it stands, and the rows after it take that height at once.
TEST(Areas, AFirstFrameBuildsOnlyTheRowsInView) {
    ViewHarness h;
    constexpr int ROWS = 5000;
    LazyRows rows;
    for (int i = 0; i < ROWS; ++i) {
        rows.lines.push_back(i % 2 + 1);
        rows.kinds.push_back(static_cast<unsigned>(i % 2 + 1));
    }
    h.frame([&] { rows.draw(); });
    EXPECT_LT(rows.built.size(), 40u);
    EXPECT_EQ(rows.built.at(0), 0);
    EXPECT_EQ(rows.built.at(1), 1);
    const float first = rows.content;
    h.settle();
    EXPECT_NEAR(rows.content, first, 0.5f) << "every row stood at its true place from the start";
}

// A row outdated by its key is measured again out of view, alone: the others keep their heights
// without being built, and a key the list does not hold is no harm. Many outdated at once (the
// end of a run) are measured a few a frame, the frames that follow measuring the rest.
TEST(Areas, AnOutdatedRowAloneIsMeasuredAgain) {
    ViewHarness h;
    constexpr int ROWS = 500;
    LazyRows rows{std::vector<int>(ROWS, 1)};
    std::vector<int>& lines = rows.lines;
    const std::vector<int>& built = rows.built;
    const float& content = rows.content;
    const std::size_t in_view = rows.settle_in(h);
    const float settled = content;
    ASSERT_LT(in_view, 40u);

    lines[ROWS - 1] = 3;
    rows.outdate = {LazyRows::key(ROWS - 1), ui::text_key("no such row", 0)};
    h.frame();
    EXPECT_EQ(built.size(), in_view + 1) << "the rows in view and the outdated one";
    EXPECT_EQ(built.back(), ROWS - 1);
    h.settle();
    const float line = ImGui::GetTextLineHeightWithSpacing();
    EXPECT_NEAR(content - settled, 2 * line, 1.5f);
    EXPECT_EQ(built.size(), in_view);

    constexpr int MANY = 3 * static_cast<int>(ui::LazyList::OUTDATED_PER_FRAME) + 1;
    for (int i = 0; i < MANY; ++i) {
        lines[ROWS - 2 - i] = 2;
        rows.outdate.push_back(LazyRows::key(ROWS - 2 - i));
    }
    const float before = content;
    app::settling::take_another_frame_request();
    h.frame();
    EXPECT_EQ(built.size(), in_view + ui::LazyList::OUTDATED_PER_FRAME);
    std::set<int> measured(built.begin(), built.end());
    for (int frame = 0; frame < 24 && app::settling::take_another_frame_request(); ++frame) {
        h.frame();
        measured.insert(built.begin(), built.end());
    }
    for (int i = 0; i < MANY; ++i) EXPECT_TRUE(measured.contains(ROWS - 2 - i)) << "row " << ROWS - 2 - i;
    EXPECT_GT(content - before, (MANY - 1) * line) << "each grew by a line";
}

// A log of numbered rows drawn newest on top, row n being n % 3 + 1 blocks tall (a kind per
// height, so that a row never drawn takes its true height): once kept from frame to frame and
// told only of the rows added and trimmed, once described afresh every frame. Each records where
// it drew every row it built, below the list's top.
struct LogRows {
    std::uint64_t first = 0, end = 0;
    float scroll = 0;
    std::uint64_t fresh_layout = 0;
    std::optional<std::uint64_t> always;  // a row built wherever it stands
    std::size_t described = 0;  // rows the kept list described in the last frame
    std::map<std::uint64_t, float> kept_places, fresh_places;
    float kept_height = 0, fresh_height = 0;

    static int lines(std::uint64_t n) { return static_cast<int>(n % 3) + 1; }
    void list(const char* id, bool kept, std::map<std::uint64_t, float>& places, float& height) {
        places.clear();
        ImGui::SetNextWindowScroll(ImVec2(0, scroll));
        ImGui::BeginChild(id, ImVec2(400, 300));
        ui::LazyList list("##log", kept ? 1 : ++fresh_layout, 0, ui::LazyList::Order::LastFirst);
        const std::uint64_t from = list.window(first, end);
        if (kept) described = static_cast<std::size_t>(end - from);
        for (std::uint64_t n = from; n < end; ++n)
            list.row(ui::number_key(n, 7), static_cast<unsigned>(lines(n)), n);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        list.draw(
            [&](std::uint64_t n) {
                places[n] = ImGui::GetCursorScreenPos().y - window->DC.CursorStartPos.y;
                // Whole points: a text's height would leave each place to the toolkit's rounding.
                ImGui::Dummy(ImVec2(100, 20.0f * static_cast<float>(lines(n))));
            },
            always ? std::span<const std::uint64_t>(&*always, 1) : std::span<const std::uint64_t>());
        height = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
        ImGui::EndChild();
    }
    void draw() {
        list("##kept", true, kept_places, kept_height);
        list("##fresh", false, fresh_places, fresh_height);
    }
};

// A log that grows at its end and loses rows at its start describes only its new rows, and
// places every row where a log described afresh does: at the top, scrolled into the middle and
// to the bottom, after rows were added, trimmed, or both at once, and after a trim past every
// row it held.
TEST(Areas, ALogKeepsItsRowsAndDescribesOnlyTheNewOnes) {
    ViewHarness h;
    LogRows log;
    log.end = 40;
    h.frame([&] { log.draw(); });
    h.settle();
    auto same_places = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FLOAT_EQ(log.kept_height, log.fresh_height);
        ASSERT_FALSE(log.kept_places.empty());
        for (const auto& [n, y] : log.fresh_places) {
            auto it = log.kept_places.find(n);
            if (it == log.kept_places.end()) ADD_FAILURE() << "row " << n << " not drawn";
            else EXPECT_FLOAT_EQ(it->second, y) << "row " << n;
        }
        // Newest on top: a higher number stands higher.
        for (auto it = log.kept_places.begin(); std::next(it) != log.kept_places.end(); ++it)
            EXPECT_GT(it->second, std::next(it)->second) << "row " << it->first;
    };
    same_places("described once");
    for (float scroll : {0.0f, 400.0f, 1e6f}) {
        log.scroll = scroll;
        h.settle();
        for (int frame = 0; frame < 6; ++frame) {
            log.end += 5;
            h.frame();
            EXPECT_EQ(log.described, 5u) << "only the new rows";
            h.settle();
            same_places("rows added");
        }
        log.first += 12;
        h.frame();
        EXPECT_EQ(log.described, 0u);
        h.settle();
        same_places("rows trimmed");
        // Rows found by their number after a trim: the oldest row kept and the newest, built
        // wherever they stand, at their own places.
        for (std::uint64_t wanted : {log.first, log.end - 1}) {
            log.always = wanted;
            h.frame();
            EXPECT_TRUE(log.kept_places.contains(wanted)) << "row " << wanted;
            same_places("a row wanted after a trim");
        }
        log.always.reset();
        log.first += 7;
        log.end += 3;
        h.frame();
        EXPECT_EQ(log.described, 3u);
        h.settle();
        same_places("rows trimmed and added");
    }
    log.first = log.end + 10;
    log.end = log.first + 30;
    h.frame();
    EXPECT_EQ(log.described, 30u) << "none of the rows held are kept";
    h.settle();
    same_places("a trim past every row held");
}

// Rows numbered by their place, each showing an item 1 to 3 blocks tall (a kind per height, so
// that a row never drawn takes its true height), the items in groups of ten with room below the
// last row of each group: once kept across removals (told only what went), once described afresh
// every frame. Each records where it drew every item it built, below the list's top.
struct RemovedRows {
    std::vector<int> items;
    std::uint64_t layout = 1, fresh_layout = 0;
    std::optional<std::vector<int>> before;  // the items of the last frame, when some went since
    float scroll = 0;
    std::optional<int> always;  // an item built wherever it stands
    std::size_t described = 0;  // rows the kept list described in the last frame
    std::map<int, float> kept_places, fresh_places;
    float kept_height = 0, fresh_height = 0;

    static int lines(int item) { return item % 3 + 1; }
    float gap(std::size_t place) const {
        return place + 1 == items.size() || items[place + 1] / 10 != items[place] / 10 ? 6.0f : 0.0f;
    }
    void remove(const std::set<int>& gone) {
        before = items;
        std::erase_if(items, [&](int item) { return gone.contains(item); });
        ++layout;
    }
    void list(const char* id, bool kept, std::map<int, float>& places, float& height) {
        places.clear();
        ImGui::SetNextWindowScroll(ImVec2(0, scroll));
        ImGui::BeginChild(id, ImVec2(400, 300));
        ui::LazyList::Removal removal;
        removal.from = {layout - 1};
        removal.kept = [this](std::uint64_t payload) -> std::optional<ui::LazyList::KeptRow> {
            const int item = (*before)[payload];
            const auto now = std::find(items.begin(), items.end(), item);
            if (now == items.end()) return std::nullopt;
            const auto place = static_cast<std::size_t>(now - items.begin());
            return ui::LazyList::KeptRow{place, gap(place)};
        };
        ui::LazyList list("##rows", kept ? layout : ++fresh_layout, 0, ui::LazyList::Order::AsDescribed,
                          kept && before ? &removal : nullptr);
        if (kept) described = 0;
        if (list.describing()) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                list.row(ui::number_key(static_cast<std::uint64_t>(items[i]), 3), static_cast<unsigned>(lines(items[i])), i);
                list.space(gap(i));
            }
            if (kept) described = items.size();
        }
        std::vector<std::uint64_t> wanted;
        if (always) wanted.push_back(static_cast<std::uint64_t>(std::find(items.begin(), items.end(), *always) - items.begin()));
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        list.draw(
            [&](std::uint64_t place) {
                places[items[place]] = ImGui::GetCursorScreenPos().y - window->DC.CursorStartPos.y;
                ImGui::Dummy(ImVec2(100, 20.0f * static_cast<float>(lines(items[place]))));
            },
            wanted);
        height = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
        ImGui::EndChild();
    }
    void draw() {
        list("##kept", true, kept_places, kept_height);
        list("##fresh", false, fresh_places, fresh_height);
        before.reset();
    }
};

// A list told which rows went keeps the others with their places and measures, describing none,
// and places every row where a list described afresh does: a row, the last of a group (its room
// below goes to the row before it), a whole group, rows in view and out of it, the list at its
// top, scrolled into the middle and to its end; and finds a row by its new number afterwards.
TEST(Areas, ARemovalKeepsTheOtherRowsPlaces) {
    ViewHarness h;
    RemovedRows rows;
    for (int i = 0; i < 400; ++i) rows.items.push_back(i);
    h.frame([&] { rows.draw(); });
    h.settle();
    auto same_places = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FLOAT_EQ(rows.kept_height, rows.fresh_height);
        // Scrolled to its end, a list that got shorter shows nothing until the scroll follows.
        ASSERT_EQ(rows.kept_places.empty(), rows.fresh_places.empty());
        for (const auto& [item, y] : rows.fresh_places) {
            auto it = rows.kept_places.find(item);
            if (it == rows.kept_places.end()) ADD_FAILURE() << "item " << item << " not drawn";
            else EXPECT_FLOAT_EQ(it->second, y) << "item " << item;
        }
    };
    struct Case {
        const char* what;
        std::set<int> gone;
    };
    const std::vector<Case> cases = {
        {"a row in view", {2}},
        {"the last row of a group", {9}},
        {"a whole group", {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {"rows far out of view, one the list's last", {250, 251, 333, 399}},
        {"rows of several groups", {0, 1, 50, 59, 61, 100}},
    };
    for (float scroll : {0.0f, 1500.0f, 1e6f}) {
        rows.scroll = scroll;
        h.settle();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            rows.remove(c.gone);
            h.frame();
            EXPECT_EQ(rows.described, 0u);
            same_places("removed");
            h.settle();
            same_places("settled");
            rows.always = rows.items[rows.items.size() / 2];
            h.frame();
            EXPECT_TRUE(rows.kept_places.contains(*rows.always)) << "found by its number";
            rows.always.reset();
        }
        // The whole list again (described anew) for the next scroll.
        rows.items.clear();
        for (int i = 0; i < 400; ++i) rows.items.push_back(i);
        ++rows.layout;
        h.settle();
    }
}

// A log that keeps its newest rows while a hundred thousand come and go keeps the measures of
// about as many rows as it holds, not of every row it ever drew.
TEST(Areas, ALogKeepsMeasuresOnlyForAboutTheRowsItHolds) {
    constexpr std::uint64_t HELD = 500, ADDED = 100, EVENTS = 100000;
    ViewHarness h;
    std::uint64_t first = 0, end = 0;
    std::size_t measures = 0, most = 0, drawn = 0;
    h.frame([&] {
        ui::LazyList list("##log", 1, 0, ui::LazyList::Order::LastFirst);
        for (std::uint64_t n = list.window(first, end); n < end; ++n) list.row(ui::number_key(n, 7), 1, n);
        list.draw([&](std::uint64_t) {
            ++drawn;
            ImGui::Dummy(ImVec2(100, 20));
        });
        measures = list.kept_measures();
    });
    while (end < EVENTS) {
        end += ADDED;
        first = end > HELD ? end - HELD : 0;
        h.frame();
        most = std::max(most, measures);
    }
    EXPECT_GT(drawn, EVENTS / 10) << "the newest rows are drawn, and measured, as they come";
    EXPECT_LE(most, 3 * HELD);
}

// Every row outdated at once (a run's end that changed nearly every card) costs a frame no more
// than a few outdated by key: the rows in view show what they now hold at once, those out of
// view are measured again a few a frame until each has its true height, and then no more.
TEST(Areas, RowsOutdatedAllAtOnceAreMeasuredAgainAFewAFrame) {
    ViewHarness h;
    constexpr int ROWS = 600;
    LazyRows rows{std::vector<int>(ROWS, 1)};
    const std::size_t in_view = rows.settle_in(h);
    const float settled = rows.content;
    const std::vector<int>& built = rows.built;
    ASSERT_LT(in_view, 40u);
    ASSERT_EQ(built.front(), 0);

    const std::vector<int> grown = {0, 150, 299, 451, ROWS - 1};  // one in view, the others far below
    for (int i : grown) rows.lines[i] = 2;
    rows.outdate_all = true;
    app::settling::take_another_frame_request();
    h.frame();
    EXPECT_LE(built.size(), in_view + ui::LazyList::OUTDATED_PER_FRAME);
    EXPECT_EQ(std::count(built.begin(), built.end(), 0), 1) << "the row in view is drawn as it now is";

    std::set<int> measured(built.begin(), built.end());
    int frames = 1;
    for (; frames < 2 * ROWS && app::settling::take_another_frame_request(); ++frames) {
        h.frame();
        EXPECT_LE(built.size(), in_view + ui::LazyList::OUTDATED_PER_FRAME);
        measured.insert(built.begin(), built.end());
    }
    EXPECT_LT(frames, 2 * ROWS) << "the frames end";
    for (int i : grown) EXPECT_TRUE(measured.contains(i)) << "row " << i;
    h.frame();
    EXPECT_LE(built.size(), in_view) << "once all are measured, only the rows in view are built";
    const float line = ImGui::GetTextLineHeightWithSpacing(), rows_grown = static_cast<float>(grown.size());
    EXPECT_NEAR(rows.content - settled, rows_grown * line, rows_grown) << "each grew by a line";
}
