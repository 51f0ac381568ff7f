// The window's fonts: a Traditional Chinese face in the five styles the views use, colour
// emoji as custom glyphs, glyphs from other installed faces (found through fontconfig) for the
// characters neither has, such as Arabic, Hebrew and ₿, and empty glyphs for the characters
// meant to be invisible. Building every CJK ideograph ahead would cost over half a second per
// size, so each font's atlas holds printable ASCII, the characters of the program's own texts
// (program_characters.h) and only those other characters drawn in that font: texts are noted
// where they are drawn (need_glyphs, called by the text widgets), and a frame that drew a
// character its font lacked is thrown away and drawn again once the atlas holds it (the window
// shell does that). The set the first screen needed is kept in the cache folder, so the next
// start builds it ahead, on a thread of its own while the window opens. A start with no saved
// set builds ahead what the data folder's record files hold instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

    // Adds the characters of a text (raw UTF-8, emoji included) to every font's glyph set.
    void note_text(std::string_view text);
    // The same for the one font the text is drawn in (every font when it is none of this set's).
    void note_text(std::string_view text, const ImFont* font);
    // True when characters were noted that the current atlas lacks.
    bool dirty() const;
    // (Re)builds the atlas; the font pointers change, so read them through set() every frame.
    void build(ImFontAtlas* atlas);
    // Once the atlas's texture is uploaded: frees its pixels and lets the font files' pages go
    // (the next build reads them again).
    void release_build_memory(ImFontAtlas* atlas);
    const FontSet& set() const;
    // Whether a Traditional Chinese face was found (else the toolkit's own font is used).
    bool has_cjk() const;
    // Characters in the atlas beyond printable ASCII, counted once per font.
    std::size_t glyph_count() const;

    // The window's start: finds the faces, reads the glyph set the last run saved (or, with
    // none, the data folder's record files: set the data folder first) and builds `atlas` on a
    // thread of its own. Until wait() returns nothing else may use this object,
    // and no toolkit context may be made (the toolkit counts allocations in the current one).
    void start_building(ImFontAtlas* atlas);
    // Characters start_building builds ahead too, saved glyph set or not, in the fonts records
    // are drawn in: what the window may show later without a glyph built for it in the frame
    // that first shows it (the end of a run). Called before start_building.
    void build_ahead(std::string text);
    void wait();
    // The glyph set drawn so far is the first screen's (called once the window first idles);
    // save_glyph_set() writes it (or, when never called, the whole set) to the cache folder.
    void remember_first_screen();
    void save_glyph_set();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The fonts of the running window (null before the window exists). UI thread only.
Fonts* fonts();
void set_fonts(Fonts* f);

// Notes a text's characters for the glyph set of the running window, if any: for the font
// current in the toolkit while a frame is being drawn, else for every font.
void need_glyphs(std::string_view text);

}  // namespace app
