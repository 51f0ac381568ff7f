/*
 * Loads a Traditional Chinese face in regular, bold and monospace, plus a colour emoji face,
 * through FreeType from read-only mapped files, and builds the toolkit's font atlas from them.
 * Characters reach the glyph set through note_text or need_glyphs, which put them in pending.
 * build sorts pending into text characters and colour characters, rebuilds the glyph ranges, and
 * adds five fonts with one custom rectangle per colour glyph in each. Once the atlas is built, it
 * paints the emoji pictures into those rectangles. Code points above the BMP are keyed by the
 * first code point ui_text turns them into, and build maps that key back to the real emoji through
 * mapped_emoji().
 */
#include "app/shell/fonts.h"

#include <fcntl.h>
#include <ft2build.h>
#include <imgui.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <cstdlib>
#include <set>
#include <vector>

#include "app/shell/program_glyphs.h"
#include "app/shell/ui_text.h"
#include "platform/fonts.h"

namespace app {

namespace {

// A font file mapped read-only; the atlas reads it in place. The mapping stays for the life of
// the process: the toolkit's atlas may still point into it after the fonts object is gone.
struct MappedFile {
    void* data = nullptr;
    std::size_t size = 0;
    // Fails on a file that cannot be opened or stat'ed, or that is empty. mmap rejects a zero
    // length, so an empty file is turned away before the call.
    bool open(const char* path) {
        int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
            ::close(fd);
            return false;
        }
        void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) return false;
        data = p;
        size = static_cast<std::size_t>(st.st_size);
        return true;
    }
};

// `ft` is a FreeType face over the same bytes as `file`; `index` picks the face inside a
// collection file. A null `ft` means the face did not open, even when the file stayed mapped.
struct Face {
    MappedFile file;
    int index = 0;
    FT_Face ft = nullptr;  // for coverage and metrics
    bool ok() const { return ft != nullptr; }
};

struct EmojiBitmap {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // premultiplied, as FreeType gives it
};

// Set by set_fonts and read by fonts() and need_glyphs; null until then.
Fonts* g_fonts = nullptr;

// The toolkit copies font data it does not own: five fonts of a 20 MB collection would cost
// 100 MB of copying on every build. It is told it owns the mapped files instead, and its
// allocator leaves those mappings alone when it frees.
std::mutex mapped_mutex;
// Grows only: entries are never removed, just as the mappings are never unmapped.
std::vector<std::pair<const char*, std::size_t>> mapped_ranges;

// A pointer anywhere inside a mapping counts. For a base b of size 100, b+99 is inside and b+100
// is not.
bool in_mapped_file(void* p) {
    std::lock_guard lock(mapped_mutex);
    for (const auto& [base, size] : mapped_ranges)
        if (static_cast<const char*>(p) >= base && static_cast<const char*>(p) < base + size) return true;
    return false;
}

void* toolkit_alloc(std::size_t size, void*) { return std::malloc(size); }
// Null and pointers into a registered mapping are skipped; everything else came from toolkit_alloc
// and goes back to free.
void toolkit_free(void* p, void*) {
    if (p && !in_mapped_file(p)) std::free(p);
}

// Only the text faces' files are registered here. The emoji file goes to FreeType alone and is
// never handed to the toolkit.
void register_mapping(const MappedFile& f) {
    std::lock_guard lock(mapped_mutex);
    mapped_ranges.emplace_back(static_cast<const char*>(f.data), f.size);
}

}  // namespace

struct Fonts::Impl {
    FT_Library ft = nullptr;
    Face regular, bold, mono;
    FT_Face emoji = nullptr;
    MappedFile emoji_file;
    // A character lives in at most one of chars, colour and pending. note checks all three before
    // adding to pending, and build moves pending into the other two.
    std::set<char32_t> chars;        // BMP characters drawn from the text faces
    std::set<char32_t> colour;       // code points drawn as colour glyphs (private-use or BMP)
    std::set<char32_t> pending;      // noted but not built yet
    std::map<char32_t, EmojiBitmap> strikes;
    ImVector<ImWchar> ranges;
    FontSet set;
    std::size_t built_count = 0;

