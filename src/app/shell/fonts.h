// The window's fonts: a Traditional Chinese face in the five styles the views use, with a glyph
// set made of the characters the program can show (its own texts, the user's records, typed
// text) and colour emoji as custom glyphs. Building every CJK ideograph ahead would cost over
// half a second per size, so the set grows between frames when new characters turn up.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace app {

struct FontSet {
    ImFont* body = nullptr;     // 14.5
    ImFont* small = nullptr;    // 12
    ImFont* heading = nullptr;  // 20
    ImFont* bold = nullptr;     // 14.5, bold face
    ImFont* mono = nullptr;     // 14.5, monospace face
};

inline constexpr float BODY_SIZE = 14.5f;
inline constexpr float SMALL_SIZE = 12.0f;
inline constexpr float HEADING_SIZE = 20.0f;

class Fonts {
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Adds the characters of a text (raw UTF-8, emoji included) to the glyph set.
    void note_text(std::string_view text);
    // True when characters were noted that the current atlas lacks.
    bool dirty() const;
    // (Re)builds the atlas; the font pointers change, so read them through set() every frame.
    void build(ImFontAtlas* atlas);
    const FontSet& set() const;
    // Whether a Traditional Chinese face was found (else the toolkit's own font is used).
    bool has_cjk() const;
    std::size_t glyph_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The fonts of the running window (null before the window exists). UI thread only.
Fonts* fonts();
void set_fonts(Fonts* f);

// Notes a text's characters for the glyph set of the running window, if any.
void need_glyphs(std::string_view text);

}  // namespace app
