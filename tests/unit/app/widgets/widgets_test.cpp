// The widget helpers driven through the view harness: clicks, typed values and the record of
// what was drawn.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/state/ui_action.h"
#include "app/widgets/widgets.h"
#include "support/view_harness.h"

namespace ui = app::ui;
using viewtest::ViewHarness;
using viewtest::is;

// The button is enabled only while no query is running and the fixture app has at least one
// address, and a click pushes QueryNow into the local action list.
TEST(Widgets, ButtonClickQueuesItsAction) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    bool running = false;
    h.frame([&] {
        if (ui::button("🔄 立即查詢", {.enabled = !running && !app->records.addresses.empty()}))
            actions.push_back(app::act::QueryNow{});
    });
    const ui::DrawnItem* b = h.find("🔄 立即查詢");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, ui::ItemKind::Button);
    EXPECT_TRUE(b->enabled);
    // click returns true when the harness finds the button and clicks it, and this test then
    // counts the queued actions itself.
    ASSERT_TRUE(h.click("🔄 立即查詢"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(is<app::act::QueryNow>(actions[0]));

    // Disabled: drawn, recorded as such, and a click does nothing.
    running = true;
    // With no new body this frame redraws the one given before, so the changed running flag is
    // what the button now records.
    h.frame();
    ASSERT_NE(h.find("🔄 立即查詢"), nullptr);
    EXPECT_FALSE(h.find("🔄 立即查詢")->enabled);
    // The click still reports success because the disabled button is drawn and found, but the
    // action count stays at 1.
    ASSERT_TRUE(h.click("🔄 立即查詢"));
    EXPECT_EQ(actions.size(), 1u);
}

TEST(Widgets, SmallButtonShowsItsHoverText) {
    ViewHarness h;
    h.frame([&] { ui::small_button("🗑", "從清單移除（不影響鏈上的錢）"); });
    // The hover text is drawn only while the pointer is over the button, so before the hover it
    // does not appear.
    EXPECT_FALSE(h.shows("從清單移除（不影響鏈上的錢）"));
    ASSERT_TRUE(h.hover("🗑"));
    EXPECT_TRUE(h.shows("從清單移除（不影響鏈上的錢）"));
}

// Each row shows a delete button that, when clicked, stores that row's index in
// pending_address_delete. While a row is armed it shows a confirm and cancel pair instead, and
// confirming pushes DeleteAddress for that row.
TEST(Widgets, TwoStepDelete) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] {
        for (std::size_t i = 0; i < app->records.addresses.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            ui::label(app->records.addresses[i].label);
            ImGui::SameLine();
            // Exactly one row is armed at a time, because the pending index is a single value and
            // arm_button overwrites it.
            if (app->view.pending_address_delete == i) {
                if (ui::confirm_pair(app->view.pending_address_delete, "確定移除"))
                    actions.push_back(app::act::DeleteAddress{i});
            } else {
                ui::arm_button("🗑", "從清單移除", app->view.pending_address_delete, i);
            }
            ImGui::PopID();
        }
    });
    // The fixture app has three addresses, so each row starts with its own delete button.
    EXPECT_EQ(h.labels(ui::ItemKind::Button), (std::vector<std::string>{"🗑", "🗑", "🗑"}));

    // The second delete button belongs to row 1. Once it is armed, that row's confirm and cancel
    // pair takes the button's place in the drawn order.
    ASSERT_TRUE(h.click("🗑", 1));
    EXPECT_EQ(app->view.pending_address_delete, 1u);
    EXPECT_EQ(h.labels(ui::ItemKind::Button), (std::vector<std::string>{"🗑", "確定移除", "取消", "🗑"}));
    EXPECT_TRUE(actions.empty());

    // Cancel clears the pending index, so every row goes back to its delete button.
    ASSERT_TRUE(h.click("取消"));
    EXPECT_FALSE(app->view.pending_address_delete);
    EXPECT_FALSE(h.shows("確定移除"));

    // Arming another row moves the confirmation there; confirming pushes the delete of that row.
    ASSERT_TRUE(h.click("🗑", 0));
    // After row 0 is armed, the drawn buttons are its confirm and cancel pair followed by two
    // delete buttons. The delete button at index 1 therefore belongs to row 2, and clicking it
    // moves the pending index from 0 to 2.
    ASSERT_TRUE(h.click("🗑", 1));
    EXPECT_EQ(app->view.pending_address_delete, 2u);
    ASSERT_TRUE(h.click("確定移除"));
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_TRUE(is<app::act::DeleteAddress>(actions[0]));
    EXPECT_EQ(std::get<app::act::DeleteAddress>(actions[0]).index, 2u);
}

