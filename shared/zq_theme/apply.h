// Pushing the current palette into the GUI toolkit and onto the window's title bar.
#pragma once

#include <atomic>

#include <imgui.h>

#include "zq_theme/palette.h"

struct GLFWwindow;

namespace zq_theme {

// A palette colour as the toolkit takes it.
ImVec4 to_imvec4(Rgba c);

// How a window's title bar is coloured on this desktop (caption fill, caption text, dark or
// light decorations). Each program installs its own at start; without one only the toolkit is
// coloured.
using TitleBarPainter = void (*)(GLFWwindow* window, bool dark, Rgba caption, Rgba caption_text);
void set_title_bar_painter(TitleBarPainter painter);

// The window last given to apply_title_bar_colors; none until the first call that brings one.
extern std::atomic<GLFWwindow*> title_bar_window;

// Replaces the toolkit's colours with the current row over the stock dark or light colours.
// Sizes and spacing are left alone, so a later theme change keeps them. Then colours the title
// bar of `window` (or of the remembered one when null).
void apply_theme(ImGuiContext* ctx, GLFWwindow* window);

// Dark or light decorations for the current row on the given or remembered window.
void apply_title_bar_colors(GLFWwindow* window);

}  // namespace zq_theme