    // The range is registered before FreeType opens the face, so a file that FreeType rejects
    // stays mapped and recorded, while ok() reports false.
    bool open_face(Face& f, const std::optional<platform::FontFile>& file) {
        if (!file || !ft || !f.file.open(file->path.c_str())) return false;
        register_mapping(f.file);
        f.index = file->index;
        if (FT_New_Memory_Face(ft, static_cast<const FT_Byte*>(f.file.data), static_cast<FT_Long>(f.file.size),
                               file->index, &f.ft) != 0) {
            f.ft = nullptr;
            return false;
        }
        return true;
    }

    // Coverage is judged by the regular face alone, for bold and monospace as well.
    bool text_covers(char32_t c) const { return regular.ft && FT_Get_Char_Index(regular.ft, c) != 0; }
    bool emoji_covers(char32_t c) const { return emoji && FT_Get_Char_Index(emoji, c) != 0; }

    void note(char32_t cp) {
        // Controls, DEL and the two variation selectors U+FE0E and U+FE0F never get a glyph of
        // their own.
        if (cp < 0x20 || cp == 0x7F || cp == 0xFE0E || cp == 0xFE0F) return;
        if (cp < 0x7F) return;  // ASCII is always built
        char32_t key = cp;
        // Above the BMP, the key is the first code point that ui_text turns the character into.
        // Such a key is checked against colour and pending only.
        if (cp > 0xFFFF) {
            std::string s;
            utf8_append(s, cp);
            char32_t pua;
            utf8_decode(ui_text(s), pua);
            key = pua;
            if (colour.count(key) || pending.count(key)) return;
            pending.insert(key);
            return;
        }
        if (chars.count(key) || colour.count(key) || pending.count(key)) return;
        pending.insert(key);
    }

    // Results are cached per code point, failures included: a code point the emoji face cannot
    // render is stored with an empty bitmap (w 0) and is not loaded again.
    const EmojiBitmap* strike(char32_t cp) {
        auto it = strikes.find(cp);
        if (it != strikes.end()) return &it->second;
        EmojiBitmap bm;
        // FT_Select_Size with index 0 picks the face's first fixed strike; FT_LOAD_COLOR asks for
        // its colour bitmap.
        if (emoji && FT_Select_Size(emoji, 0) == 0 && FT_Load_Char(emoji, cp, FT_LOAD_COLOR) == 0 &&
            FT_Render_Glyph(emoji->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = emoji->glyph->bitmap;
            if (b.pixel_mode == FT_PIXEL_MODE_BGRA && b.width > 0 && b.rows > 0) {
                bm.w = static_cast<int>(b.width);
                bm.h = static_cast<int>(b.rows);
                bm.rgba.resize(static_cast<std::size_t>(bm.w) * bm.h * 4);
                for (int y = 0; y < bm.h; ++y) {
                    // Rows are stepped by pitch, which can exceed width × 4. The inner loop swaps
                    // FreeType's BGRA order into RGBA.
                    const std::uint8_t* src = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
                    for (int x = 0; x < bm.w; ++x) {
                        std::uint8_t* d = &bm.rgba[(static_cast<std::size_t>(y) * bm.w + x) * 4];
                        d[0] = src[x * 4 + 2];
                        d[1] = src[x * 4 + 1];
                        d[2] = src[x * 4 + 0];
                        d[3] = src[x * 4 + 3];
                    }
                }
            }
        }
        return &strikes.emplace(cp, std::move(bm)).first->second;
    }

    // Box-filters the strike into a size × size square (aspect kept, centred), un-premultiplied.
    void draw_emoji(char32_t cp, int size, std::uint8_t* dst, int dst_stride) {
        const EmojiBitmap* bm = strike(cp);
        if (!bm || bm->w == 0) return;
        float scale = static_cast<float>(size) / static_cast<float>(std::max(bm->w, bm->h));
        int ow = std::max(1, static_cast<int>(std::lround(bm->w * scale)));
        int oh = std::max(1, static_cast<int>(std::lround(bm->h * scale)));
        int ox = (size - ow) / 2, oy = (size - oh) / 2;
        for (int y = 0; y < oh; ++y) {
            int sy0 = y * bm->h / oh, sy1 = std::max(sy0 + 1, (y + 1) * bm->h / oh);
            for (int x = 0; x < ow; ++x) {
                int sx0 = x * bm->w / ow, sx1 = std::max(sx0 + 1, (x + 1) * bm->w / ow);
                double acc[4] = {0, 0, 0, 0};
                int n = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx, ++n)
                        for (int k = 0; k < 4; ++k) acc[k] += bm->rgba[(static_cast<std::size_t>(sy) * bm->w + sx) * 4 + k];
                std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(oy + y) * dst_stride + (ox + x) * 4;
                double a = acc[3] / n;
                // A fully transparent average is written as zero. This also avoids dividing by a
                // zero alpha.
                if (a <= 0.0) {
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<std::uint8_t>(std::clamp(acc[k] / n * 255.0 / a, 0.0, 255.0));
                d[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0, 255.0));
            }
        }
    }

