/*
 * Draws the cold-wallet and suspicious-transaction alarm cards, with white text on fixed fills.
 * Both go through alarm_card, which draws a header and then the event lines and advice inside
 * ui::card. The lines are drawn at full height or in a scroll area of body_height, and the card
 * returns its heights so the caller can share space between cards. Events come from
 * app.figures.alarm_events, capped per card, and acknowledging either card only appends an action
 * to `actions`.
 */
#include "app/views/alarm_cards.h"

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "app/widgets/widgets.h"
#include "engine/texts.h"

namespace app {

namespace {

constexpr float CARD_MARGIN = 12.0f;
constexpr float CARD_RADIUS = 6.0f;
constexpr float COLD_STROKE_WIDTH = 3.0f;
constexpr float AFTER_CARD = 6.0f;

constexpr const char* COLD_TITLE = "🚨 冷錢包有錢轉出！";
constexpr const char* COLD_ACK = "知道了（停止警報）";
constexpr const char* SUSPICIOUS_TITLE = "⚠ 偵測到可疑交易（可能是地址投毒）";
constexpr const char* SUSPICIOUS_ACK = "知道了";
constexpr const char* COLD_ADVICE =
    "如果不是你自己轉的：私鑰或助記詞可能外洩了。立刻把剩下的錢轉到「新產生、從沒外流過助記詞」的錢包，並檢查錢包裝置。";
constexpr const char* SUSPICIOUS_ADVICE =
    "有人轉了一點點錢（或零元、假代幣）給你，對方的地址故意做得跟你常用的地址很像。\n"
    "🔴 轉帳時地址一律從自己的錢包／交易所「收款」頁複製，千萬別從交易紀錄複製；貼上後頭尾都要核對。\n"
    "🔴 那筆小錢別動它（BTC 盡量不要跟其他幣一起轉出），不理它就沒事。";

// A compile-time check that no card asks alarm_events for more events than ALARM_EVENTS_KEPT.
static_assert(std::max({COLD_CARD_EVENTS, SUSPICIOUS_CARD_EVENTS, SUSPICIOUS_CARD_EVENTS_COMPACT}) <= ALARM_EVENTS_KEPT);

}  // namespace

ui::FrameLook cold_card_look() {
    return {.fill = COLD_CARD_FILL,
            .stroke_width = COLD_STROKE_WIDTH,
            .stroke = COLD_CARD_STROKE,
            .margin = ui::margin_all(CARD_MARGIN),
            .radius = CARD_RADIUS};
}

ui::FrameLook suspicious_card_look() {
    return {.fill = SUSPICIOUS_CARD_FILL, .margin = ui::margin_all(CARD_MARGIN), .radius = CARD_RADIUS};
}

// The six texts in a fixed order: the cold title, button and advice, then the suspicious ones.
std::vector<std::string_view> alarm_card_texts() {
    return {COLD_TITLE, COLD_ACK, COLD_ADVICE, SUSPICIOUS_TITLE, SUSPICIOUS_ACK, SUSPICIOUS_ADVICE};
}

std::string alarm_event_line(const store::ChangeEvent& e) { return e.time + "　" + engine::event_line(e); }

namespace {

// A card: its header, then its lines, which scroll inside it beyond `body_height`, then the
// space after it. Measures what it took.
CardHeights alarm_card(const ui::FrameLook& look, std::string_view id, float body_height,
                       const std::function<void()>& header, const std::function<void()>& lines) {
    const float top = ImGui::GetCursorScreenPos().y;
    float lines_height = 0, lines_wanted = 0;
    ui::card(look, [&] {
        header();
        // Unbounded: the lines draw in place, and the cursor's movement is both the height they
        // took and the height they need.
        if (body_height == UNBOUNDED) {
            const float start = ImGui::GetCursorScreenPos().y;
            lines();
            lines_height = lines_wanted = ImGui::GetCursorScreenPos().y - start;
        } else {
            lines_height = ui::fitted_scroll_area(id, body_height, lines);
            // Bounded: the scroll area returns the height it took, and the needed height is the
            // content height it reports, falling back to the taken height when it reports none.
            lines_wanted = ui::fitted_content_height(id).value_or(lines_height);
        }
    });
    ui::space(AFTER_CARD);
    // fixed is everything the card took, the space after included, minus its lines: a top of 100,
    // a cursor ending at 400 and lines of 220 give a fixed height of 80.
    return {ImGui::GetCursorScreenPos().y - top - lines_height, lines_wanted};
}

// The cold-wallet card's header row: title and the acknowledge button, wrapping when narrow.
void cold_outflow_header(ui::Paint text, Actions& actions) {
    constexpr const char* TITLE = COLD_TITLE;
    constexpr const char* ACK = COLD_ACK;
    const ui::TextStyle title_style = ui::strong(ui::size::HEADING);
    const ui::ButtonLook ack_look{.text = ui::strong()};
    // The callbacks capture by reference; centred_row runs them before this function returns.
    const ui::RowItem items[] = {
        {ui::text_size(TITLE, title_style), [&] { ui::label(TITLE, title_style, text); }},
        {ui::button_size(ACK, ack_look),
         [&] {
             if (ui::button(ACK, ack_look)) actions.push_back(act::AckColdAlarm{});
         }},
    };
    ui::centred_row(items);
}

}  // namespace

CardHeights cold_outflow_card(const App& app, Actions& actions, float body_height) {
    const ui::Paint white(ui::WHITE);
    return alarm_card(cold_card_look(), "##cold_card_lines", body_height, [&] { cold_outflow_header(white, actions); },
                      [&] {
                          // At most COLD_CARD_EVENTS events, each on its own wrapped line, before
                          // the advice.
                          for (const store::ChangeEvent* e :
                               app.figures.alarm_events(app, AlarmKind::ColdOutflow, COLD_CARD_EVENTS))
                              ui::wrapped(alarm_event_line(*e), white);
                          ui::wrapped(COLD_ADVICE, white);
                      });
}

namespace {

// The suspicious-transaction card's header row: the title, and on the desktop the "知道了" button
// at the right end.
void suspicious_tx_header(Layout layout, ui::Paint text, Actions& actions) {
    constexpr const char* TITLE = SUSPICIOUS_TITLE;
    // On the phone the title wraps and the header has no button; "知道了" is drawn under the advice
    // instead.
    const bool compact = layout == Layout::Phone;
    const ui::TextStyle title_style = ui::strong(compact ? ui::size::TITLE : ui::size::HEADER);
    if (compact) {
        ui::wrapped(TITLE, title_style, text);
        return;
    }
    ui::label(TITLE, title_style, text);
    const ui::RowItem dismiss[] = {{ui::button_size(SUSPICIOUS_ACK), [&] {
                                        if (ui::button(SUSPICIOUS_ACK)) actions.push_back(act::DismissPoisonAlert{});
                                    }}};
    ui::right_to_left(dismiss);
}

}  // namespace

CardHeights suspicious_tx_card(const App& app, Actions& actions, Layout layout, float body_height) {
    const ui::Paint white(ui::WHITE);
    const bool compact = layout == Layout::Phone;
    // Two events on the phone, three on the desktop.
    const std::size_t limit = compact ? SUSPICIOUS_CARD_EVENTS_COMPACT : SUSPICIOUS_CARD_EVENTS;
    return alarm_card(suspicious_card_look(), "##suspicious_card_lines", body_height,
                      [&] { suspicious_tx_header(layout, white, actions); },
                      [&] {
                          for (const store::ChangeEvent* e : app.figures.alarm_events(app, AlarmKind::Suspicious, limit)) {
                              ui::wrapped(alarm_event_line(*e), white);
                              // A note goes under its event, indented by two full-width spaces, in
                              // the note size.
                              if (!e->note.empty()) ui::wrapped("　　" + e->note, ui::sized(ui::size::NOTE), white);
                          }
                          ui::wrapped(SUSPICIOUS_ADVICE, white);
                          if (compact && ui::button(SUSPICIOUS_ACK)) actions.push_back(act::DismissPoisonAlert{});
                      });
}

}  // namespace app
