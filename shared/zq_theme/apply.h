// Pushing the current palette into the GUI toolkit and onto the window's title bar.
#pragma once

#include <atomic>

struct ImGuiContext;
struct GLFWwindow;

namespace zq_theme {

// The window last given to apply_title_bar_colors; none until the first call that brings one.
extern std::atomic<GLFWwindow*> title_bar_window;

// Replaces the toolkit's colours with the current row over the stock dark or light colours.
// Sizes and spacing are left alone, so a later theme change keeps them. Then colours the title
// bar of `window` (or of the remembered one when null).
void apply_theme(ImGuiContext* ctx, GLFWwindow* window);

// Dark or light decorations for the current row on the given or remembered window.
void apply_title_bar_colors(GLFWwindow* window);

}  // namespace zq_theme
