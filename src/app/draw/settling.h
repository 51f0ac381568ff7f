// Whether a frame left the window settled. The toolkit places much of a frame with what it
// measured in the frame before: a window sized to its content takes last frame's content size,
// a panel stands below the top panel's last size, a menu is placed by its size when it last
// showed, a scroll bar follows last frame's content height. A frame whose layout differs from the
// one before, or in which something was placed by a size it had not yet measured, is followed by
// another, so the screen never rests half-drawn until the pointer moves.
#pragma once

#include <optional>
#include <vector>

namespace app::settling {

// Something drawn in this frame stands where a size it had not measured put it (a list's rows
// still to be measured): one more frame follows. UI thread only.
void ask_another_frame();
// Whether a frame was asked for since the last call; clears the request.
bool take_another_frame_request();

// Something moves on its own while the user holds still (a drag held past a text box's edge
// scrolls it at a steady pace): a frame is asked for `seconds` from now. UI thread only.
void ask_frame_after(double seconds);
// The soonest such frame asked for since the last call, if any; clears the request.
std::optional<double> take_frame_after_request();

// Where the toolkit's windows of the frame just built stand, how large they are and what their
// content measured, which control has the keyboard and where a text field's caret and selection
// stand; two frames with equal layouts need no further frame between them. A frame that leaves
// a focus or an activation for the next one equals no other.
struct Layout {
    std::vector<float> values;
    bool operator==(const Layout&) const = default;
};
Layout frame_layout();

}  // namespace app::settling
