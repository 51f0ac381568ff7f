// The two alarm cards: money left a cold wallet, and suspicious transactions (dust, zero-value
// or fake-token transfers, look-alike counterparties). Each stays until the user acknowledges
// it; the desktop top bar draws both in full size, the phone address list the suspicious card
// in its compact size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/launch_options.h"
#include "app/state/ui_action.h"
#include "app/widgets/frames.h"
#include "store/records.h"

namespace app {

// ---- What the cards show (pure) ----

// Fixed colours: the cards look the same in every theme.
inline constexpr zq_theme::Rgba COLD_CARD_FILL{122, 0, 16, 255};
inline constexpr zq_theme::Rgba COLD_CARD_STROKE{255, 64, 64, 255};
inline constexpr zq_theme::Rgba SUSPICIOUS_CARD_FILL{176, 42, 34, 255};

ui::FrameLook cold_card_look();
ui::FrameLook suspicious_card_look();

// "{time}　{event line}".
std::string alarm_event_line(const store::ChangeEvent& e);
// The cards' own texts: titles, buttons and advice.
std::vector<std::string_view> alarm_card_texts();

// How many events a card lists.
inline constexpr std::size_t COLD_CARD_EVENTS = 3;
inline constexpr std::size_t SUSPICIOUS_CARD_EVENTS = 3;
inline constexpr std::size_t SUSPICIOUS_CARD_EVENTS_COMPACT = 2;

// ---- Drawing ----

// Where a card's lines of events and advice may run out of room: `body_height` is the most they
// may take; beyond that they scroll inside the card, its title and buttons staying in view.
// Unbounded (the phone's list, which scrolls as a whole): they take what they need.
inline constexpr float UNBOUNDED = -1.0f;

// What a card took in the frame: its height with the space after it, apart from its lines, and
// the height its lines need to show whole.
struct CardHeights {
    float fixed = 0;
    float lines = 0;
};

// The cold-wallet card, then 6 points of space.
CardHeights cold_outflow_card(const App& app, Actions& actions, float body_height = UNBOUNDED);

// The suspicious-transaction card in full size (desktop) or compact size (phone), then 6 points
// of space.
CardHeights suspicious_tx_card(const App& app, Actions& actions, Layout layout, float body_height = UNBOUNDED);

}  // namespace app
