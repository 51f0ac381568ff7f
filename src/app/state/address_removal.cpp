#include "app/state/address_removal.h"

#include <iterator>
#include <string>

#include "app/state/frame_logic.h"
#include "app/state/list_positions.h"

namespace app {

void remove_address_at(App& app, std::size_t index) {
    // A finished run's writer may still be copying the snapshot it was lent.
    if (app.query.run_saves) app.query.run_saves->wait_for_copy();
    // So may a run just started, which compares the files it reads back with it.
    app.query.addresses_lent.wait();
    app.query.records_lent.wait();
    const std::string addr = app.records.addresses[index].addr;
    app.records.addresses.erase(app.records.addresses.begin() + static_cast<std::ptrdiff_t>(index));
    positions_after_removal(app.view, index);

    app.records.snapshot.erase_prefix(addr + "|");
    std::erase_if(app.query.task_errors, [&](const auto& entry) { return entry.first.first == addr; });
    app.figures.changed(figure_inputs::LIST);
    app.figures.balance_changed(addr);
    note_address_removed(app.query, addr);
}

}  // namespace app