// A whole-number drag field takes a typed whole number in its range, full-width digits too, and
// refuses anything else with its reason, the value kept: never rounded or moved into range.
TEST(Widgets, TypedDragValuesAreTakenOrRefused) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    std::string refusal;
    // A true result means the value was taken and the field's save action is queued, and a
    // non-empty refusal is kept as the last reason seen.
    auto note = [&](const ui::DragResult& r, app::UiAction action) {
        if (r) actions.push_back(action);
        if (!r.refusal.empty()) refusal = r.refusal;
    };
    h.frame([&] {
        note(ui::drag_number("##minutes", app->records.settings.minutes, 5, 1440, 1), app::act::SaveSettings{});
        note(ui::drag_number("##dust", app->records.settings.dust_twd, 0, 100000, 1), app::act::SaveSettings{});
        note(ui::drag_number("##big", app->records.groups[1].big, 0, 1e13, 10000, {.prefix = "NT$ "}), app::act::SaveGroups{});
    });
    struct Case {
        const char* field;
        const char* typed;
        double expected;
        const char* refusal;  // empty: taken
    };
    // For a refused case the expected value is the one the field held before typing: 30 for the
    // first two fields and 500000 for the group's big value. A value taken by an earlier case
    // stays in the field and becomes the next case's starting point.
    const Case cases[] = {
        {"##minutes", "5000", 30, "超出範圍，可填 5～1440"}, {"##minutes", "-5", 30, "超出範圍，可填 5～1440"},
        {"##minutes", "12abc.5", 30, "只能填整數，可填 5～1440"}, {"##minutes", " 45 ", 45, ""},
        {"##dust", "12.6", 30, "只能填整數，可填 0～100000"}, {"##dust", "1,000", 30, "只能填整數，可填 0～100000"},
        {"##dust", "１２０", 120, ""},
        {"##big", "1e20", 500000, "只能填整數，可填 0～10000000000000"}, {"##big", "2500000", 2500000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        actions.clear();
        refusal.clear();
        ASSERT_TRUE(h.type_into(c.field, c.typed));
        // The value is read back through a lambda so that it is always read from the fixture app
        // as it stands after typing.
        const auto value = [&] {
            return std::string(c.field) == "##minutes" ? app->records.settings.minutes
                   : std::string(c.field) == "##dust"  ? app->records.settings.dust_twd
                                                        : app->records.groups[1].big;
        };
        EXPECT_EQ(value(), c.expected);
        EXPECT_EQ(refusal, c.refusal);
        // A C string whose first character is zero is empty, so a taken value must queue exactly
        // one action and a refused value must queue none.
        EXPECT_EQ(actions.empty(), *c.refusal != 0);
        if (*c.refusal) {
            // A refused value keeps its field open, with the keyboard from the frame after;
            // Escape closes it for the next case, the value kept.
            h.frame();
            // Escape is pressed only after that next frame, once the field holds the keyboard, so
            // the key reaches it and closes it.
            h.press(ImGuiKey_Escape);
            EXPECT_EQ(value(), c.expected);
        }
    }
}

