// The drawing area of the program window, in points, as the floating windows' bodies receive it.
#pragma once

namespace app {

struct ScreenRect {
    float x = 0, y = 0;
    float width = 0, height = 0;
};

}  // namespace app