    // Pixel size of the em square for a toolkit font size: the toolkit sizes a font by its line
    // height (ascender − descender), which for the CJK faces is about 1.45 em.
    float em_for(float size_px) const {
        if (!regular.ft) return size_px;
        int asc = regular.ft->ascender, desc = regular.ft->descender;
        if (TT_HoriHeader* hh = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(regular.ft, FT_SFNT_HHEA))) {
            asc = hh->Ascender;
            desc = hh->Descender;
        }
        if (asc - desc <= 0) return size_px;
        return size_px * static_cast<float>(regular.ft->units_per_EM) / static_cast<float>(asc - desc);
    }
};

// The allocator is set before any atlas work, so every free the toolkit makes passes through
// toolkit_free.
Fonts::Fonts() : impl_(std::make_unique<Impl>()) {
    ImGui::SetAllocatorFunctions(toolkit_alloc, toolkit_free);
    Impl& m = *impl_;
    if (FT_Init_FreeType(&m.ft) != 0) m.ft = nullptr;
    m.open_face(m.regular, platform::find_cjk_font(platform::FontStyle::Regular));
    // Bold and monospace are opened only beside a working regular face; build falls back to
    // regular for whichever is missing.
    if (m.regular.ok()) {
        if (!m.open_face(m.bold, platform::find_cjk_font(platform::FontStyle::Bold))) m.bold.ft = nullptr;
        if (!m.open_face(m.mono, platform::find_cjk_font(platform::FontStyle::Monospace))) m.mono.ft = nullptr;
    }
    if (auto e = platform::find_emoji_font(); e && m.ft && m.emoji_file.open(e->path.c_str())) {
        if (FT_New_Memory_Face(m.ft, static_cast<const FT_Byte*>(m.emoji_file.data),
                               static_cast<FT_Long>(m.emoji_file.size), e->index, &m.emoji) != 0)
            m.emoji = nullptr;
    }
    // The program's own characters and U+FFFD are pending from the start, so the first build
    // already has them.
    for (char32_t c : program_glyphs()) m.note(c);
    m.note(0xFFFD);
}

// Faces are released before the library that owns them. The mappings stay, since the atlas may
// still read them.
Fonts::~Fonts() {
    Impl& m = *impl_;
    for (Face* f : {&m.regular, &m.bold, &m.mono})
        if (f->ft) FT_Done_Face(f->ft);
    if (m.emoji) FT_Done_Face(m.emoji);
    if (m.ft) FT_Done_FreeType(m.ft);
}

void Fonts::note_text(std::string_view text) {
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.front());
        // ASCII bytes are skipped one at a time; anything else is decoded and skipped by the
        // length utf8_decode reports.
        if (c < 0x80) {
            text.remove_prefix(1);
            continue;
        }
        char32_t cp;
        std::size_t n = utf8_decode(text, cp);
        text.remove_prefix(n);
        impl_->note(cp);
    }
}

bool Fonts::dirty() const { return !impl_->pending.empty(); }
const FontSet& Fonts::set() const { return impl_->set; }
bool Fonts::has_cjk() const { return impl_->regular.ok(); }
std::size_t Fonts::glyph_count() const { return impl_->built_count; }