TEST(Widgets, InlineEditorTakesFocusOnceAndCommits) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    // Setting label_edit before the first frame makes the editor appear already open on row 0 with
    // existing text.
    app->view.label_edit = std::make_pair(std::size_t{0}, std::string("🧊 冷"));
    h.frame([&] {
        if (app->view.label_edit) {
            auto r = ui::text_field("##note", app->view.label_edit->second,
                                    {.hint = "備註，例如：冷錢包 BTC", .width = 260, .focus_on_open = true});
            if (r.committed) actions.push_back(app::act::CommitLabel{});
        }
        if (ui::button("確定移除")) actions.push_back(app::act::DeleteAddress{1});
    });
    ASSERT_NE(h.find("備註，例如：冷錢包 BTC"), nullptr);
    EXPECT_EQ(h.find("##note")->kind, ui::ItemKind::TextField);
    // The focus requested when the field appeared takes effect only in the next frame, so keys
    // sent before this frame would not reach the field.
    h.frame();  // the focus asked for when the field appeared arrives
    // End moves the caret past the existing text, so the typed characters are appended to it.
    h.press(ImGuiKey_End);
    h.type("錢包");
    EXPECT_EQ(app->view.label_edit->second, "🧊 冷錢包");  // the emoji comes back as itself
    EXPECT_TRUE(actions.empty());
    // Enter sets committed for one frame, and that pushes CommitLabel.
    h.press(ImGuiKey_Enter);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(is<app::act::CommitLabel>(actions[0]));
    // A further frame must not report the commit again.
    h.frame();
    EXPECT_EQ(actions.size(), 1u);  // once

    // Clicked back into, edited, then another button clicked: the commit comes first and the
    // other button's click still counts.
    actions.clear();
    // After clicking back into the field, the edit is committed when focus moves to the other
    // button. Both actions are expected in one list, with the commit first.
    ASSERT_TRUE(h.click("##note"));
    h.type("A");
    ASSERT_TRUE(h.click("確定移除"));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_TRUE(is<app::act::CommitLabel>(actions[0]));
    EXPECT_TRUE(is<app::act::DeleteAddress>(actions[1]));
}

// However often an editor opens (the toolkit remembers the field's caret from the time before),
// the frames drawn until the window settles leave it with the keyboard and its whole text
// selected: the first character typed replaces the text.
TEST(Widgets, InlineEditorOpensSettledWithItsTextSelected) {
    ViewHarness h;
    std::optional<std::string> editing;
    h.frame([&] {
        if (editing && ui::inline_editor("##name", *editing, "", "群組名稱", 220)) editing.reset();
    });
    for (const std::string name : {"我的錢包", "觀察名單", "xy"}) {
        SCOPED_TRACE(name);
        editing = name;
        // settle draws frames until the window stops changing, so the checks below see the state
        // of the editor after it opens and not during it.
        h.settle();
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        // The checks read the toolkit's internal state directly: the active id must be the text
        // field's id, and the selection must run from 0 to the text length in wide characters.
        const ImGuiInputTextState& field = g.InputTextState;
        EXPECT_TRUE(g.ActiveId != 0 && g.ActiveId == field.ID) << "the window settled before the field took the keyboard";
        EXPECT_EQ(std::min(field.Stb.select_start, field.Stb.select_end), 0);
        EXPECT_EQ(std::max(field.Stb.select_start, field.Stb.select_end), field.CurLenW);
        h.type("新");
        ASSERT_TRUE(editing.has_value());
        EXPECT_EQ(*editing, "新");
        // inline_editor returns true on Enter, which resets editing and closes the editor before
        // the next name is tried.
        h.press(ImGuiKey_Enter);
        EXPECT_FALSE(editing.has_value());
        // The editor is closed and settled before the next round, so every round after the first
        // reopens a field whose caret position the toolkit remembers.
        h.settle();
    }
}

TEST(Widgets, CheckboxAndSelectable) {
    ViewHarness h;
    bool show_zero = false;
    std::uint64_t range = 30;
    int changes = 0;
    h.frame([&] {
        if (ui::checkbox("顯示 0 餘額", show_zero)) ++changes;
        // Each selectable is passed whether its day count equals the current range, and a click
        // writes that count into range.
        for (auto [text, days] : {std::pair{"全部", 0}, {"90天", 90}, {"30天", 30}}) {
            ImGui::SameLine();
            if (ui::selectable(text, range == static_cast<std::uint64_t>(days))) range = days;
        }
    });
    // The initial range of 30 marks only the matching selectable as on.
    EXPECT_TRUE(h.find("30天")->on);
    ASSERT_TRUE(h.click("顯示 0 餘額"));
    EXPECT_TRUE(show_zero);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(h.find("顯示 0 餘額")->on);
    ASSERT_TRUE(h.click("全部"));
    EXPECT_EQ(range, 0u);
    EXPECT_TRUE(h.find("全部")->on);
}

