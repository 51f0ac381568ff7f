/*
 * Gathers every text a finished or running query can put on screen into one string, so its
 * characters can be prepared ahead. It appends, in turn, the run's end states, the quotes panel,
 * the price notes, a hidden-rows and a failed-query line, and the alarm cards. It then adds the
 * events the change detector writes for made-up balances on every chain and coin, each as an event
 * line, a log tag and a note, and finally one notification summary over all of them.
 */
#include "app/views/run_texts.h"

#include <vector>

#include "app/state/card_model.h"
#include "app/state/frame_logic.h"
#include "app/state/top_bar_model.h"
#include "app/views/alarm_cards.h"
#include "app/views/change_log.h"
#include "app/views/group_list.h"
#include "app/views/quotes_panel.h"
#include "chains/chain.h"
#include "engine/change_detect.h"
#include "engine/texts.h"
#include "store/snapshot.h"

namespace app {

std::string texts_a_run_can_show() {
    std::string out;
    // Each status line a run can end with, whether it succeeded, failed or was interrupted.
    for (const char* text : {RUN_DONE_TEXT, RUN_TASKS_FAILED_TEXT, RUN_SCANS_FAILED_TEXT, RUN_SCANS_FAILED_AFTER_TEXT,
                             RUN_INTERRUPTED_TEXT})
        out += text;
    out += quotes_panel_texts();
    for (std::string_view text : {PRICED_NOTE_TEXT, PRICE_ERROR_TEXT, SHOW_ZERO_HINT}) out += text;
    // A count of 1 stands for the hidden-rows wording; only its characters count, not the number.
    out += hidden_rows_text(1);
    out += failed_query_text("");
    for (std::string_view text : alarm_card_texts()) out += text;
    // The events a run detects, as the detector writes them: a change of each kind on every
    // chain (a rise, a fall, a cold wallet's outflow, a watched address's large change, dust),
    // each as the change log, the alarm cards and the desktop's notification show it.
    std::vector<store::ChangeEvent> events;
    for (chains::Chain chain : chains::ALL_CHAINS) {
        for (const chains::CoinRow& row : chains::coin_rows(chain)) {
            struct Case {
                bool cold, watch;
                long long before, after;
                double price;
            };
            // Four cases per coin: a rise (100 to 10000000000), a cold wallet's fall (10000000000
            // to 100), a watched address's jump priced at 1e9, and a one-unit receipt priced at
            // 1e-9.
            for (const Case& c : {Case{false, false, 100, 10000000000, 1.0}, Case{true, false, 10000000000, 100, 1.0},
                                  Case{false, true, 100, 10000000000000, 1.0e9}, Case{false, false, 0, 1, 1.0e-9}}) {
                // A fresh snapshot per case, so the `before` balance is the only earlier record
                // the detector sees.
                store::Snapshot snapshot;
                const std::string addr = "address";
                // The earlier balance is stored as a decimal string under the address, chain and
                // symbol key.
                snapshot[store::snapshot_key(addr, chains::chain_key(chain), row.symbol)] = std::to_string(c.before);
                chains::Holding holding{std::string(row.symbol), c.after, 0, 6};
                // The detector may find no event; only the events it returns are kept.
                if (auto event = engine::detect_balance_change(snapshot, addr, "label", c.cold, chain, holding, c.price,
                                                               1.0e6, c.watch, 1.0))
                    events.push_back(std::move(*event));
            }
            // A poison event is added by hand for each coin, with only its kind, chain, symbol and
            // a delta of 1 set.
            events.push_back(store::ChangeEvent{});
            events.back().kind = "poison";
            events.back().chain = std::string(chains::chain_key(chain));
            events.back().sym = std::string(row.symbol);
            events.back().delta = 1;
        }
    }
    for (const store::ChangeEvent& e : events) {
        out += engine::event_line(e);
        out += log_row_look(e).tag;
        out += e.note;
    }
    // One summary over every event, as the desktop notification would show a run with all of them.
    const engine::NotificationSummary summary = engine::notification_summary(events);
    out += summary.title;
    out += summary.body;
    return out;
}

}  // namespace app