// A mapped private-use key becomes colour only when the emoji face has the real emoji, and is
// dropped otherwise. A BMP character that the text face lacks but the emoji face has becomes
// colour. Everything else goes to chars, even when no face covers it.
void Fonts::build(ImFontAtlas* atlas) {
    Impl& m = *impl_;
    std::vector<char32_t> mapped = mapped_emoji();
    for (char32_t cp : m.pending) {
        if (cp >= EMOJI_PUA_BASE && cp - EMOJI_PUA_BASE < mapped.size()) {
            if (m.emoji_covers(mapped[cp - EMOJI_PUA_BASE])) m.colour.insert(cp);
        } else if (!m.text_covers(cp) && m.emoji_covers(cp)) {
            m.colour.insert(cp);  // ✏, ⚙ and the like: no text glyph, but a colour one
        } else {
            m.chars.insert(cp);
        }
    }
    m.pending.clear();

    atlas->Clear();
    // The ranges live in Impl rather than on the stack because the atlas keeps a pointer to them
    // until it builds.
    m.ranges.clear();
    ImFontGlyphRangesBuilder rb;
    rb.AddRanges(atlas->GetGlyphRangesDefault());  // Basic Latin and Latin-1
    for (char32_t c : m.chars)
        if (c <= 0xFFFF) rb.AddChar(static_cast<ImWchar>(c));
    rb.BuildRanges(&m.ranges);

    struct Want {
        ImFont** slot;
        Face* face;
        float size;
    };
    // A missing bold or monospace face falls back to the regular one.
    Face* bold = m.bold.ok() ? &m.bold : &m.regular;
    Face* mono = m.mono.ok() ? &m.mono : &m.regular;
    const Want wants[] = {{&m.set.body, &m.regular, BODY_SIZE},
                          {&m.set.small, &m.regular, SMALL_SIZE},
                          {&m.set.heading, &m.regular, HEADING_SIZE},
                          {&m.set.bold, bold, BODY_SIZE},
                          {&m.set.mono, mono, BODY_SIZE}};
    struct Pending {
        ImFont* font;
        char32_t cp;
        int rect;
        int em;
    };
    std::vector<Pending> rects;
    for (const Want& w : wants) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.SizePixels = w.size;
        ImFont* font = nullptr;
        if (w.face->ok()) {
            cfg.FontDataOwnedByAtlas = true;  // see toolkit_free: the mapping is never freed by it
            cfg.FontNo = w.face->index;
            std::snprintf(cfg.Name, sizeof cfg.Name, "cjk %.1f", w.size);
            font = atlas->AddFontFromMemoryTTF(w.face->file.data, static_cast<int>(w.face->file.size), w.size, &cfg,
                                               m.ranges.Data);
        }
        // With no face, or when the add fails, the toolkit's built-in font takes the slot, and it
        // still gets the colour rectangles.
        if (!font) font = atlas->AddFontDefault(&cfg);
        *w.slot = font;
        // Each colour glyph gets a square of em + 2 pixels, which leaves a one-pixel border on
        // each side, and an advance of em + 1.
        int em = std::max(1, static_cast<int>(std::lround(m.em_for(w.size))));
        for (char32_t cp : m.colour) {
            int id = atlas->AddCustomRectFontGlyph(font, static_cast<ImWchar>(cp), em + 2, em + 2,
                                                   static_cast<float>(em + 1));
            rects.push_back({font, cp, id, em});
        }
    }
    atlas->Build();
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    // The rectangles have positions only after Build; the texture rows are tw × 4 bytes apart.
    atlas->GetTexDataAsRGBA32(&pixels, &tw, &th);
    for (const Pending& p : rects) {
        const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(p.rect);
        if (!r || !pixels) continue;
        char32_t source = p.cp;
        // A private-use key is drawn from the real emoji it stands for.
        if (p.cp >= EMOJI_PUA_BASE && p.cp - EMOJI_PUA_BASE < mapped.size()) source = mapped[p.cp - EMOJI_PUA_BASE];
        // One transparent pixel around each picture keeps neighbours from bleeding in.
        m.draw_emoji(source, p.em, pixels + (static_cast<std::ptrdiff_t>(r->Y + 1) * tw + r->X + 1) * 4, tw * 4);
        auto* g = const_cast<ImFontGlyph*>(p.font->FindGlyphNoFallback(static_cast<ImWchar>(p.cp)));
        if (!g) continue;
        // A coloured glyph is drawn without the text colour's tint.
        g->Colored = 1;
        // The ideographic em box sits from 0.88 em above the baseline to 0.12 em below it.
        float top = p.font->Ascent - 0.88f * static_cast<float>(p.em) - 1.0f;
        g->Y0 = std::round(top);
        g->Y1 = g->Y0 + static_cast<float>(p.em + 2);
    }
    // Counts the noted characters only, not the default Latin ranges.
    m.built_count = m.chars.size() + m.colour.size();
    ImGui::GetIO().FontDefault = m.set.body;
}

Fonts* fonts() { return g_fonts; }
void set_fonts(Fonts* f) { g_fonts = f; }
// Does nothing before set_fonts has given a window's fonts.
void need_glyphs(std::string_view text) {
    if (g_fonts) g_fonts->note_text(text);
}

}  // namespace app