TEST(Widgets, MenuButtonAndCombo) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    // The fixture groups are extended with one more group whose watch flag is false, so the menu
    // shows it with the folder prefix.
    app->records.groups.push_back({"家人代管", 1000000.0, false});
    app::Actions actions;
    h.frame([&] {
        ui::menu_button("移到…", [&] {
            for (const store::Group& g : app->records.groups) {
                // The group with this name is left out of the move menu.
                if (g.name == "我的錢包") continue;
                if (ui::button((g.watch ? "👁 " : "📁 ") + g.name)) {
                    actions.push_back(app::act::MoveAddressToGroup{g.name, 0});
                    ImGui::CloseCurrentPopup();
                }
            }
        });
        ui::combo("##target", app->import_box.import_group, [&] {
            for (const store::Group& g : app->records.groups)
                if (ui::selectable(g.name, g.name == app->import_box.import_group)) app->import_box.import_group = g.name;
        });
    });
    EXPECT_FALSE(h.shows("📁 家人代管"));
    // The menu's contents are drawn only after its button is clicked, and the watch group appears
    // with the eye prefix.
    ASSERT_TRUE(h.click("移到…"));
    ASSERT_TRUE(h.shows("👁 觀察名單"));
    ASSERT_TRUE(h.click("📁 家人代管"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<app::act::MoveAddressToGroup>(actions[0]).group, "家人代管");
    // CloseCurrentPopup in the clicked entry's branch shuts the menu, so its entries disappear.
    EXPECT_FALSE(h.shows("📁 家人代管"));  // closed

    ASSERT_TRUE(h.click("##target"));
    ASSERT_TRUE(h.click("觀察名單"));
    EXPECT_EQ(app->import_box.import_group, "觀察名單");
    // The combo's recorded label is the current selection, not its hidden id.
    EXPECT_EQ(h.find("##target")->label, "觀察名單");
}

TEST(Widgets, WrappingRowFlowsOntoNextLine) {
    // A 300-wide harness window forces these five buttons onto more than one line.
    ViewHarness h({300, 400, false});
    const char* texts[] = {"＋ 匯入／新增地址", "＋ 新群組", "🔄 立即查詢", "自動每", "分鐘查一次"};
    float measured = 0;
    h.frame([&] {
        measured = ui::button_size("＋ 新群組").x;
        ui::WrapRow row;
        for (const char* t : texts) {
            // begin_item receives the width of the next button before that button is drawn, which
            // lets the row move it to a new line when it would pass the right edge.
            row.begin_item(ui::button_size(t).x);
            ui::button(t);
        }
    });
    // The right limit is the window width minus its padding, and the 0.5 tolerance allows for
    // rounding to fractions of a pixel.
    float right = 300 - ImGui::GetStyle().WindowPadding.x;
    float last_y = -1;
    int lines = 0;
    for (const char* t : texts) {
        const ui::DrawnItem* b = h.find(t);
        ASSERT_NE(b, nullptr);
        EXPECT_LE(b->x1, right + 0.5f) << t;
        // A new line is counted each time a button's top is lower than the previous button's top.
        if (b->y0 > last_y) ++lines;
        last_y = b->y0;
    }
    EXPECT_GE(lines, 2);
    // Measured sizes are the drawn sizes.
    const ui::DrawnItem* b = h.find("＋ 新群組");
    EXPECT_FLOAT_EQ(b->x1 - b->x0, measured);
}

