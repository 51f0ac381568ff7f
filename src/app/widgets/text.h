// Text as the views draw it: at a named size and face, in a palette slot read at each drawing or
// in a fixed colour, with emoji mapped for the toolkit and every character noted for the glyph
// atlas. The toolkit has no per-call text size: the nearest loaded font (small 12, body 14.5,
// heading 20; strong and monospace at 14.5) is scaled to the size asked for.
#pragma once

#include <string>
#include <string_view>

#include <imgui.h>

#include "zq_theme/palette.h"

namespace app::ui {

// Text sizes in points.
namespace size {
inline constexpr float CHART_LABEL = 11.5f;  // the value chart's bounds and date
inline constexpr float SMALL = 12.0f;        // the small text style
inline constexpr float NOTE = 12.5f;         // hints, captions, secondary lines
inline constexpr float HINT = 13.0f;         // hints and warnings under controls
inline constexpr float CHANGE = 14.0f;       // a 24-hour change beside a quote
inline constexpr float BODY = 14.5f;         // the body text style, both layouts
inline constexpr float SECTION = 15.0f;      // section titles, phone button texts
inline constexpr float TITLE = 16.0f;        // phone headings and notes, compact alarm title
inline constexpr float EMPHASIS = 17.0f;     // card labels and values, list headings
inline constexpr float HEADER = 18.0f;       // group names, alarm titles
inline constexpr float HEADING = 20.0f;      // the heading text style
inline constexpr float LARGE = 22.0f;        // phone total, welcome title
inline constexpr float TOTAL = 24.0f;        // desktop total
}  // namespace size

enum class Face { Regular, Strong, Mono };

struct TextStyle {
    float size = size::BODY;
    Face face = Face::Regular;
};

constexpr TextStyle sized(float points) { return {points, Face::Regular}; }
constexpr TextStyle strong(float points = size::BODY) { return {points, Face::Strong}; }
constexpr TextStyle mono(float points = size::BODY) { return {points, Face::Mono}; }

// A colour: the toolkit's own (for a fill: none), a palette slot of the theme current when it
// is drawn, or a fixed colour.
class Paint {
public:
    Paint() = default;
    Paint(zq_theme::Slot slot) : kind_(Kind::Slot), slot_(slot) {}
    Paint(zq_theme::Rgba fixed) : kind_(Kind::Fixed), fixed_(fixed) {}
    static Paint slot(int slot) { return Paint(static_cast<zq_theme::Slot>(slot)); }

    bool is_default() const { return kind_ == Kind::Default; }
    // The colour now; the toolkit's text colour for the default.
    ImVec4 color() const;
    ImU32 u32() const { return ImGui::ColorConvertFloat4ToU32(color()); }

private:
    enum class Kind { Default, Slot, Fixed };
    Kind kind_ = Kind::Default;
    zq_theme::Slot slot_ = zq_theme::TEXT;
    zq_theme::Rgba fixed_;
};

inline constexpr zq_theme::Rgba WHITE{255, 255, 255, 255};

// Draws what follows in a text style (and a text colour) until it goes out of scope.
class TextScope {
public:
    explicit TextScope(TextStyle style, Paint ink = {});
    ~TextScope();
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    float previous_scale_ = 1.0f;
    bool font_pushed_ = false, scaled_ = false, color_pushed_ = false;
};

// The text as drawn, measured in a style: its own lines only, no wrapping.
ImVec2 text_size(std::string_view text, TextStyle style = {});

// One label on its own lines ("\n" breaks), never wrapped: for rows.
void label(std::string_view text, TextStyle style = {}, Paint ink = {});
inline void label(std::string_view text, Paint ink) { label(text, {}, ink); }

// A label that wraps at the available width (Chinese between any two characters).
void wrapped(std::string_view text, TextStyle style = {}, Paint ink = {});
inline void wrapped(std::string_view text, Paint ink) { wrapped(text, {}, ink); }
// The same at a given width.
void wrapped_at(float width, std::string_view text, TextStyle style = {}, Paint ink = {});
// The height of the text wrapped at `width`, as wrapped_at draws it.
float wrapped_height(float width, std::string_view text, TextStyle style = {});
// A line that comes and goes (a status line), wrapped at the available width: while it is away,
// or shows one line, it takes the room of one line, so what stands below does not move when it
// comes or goes. An empty text shows nothing.
void kept_line(std::string_view text, TextStyle style = {}, Paint ink = {});
// Wrapped at the available width, each line centred in it.
void centred_wrapped(std::string_view text, TextStyle style = {}, Paint ink = {});

// A label that reports a click on it; the pointer turns into a hand over it.
bool clickable_label(std::string_view text, TextStyle style = {}, Paint ink = {});

// The longest start of a one-line text that fits `width` when followed by "…", with the "…";
// the text itself when it fits whole; "…" alone, or nothing, where not even that fits.
std::string fitted_text(std::string_view text, float width, TextStyle style = {});
// A one-line label cut to `width` as fitted_text does; while it is cut, the pointer over it
// shows the whole text. Recorded under the whole text. With `clickable`, it reports a click as
// clickable_label does.
bool fitted_label(std::string_view text, float width, TextStyle style = {}, Paint ink = {}, bool clickable = false);

// The hover text of the item drawn last, shown while the pointer is over it; wraps at 600
// points or the screen width.
void hover_text(std::string_view text);

}  // namespace app::ui

namespace app {

// The 24-hour change label ("▲+1.23%" in slot 13, "▼-0.50%" in slot 14, else slot 11) at the
// given text size; true while the mouse is over it.
bool change_24h_label(double change_percent, float text_size);

}  // namespace app
