// Text at a given size and in a palette colour. The toolkit has no per-call text size: the
// nearest loaded font (small 12, body 14.5, heading 20) is scaled to the size asked for.
#pragma once

#include <string_view>

namespace app {

// Draws the following items at `size` points until it goes out of scope.
class TextSize {
public:
    explicit TextSize(float size, bool bold = false);
    ~TextSize();
    TextSize(const TextSize&) = delete;
    TextSize& operator=(const TextSize&) = delete;

private:
    float previous_scale_ = 1.0f;
    bool pushed_ = false;
};

// One label in a palette slot of the current theme, emoji mapped for display.
void colored_label(std::string_view text, int slot);

// The 24-hour change label ("▲+1.23%" in slot 13, "▼-0.50%" in slot 14, else slot 11) at the
// given text size; true while the mouse is over it.
bool change_24h_label(double change_percent, float text_size);

}  // namespace app
