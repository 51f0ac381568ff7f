#include "app/views/change_log.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/widgets/widgets.h"
#include "engine/texts.h"

namespace app {

LogRowLook log_row_look(const store::ChangeEvent& event) {
    LogRowLook look;
    look.flagged = event.dust || event.kind == "out" || event.kind == "poison";
    look.ink = look.flagged ? zq_theme::ERROR : event.delta > 0 ? zq_theme::SUCCESS : zq_theme::WARNING;
    if (event.kind == "out") look.tag = "　🚨 冷錢包轉出";
    else if (event.kind == "whale") look.tag = "　👁 觀察地址大額變動";
    else if (event.kind == "poison") look.tag = "　⚠ 可疑交易";
    return look;
}

namespace {

// Every row, newest first, those out of view only as space; a clicked row's index goes into
// `clicked`.
void change_log_rows(const App& app, std::optional<std::size_t>& clicked) {
    // A row outside the visible part of the list is not built: the height it had when it was
    // last drawn (or, never drawn, that of the first row drawn) stands in for it. Rows are kept
    // by what they show, not by their place, so that trimming the oldest events or adding new
    // ones leaves the heights of the others standing; and each is described once, by its
    // event's number, so that a run adding events one by one to thousands costs a frame only
    // the new ones.
    ui::LazyList list("##events", app.figures.events_version(app), 0, ui::LazyList::Order::LastFirst);
    const std::vector<store::ChangeEvent>& events = app.records.events;
    const std::uint64_t first = app.figures.first_event_number(app), end = first + events.size();
    const std::uint64_t from = list.window(first, end);
    if (from < end) {
        // A note makes a row a line taller: rows with one and rows without are sized apart.
        const ImGuiID two_lines = ImGui::GetID("##event row"), with_note = ImGui::GetID("##event row with note");
        const std::vector<std::uint64_t>& prints = app.figures.event_prints(app);
        for (std::uint64_t number = from; number < end; ++number) {
            const std::size_t i = static_cast<std::size_t>(number - first);
            list.row(ui::number_key(prints[i], two_lines), events[i].note.empty() ? two_lines : with_note, number);
        }
    }
    // Newest first.
    list.draw([&](std::uint64_t number) {
        const std::size_t i = static_cast<std::size_t>(number - first);
        const store::ChangeEvent& event = events[i];
        const LogRowLook look = log_row_look(event);
        const ui::FrameLook frame{.fill = look.flagged ? zq_theme::WIDGET_BG : zq_theme::PAGE_BG,  // suspicious-row fill
                                  .margin = ui::margin_all(6),
                                  .radius = 4};
        const bool hit = ui::clickable_card("##event" + std::to_string(i), frame, [&] {
            ui::wrapped(event.time + std::string(look.tag), ui::sized(ui::size::NOTE),
                        look.flagged ? zq_theme::ERROR : zq_theme::WEAK_TEXT);
            ui::wrapped(engine::event_line(event), look.ink);
            if (!event.note.empty()) ui::wrapped(event.note, ui::sized(ui::size::SMALL), zq_theme::WEAK_TEXT);
        });
        if (hit) clicked = i;
    });
}

}  // namespace

std::optional<std::size_t> change_log_list(const App& app) {
    if (app.records.events.empty()) {
        ui::label("還沒有變動", zq_theme::WEAK_TEXT);
        return std::nullopt;
    }
    std::optional<std::size_t> clicked;
    // The list fills the rest of its page, but never less than LOG_MIN_HEIGHT: the page around
    // it scrolls instead, so that rows can always be seen and clicked.
    const float height = std::max(ImGui::GetContentRegionAvail().y, LOG_MIN_HEIGHT);
    if (ImGui::BeginChild("##change_log", ImVec2(0, height))) change_log_rows(app, clicked);
    ImGui::EndChild();
    return clicked;
}

}  // namespace app