TEST(Widgets, RightToLeftPartEndsAtTheFrameEdge) {
    ViewHarness h;
    // The card has a margin of 12 on every side, and the expected edges below are offset by that
    // 12 from the content region measured before the card.
    const ui::FrameLook look{.fill = zq_theme::RAISED_BG, .stroke_width = 1, .stroke = zq_theme::BORDER,
                             .margin = ui::margin_all(12), .radius = 8};
    float frame_left = 0, frame_right = 0;
    h.frame([&] {
        frame_left = ImGui::GetCursorScreenPos().x;
        frame_right = frame_left + ImGui::GetContentRegionAvail().x;
        ui::card(look, [&] {
            ui::label("冷錢包・以太坊", ui::strong(ui::size::EMPHASIS));
            std::vector<ui::RowItem> items = {
                {ui::button_size("🗑", {.small = true}), [] { ui::small_button("🗑", "從清單移除"); }},
                {ui::button_size("移到…"), [] { ui::button("移到…"); }},
            };
            ui::right_to_left(items);
            ui::wide_button("加入清單", 42);
        });
        ui::label("after");
    });
    const ui::DrawnItem* del = h.find("🗑");
    const ui::DrawnItem* move = h.find("移到…");
    const ui::DrawnItem* note = h.find("冷錢包・以太坊");
    const ui::DrawnItem* wide = h.find("加入清單");
    ASSERT_TRUE(del && move && note && wide);
    // right_to_left places items from the right, so the first item in the list ends at the inner
    // right edge and the next one ends to its left.
    EXPECT_FLOAT_EQ(del->x1, frame_right - 12);  // the first item is the rightmost
    EXPECT_LT(move->x1, del->x0);
    // Centred on the row: the taller button's middle is the small button's middle.
    EXPECT_NEAR((del->y0 + del->y1) / 2, (move->y0 + move->y1) / 2, 1.0f);
    EXPECT_FLOAT_EQ(note->x0, frame_left + 12);
    EXPECT_FLOAT_EQ(wide->x0, frame_left + 12);
    EXPECT_FLOAT_EQ(wide->x1, frame_right - 12);
    EXPECT_GE(wide->y0, std::max(move->y1, note->y1));
    // The label drawn after the card starts at least the bottom margin of 12 below the wide
    // button.
    EXPECT_GE(h.find("after")->y0, wide->y1 + 12);
}

// clickable_card returns true only for a click that lands in the card outside its own controls.
TEST(Widgets, ClickableCardReportsClicksOutsideItsControls) {
    ViewHarness h;
    int row_clicks = 0, copies = 0;
    h.frame([&] {
        if (ui::clickable_card("row##7", {.fill = zq_theme::PAGE_BG, .margin = ui::margin_all(6), .radius = 4}, [&] {
                ui::label("2024-05-01 12:00");
                if (ui::small_button("複製")) ++copies;
            }))
            ++row_clicks;
    });
    ASSERT_TRUE(h.click("複製"));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(row_clicks, 0);
    // The label is not a control, so a click on it counts as a click on the card.
    ASSERT_TRUE(h.click("2024-05-01 12:00"));
    EXPECT_EQ(row_clicks, 1);
    EXPECT_EQ(h.find("row##7")->kind, ui::ItemKind::Card);
}

TEST(Widgets, WrappedChineseFillsTheColumn) {
    ViewHarness h({300, 600, true});
    const std::string note = "這是一段很長的中文備註，用來檢查窄視窗裡的換行：每個中文字之間都可以斷行。";
    float avail = 0, line = 0, em = 0;
    h.frame([&] {
        avail = ImGui::GetContentRegionAvail().x;
        line = ImGui::GetTextLineHeight();
        // em is the width of one Chinese character, which is the slack allowed when checking where
        // the lines end.
        em = ui::text_size("中").x;
        ui::wrapped(note, zq_theme::WEAK_TEXT);
    });
    const ui::DrawnItem* t = h.find(note);
    ASSERT_NE(t, nullptr);
    // The drawn height divided by the line height must be a whole number of at least 2 lines.
    float lines = (t->y1 - t->y0) / line;
    EXPECT_GE(lines, 2.0f);
    EXPECT_FLOAT_EQ(lines, std::round(lines));
    // Lines end within the column, and no more than a character (or a hanging mark) short of it.
    EXPECT_LE(t->x1 - t->x0, avail + em);
    EXPECT_GE(t->x1 - t->x0, avail - 2 * em);
}

