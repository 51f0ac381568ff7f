// A record of the items the widget helpers drew in one frame: what they said, where they are and
// whether they could be used. The view tests read it to find a control by its text; without a
// log installed the helpers record nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app::ui {

enum class ItemKind { Text, Button, Checkbox, Selectable, Drag, TextField, Link, Card };

struct DrawnItem {
    ItemKind kind = ItemKind::Text;
    std::string label;  // as the program wrote it (emoji not mapped), without a "##" suffix
    std::string id;     // the whole text the item was made with, "##" suffix included
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen rectangle
    bool enabled = true;
    bool visible = true;  // not clipped away
    bool on = false;      // a ticked checkbox, a selected entry
};

struct ItemLog {
    std::vector<DrawnItem> items;
};

// The log the helpers write to (null: none). UI thread only.
void set_item_log(ItemLog* log);
ItemLog* item_log();

// Records the item the toolkit drew last. `text` is the label as written; a field without a
// visible label is recorded under its hint.
void record_item(ItemKind kind, std::string_view text, bool on = false, std::string_view hint = {});

}  // namespace app::ui