TEST(Widgets, FittedLabelEndsInAnEllipsisAndShowsTheWholeTextOnHover) {
    ViewHarness h;
    const std::string name = "公司營運資金與員工退休準備金專戶（二〇二六年度第一季起適用之新制度與相關辦法等）";
    struct Case {
        const char* what;
        std::string text;
        float width;  // in widths of the text; 0: the least
        bool cut;
    };
    const std::vector<Case> cases = {
        {"fits whole", name, 1.0f, false},
        {"half the room", name, 0.5f, true},
        {"Latin with accents", "Épargne Müller & São João", 0.6f, true},
        {"room for the ellipsis only", name, -1.0f, true},
        {"no room at all", name, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float width = 0, full = 0;
        std::string shown;
        h.frame([&] {
            full = ui::text_size(c.text).x;
            // A negative width in the table stands for exactly the width of the ellipsis, and any
            // other value scales the width of the whole text.
            width = c.width < 0 ? ui::text_size("…").x : full * c.width;
            shown = ui::fitted_text(c.text, width);
            ui::fitted_label(c.text, width);
        });
        const ui::DrawnItem* item = h.find(c.text);
        ASSERT_NE(item, nullptr) << "recorded under the whole text";
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        // With no room at all, fitted_text returns an empty string.
        if (c.width == 0) {
            EXPECT_EQ(shown, "");
            continue;
        }
        // The ellipsis is three bytes in UTF-8, so the shown text must be at least that long and
        // must end with it.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "…");
        // Everything before the ellipsis must be the start of the original text.
        EXPECT_EQ(c.text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << "a start of the text";
        EXPECT_LE(item->x1 - item->x0, width + 0.5f);
        // The whole text in the hover window.
        h.hover(ImVec2((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2));
        h.frame();
        int shows_whole = 0;
        for (const ui::DrawnItem& i : h.items()) shows_whole += i.label == c.text;
        // Items are recorded under the whole text, so the label and its hover window make two
        // matches.
        EXPECT_EQ(shows_whole, 2) << "the label and its hover text";
    }
}

// A header row's tools: beside the left part when they fit, else on a line of their own, else on
// as many lines as they need; never past either edge of the frame, never over each other.
TEST(Widgets, HeaderToolsWrapOntoLinesOfTheirOwn) {
    const std::string title = "📁 公司營運資金與員工退休準備金專戶";
    const std::vector<std::string> tools = {"🗑", "⬆", "✏", "👁 設為觀察組", "NT$22,315,975"};
    ViewHarness h;
    // tools_width starts at minus one spacing, so after the loop it holds the widths of all the
    // tools plus the spacing between them and none after the last.
    float tools_width = -ImGui::GetStyle().ItemSpacing.x, widest = 0, title_width = 0;
    // Measured once their glyphs are built (the first frame notes them).
    h.frame([&] {
        ui::label(title, ui::strong(ui::size::HEADER));
        for (const std::string& t : tools) ui::small_button(t);
    });
    // The first frame draws the title and tools so their glyphs exist. This second frame measures
    // them, so the sizes match what later frames draw.
    h.frame([&] {
        for (const std::string& t : tools) {
            const float w = ui::button_size(t, {.small = true}).x;
            tools_width += w + ImGui::GetStyle().ItemSpacing.x;
            widest = std::max(widest, w);
        }
        title_width = ui::text_size(title, ui::strong(ui::size::HEADER)).x;
    });
    struct Case {
        const char* what;
        float inner;       // the frame's inner width
        int least_lines;   // the tools take at least, and
        int most_lines;    // at most this many lines
        bool beside_left;  // the first of them stands on the title's line
    };
    // Each inner width is chosen against the measured sizes. It is wider than the title and tools
    // together, then just wider than the tools alone, then 60% of the tools, then barely wider
    // than the widest tool.
    const std::vector<Case> cases = {
        {"all on one line", title_width + tools_width + 40, 1, 1, true},
        {"the tools on a line of their own", tools_width + 10, 1, 1, false},
        {"the tools on two lines or more", tools_width * 0.6f, 2, 4, false},
        {"as narrow as the widest tool", widest + 2, 3, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float frame_left = 0, frame_right = 0;
        h.frame([&] {
            // The child window is the inner width plus 16. frame_left is 8 in from its start, and
            // frame_right lies the inner width further on.
            ImGui::BeginChild("##narrow", ImVec2(c.inner + 16, 600));
            frame_left = ImGui::GetCursorScreenPos().x + 8;
            frame_right = frame_left + c.inner;
            ui::card({.margin = {8, 8, 5, 5}}, [&] {
                const ui::RowItem name = ui::fitted_item(title, ui::strong(ui::size::HEADER), {});
                std::vector<ui::RowItem> right;
                for (const std::string& t : tools)
                    right.push_back({ui::button_size(t, {.small = true}), [t] { ui::small_button(t); }});
                // The title is the left part, and the tools are passed right to left, so the first
                // tool belongs at the right edge.
                ui::header_row({&name, 1}, right);
            });
            ui::label("after");
            ImGui::EndChild();
        });
        std::vector<const ui::DrawnItem*> drawn;
        for (const std::string& t : tools) {
            drawn.push_back(h.find(t));
            ASSERT_NE(drawn.back(), nullptr) << t;
            EXPECT_GE(drawn.back()->x0, frame_left - 0.5f) << t;
            EXPECT_LE(drawn.back()->x1, frame_right + 0.5f) << t;
        }
        EXPECT_NEAR(drawn[0]->x1, frame_right, 1.0f) << "the first tool stands at the right edge";
        std::vector<float> tops;
        for (const ui::DrawnItem* d : drawn)
            if (std::find(tops.begin(), tops.end(), d->y0) == tops.end()) tops.push_back(d->y0);
        EXPECT_GE(static_cast<int>(tops.size()), c.least_lines);
        EXPECT_LE(static_cast<int>(tops.size()), c.most_lines);
        const ui::DrawnItem* name = h.find(title);
        ASSERT_NE(name, nullptr);
        // The first tool is on the title's line only when its top is above the title's bottom
        // edge.
        EXPECT_EQ(drawn[0]->y0 < name->y1, c.beside_left);
        // Two tools overlap only if their rectangles intersect on both axes.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i]->x0 < drawn[j]->x1 && drawn[j]->x0 < drawn[i]->x1 && drawn[i]->y0 < drawn[j]->y1 &&
                             drawn[j]->y0 < drawn[i]->y1)
                    << tools[i] << " and " << tools[j] << " overlap";
        EXPECT_GE(h.find("after")->y0, drawn.back()->y1) << "what follows starts below the tools";
    }
}

// What is pasted into a one-line field stays one line of words: a line break or a tab becomes a
// space, and a DEL is dropped as the other control characters are.
TEST(Widgets, PastedTextFitsAOneLineField) {
    struct Case {
        std::string pasted, kept;
    };
    const std::vector<Case> cases = {
        {"Cold\tWallet 2024", "Cold Wallet 2024"},
        {"冷錢包\tBTC\t主要", "冷錢包 BTC 主要"},
        {"line one\nline two\r\nthree\rfour", "line one line two three four"},
        {"a\x7f" "b\x01" "c\x7f", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        // Each case gets a new harness and an empty value, so no case sees text pasted by an
        // earlier one.
        ViewHarness h;
        std::string value;
        h.frame([&] { ui::text_field("##note", value, {.hint = "備註"}); });
        ASSERT_TRUE(h.click("##note"));
        ImGui::SetClipboardText(c.pasted.c_str());
        // Ctrl is held only for the V press so that the press reads as a paste, then it is
        // released again.
        ImGui::GetIO().KeyCtrl = true;
        h.press(ImGuiKey_V);
        ImGui::GetIO().KeyCtrl = false;
        EXPECT_EQ(value, c.kept);
    }
}
