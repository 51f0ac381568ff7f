#include "app/draw/fonts.h"

#include <fcntl.h>
#include <ft2build.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/draw/program_characters.h"
#include "app/draw/ui_text.h"
#include "platform/fonts.h"
#include "store/data_dir.h"
#include "store/json_file.h"

namespace app {

namespace {

// A font file mapped read-only, once per process: the atlas reads it in place, and the
// toolkit's atlas may still point into it after a fonts object is gone.
struct MappedFile {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The toolkit copies font data it does not own: five fonts of a 20 MB collection would cost
// 100 MB of copying on every build. It is told it owns the mapped files instead, and its
// allocator leaves those mappings alone when it frees.
// Both live until the process ends, never destroyed: an atlas that outlives the fonts (a
// static one, freed by the exit handlers in any order) still asks them which memory is mapped.
std::mutex& mapped_mutex_ref() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<std::string, MappedFile>& mapped_files() {
    static auto* files = new std::map<std::string, MappedFile>;
    return *files;
}

bool in_mapped_file(void* p) {
    std::lock_guard lock(mapped_mutex_ref());
    for (const auto& [path, f] : mapped_files())
        if (static_cast<const unsigned char*>(p) >= f.data && static_cast<const unsigned char*>(p) < f.data + f.size)
            return true;
    return false;
}

void* toolkit_alloc(std::size_t size, void*) { return std::malloc(size); }
void toolkit_free(void* p, void*) {
    if (p && !in_mapped_file(p)) std::free(p);
}

std::optional<MappedFile> map_file(const std::string& path) {
    std::lock_guard lock(mapped_mutex_ref());
    auto& files = mapped_files();
    if (auto it = files.find(path); it != files.end()) return it->second;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return std::nullopt;
    }
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return std::nullopt;
    MappedFile f{static_cast<const unsigned char*>(p), static_cast<std::size_t>(st.st_size)};
    files.emplace(path, f);
    return f;
}

// Gives back the pages of every mapped font file; they are read again when next touched.
void release_mapped_pages() {
    std::lock_guard lock(mapped_mutex_ref());
    for (const auto& [path, f] : mapped_files())
        ::madvise(const_cast<unsigned char*>(f.data), f.size, MADV_DONTNEED);
}

// A face inside a mapped file, read with the same TrueType reader the atlas uses: checking
// coverage and metrics this way costs no allocation and opens nothing.
struct Face {
    MappedFile file;
    int index = 0;
    stbtt_fontinfo info{};
    bool ok = false;

    bool open(const std::optional<platform::FontFile>& found) {
        if (!found) return false;
        auto f = map_file(found->path.string());
        if (!f || f->size > static_cast<std::size_t>(INT32_MAX)) return false;
        int offset = stbtt_GetFontOffsetForIndex(f->data, found->index);
        if (offset < 0 || !stbtt_InitFont(&info, f->data, offset)) return false;
        file = *f;
        index = found->index;
        ok = true;
        return true;
    }
    bool covers(char32_t c) const { return ok && stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0; }
};

struct EmojiBitmap {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // premultiplied, as FreeType gives it
};

Fonts* g_fonts = nullptr;

enum Slot { BODY, SMALL, HEADING, BOLD, MONO, SLOTS };
constexpr std::array<const char*, SLOTS> SLOT_NAMES = {"body", "small", "heading", "bold", "mono"};

// What one font of the set holds or is about to.
struct Glyphs {
    std::vector<std::uint64_t> known = std::vector<std::uint64_t>(0x10000 / 64);  // built or pending
    std::set<char32_t> chars;    // drawn from the text face (or as the replacement mark: no face has them)
    std::set<char32_t> colour;   // drawn as colour pictures (private-use or BMP code points)
    std::set<char32_t> blank;    // drawn as nothing: an empty glyph of no width
    std::map<int, std::set<char32_t>> fallback;  // drawn from another installed face, by its index
    std::set<char32_t> pending;  // noted, not built yet
    ImVector<ImWchar> ranges;
    std::map<int, ImVector<ImWchar>> fallback_ranges;  // the atlas reads them again if it rebuilds

    bool has(char32_t c) const { return (known[c >> 6] >> (c & 63)) & 1; }
    void mark(char32_t c) { known[c >> 6] |= std::uint64_t{1} << (c & 63); }
};

// What the toolkit draws for a character its font lacks, when the font has it (else "?").
constexpr char32_t REPLACEMENT = 0xFFFD;

platform::FontStyle style_of(int slot) {
    return slot == BOLD ? platform::FontStyle::Bold
                        : slot == MONO ? platform::FontStyle::Monospace : platform::FontStyle::Regular;
}

constexpr const char* GLYPH_FILE = "glyphs.txt";
constexpr const char* GLYPH_FILE_HEADER = "glyphs 1";
constexpr std::size_t GLYPH_FILE_LIMIT = 256 * 1024;
// A first screen draws a few hundred characters; past this many per font the rest are left to
// be built when drawn, so an odd file cannot make a start slow.
constexpr std::size_t GLYPH_FILE_CHARS = 4096;

// The record files whose texts (labels, group names, events) a first screen shows, and the most
// characters taken from them: a folder of many scripts must not make a first start slow.
constexpr std::array<const char*, 3> RECORD_FILES = {"addresses.json", "groups.json", "events.json"};
constexpr std::size_t RECORD_CHARS = 1024;
// The fonts those texts are drawn in.
constexpr std::array<int, 3> RECORD_SLOTS = {BODY, SMALL, BOLD};

// The length of `s` less an incomplete UTF-8 sequence at its end, left for the next piece.
std::size_t whole_utf8_prefix(std::string_view s) {
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if (c < 0x80) return s.size();
        if (c >= 0xC0) {
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? s.size() - back : s.size();
        }
    }
    return s.size();
}

std::optional<std::filesystem::path> glyph_file() {
    auto dir = store::cache_dir();
    if (!dir) return std::nullopt;
    return *dir / GLYPH_FILE;
}

}  // namespace

struct Fonts::Impl {
    std::string ahead;  // built ahead on every start (build_ahead)
    bool faces_found = false;
    Face regular, bold, mono;
    FT_Library ft = nullptr;
    FT_Face emoji = nullptr;
    bool emoji_tried = false;
    std::array<Glyphs, SLOTS> glyphs;
    // Faces that draw what the Chinese and colour faces lack (Arabic, Hebrew, ₿, ...), opened
    // when first needed, and which of them draws a character in a style (-1: none).
    std::vector<Face> fallbacks;
    std::map<std::pair<platform::FontStyle, char32_t>, int> fallback_of;
    std::map<std::pair<char32_t, int>, std::vector<std::uint8_t>> scaled;
    FontSet set;
    std::size_t built_count = 0;
    std::thread worker;
    std::optional<std::string> first_screen;  // the glyph file's text for the first screen
    std::string loaded;                         // the glyph file's text as read at start

    ~Impl() {
        if (emoji) FT_Done_Face(emoji);
        if (ft) FT_Done_FreeType(ft);
    }

    void find_faces() {
        if (faces_found) return;
        faces_found = true;
        regular.open(platform::find_cjk_font(platform::FontStyle::Regular));
        if (!regular.ok) return;
        bold.open(platform::find_cjk_font(platform::FontStyle::Bold));
        mono.open(platform::find_cjk_font(platform::FontStyle::Monospace));
    }

    const Face& face_of(int slot) const {
        if (slot == BOLD && bold.ok) return bold;
        if (slot == MONO && mono.ok) return mono;
        return regular;
    }

    // The colour face is opened the first time a character needs it.
    bool emoji_covers(char32_t c) {
        if (!emoji_tried) {
            emoji_tried = true;
            auto found = platform::find_emoji_font();
            std::optional<MappedFile> f;
            if (found) f = map_file(found->path.string());
            if (f && FT_Init_FreeType(&ft) == 0 &&
                FT_New_Memory_Face(ft, f->data, static_cast<FT_Long>(f->size), found->index, &emoji) != 0)
                emoji = nullptr;
        }
        return emoji && FT_Get_Char_Index(emoji, c) != 0;
    }

    // True when the character is new to the font.
    bool note(int slot, char32_t cp) {
        if (cp < 0xA0) return false;  // ASCII is always built; controls never
        cp = ui_char(cp);
        Glyphs& g = glyphs[slot];
        if (cp > 0xFFFF || g.has(cp)) return false;
        g.mark(cp);
        g.pending.insert(cp);
        return true;
    }

    void note_all(int slot, std::string_view text) {
        while (!text.empty()) {
            if (static_cast<unsigned char>(text.front()) < 0x80) {
                text.remove_prefix(1);
                continue;
            }
            char32_t cp;
            text.remove_prefix(utf8_decode(text, cp));
            if (slot < 0) {
                for (int s = 0; s < SLOTS; ++s) note(s, cp);
            } else {
                note(slot, cp);
            }
        }
    }

    // The installed face fontconfig prefers for `cp` in a style, among those that can draw it;
    // -1 when none can.
    int fallback_face(platform::FontStyle style, char32_t cp) {
        auto key = std::make_pair(style, cp);
        if (auto it = fallback_of.find(key); it != fallback_of.end()) return it->second;
        int found = -1;
        for (const platform::FontFile& file : platform::find_fonts_covering(cp, style)) {
            Face face;
            if (!face.open(file)) continue;
            auto same = std::find_if(fallbacks.begin(), fallbacks.end(), [&](const Face& f) {
                return f.file.data == face.file.data && f.index == face.index;
            });
            if (same == fallbacks.end()) {
                if (em_per_line_of(face) <= 0) continue;
                same = fallbacks.insert(fallbacks.end(), face);
            }
            if (same->covers(cp)) {
                found = static_cast<int>(same - fallbacks.begin());
                break;
            }
        }
        fallback_of.emplace(key, found);
        return found;
    }

    // Sorts what was noted by what draws it: the font's own face, the colour face, another
    // installed face, or nothing at all.
    void sort_pending(int slot, const std::vector<char32_t>& mapped) {
        Glyphs& g = glyphs[slot];
        const Face& face = face_of(slot);
        bool lacking = false;  // a character no face has, drawn as the toolkit's replacement mark
        for (char32_t cp : g.pending) {
            // A mapped code point stands for an emoji or for a private-use character of the
            // text: drawn from the colour face when that has it, else as the replacement mark.
            const bool emoji = cp >= EMOJI_PUA_BASE && cp - EMOJI_PUA_BASE < mapped.size();
            const char32_t source = emoji ? mapped[cp - EMOJI_PUA_BASE] : cp;
            int other = -1;
            if (drawn_as_nothing(source)) {
                g.blank.insert(cp);
            } else if (emoji) {
                if (emoji_covers(source)) g.colour.insert(cp);
                else lacking = true;
            } else if (face.covers(cp)) {
                g.chars.insert(cp);
            } else if (emoji_covers(cp)) {
                g.colour.insert(cp);  // ✏, ⚙ and the like: no text glyph, but a colour one
            } else if (cp != REPLACEMENT && (other = fallback_face(style_of(slot), cp)) >= 0) {
                g.fallback[other].insert(cp);
            } else {
                g.chars.insert(cp);
                lacking = lacking || cp != REPLACEMENT;
            }
        }
        g.pending.clear();
        // The mark comes from another face only once a character needs it: looking for it at
        // every start would cost a font search that most runs never use.
        if (lacking && !face.covers(REPLACEMENT) && g.chars.erase(REPLACEMENT)) {
            int other = fallback_face(style_of(slot), REPLACEMENT);
            if (other >= 0) g.fallback[other].insert(REPLACEMENT);
            else g.chars.insert(REPLACEMENT);
        }
    }

    // The colour face's picture of a code point: RGBA, premultiplied as FreeType gives it.
    EmojiBitmap strike(char32_t cp) {
        EmojiBitmap bm;
        if (emoji && FT_Select_Size(emoji, 0) == 0 && FT_Load_Char(emoji, cp, FT_LOAD_COLOR) == 0 &&
            FT_Render_Glyph(emoji->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = emoji->glyph->bitmap;
            if (b.pixel_mode == FT_PIXEL_MODE_BGRA && b.width > 0 && b.rows > 0) {
                bm.w = static_cast<int>(b.width);
                bm.h = static_cast<int>(b.rows);
                bm.rgba.resize(static_cast<std::size_t>(bm.w) * bm.h * 4);
                for (int y = 0; y < bm.h; ++y) {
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
        return bm;
    }

    // The strike box-filtered into a size × size square (aspect kept, centred), un-premultiplied;
    // kept, so a rebuild for a newly typed character decodes no picture again.
    const std::vector<std::uint8_t>& emoji_pixels(char32_t cp, int size) {
        auto key = std::make_pair(cp, size);
        if (auto it = scaled.find(key); it != scaled.end()) return it->second;
        std::vector<std::uint8_t>& out = scaled[key];
        out.assign(static_cast<std::size_t>(size) * size * 4, 0);
        EmojiBitmap bm = strike(cp);
        if (bm.w == 0) return out;
        float scale = static_cast<float>(size) / static_cast<float>(std::max(bm.w, bm.h));
        int ow = std::max(1, static_cast<int>(std::lround(bm.w * scale)));
        int oh = std::max(1, static_cast<int>(std::lround(bm.h * scale)));
        int ox = (size - ow) / 2, oy = (size - oh) / 2;
        for (int y = 0; y < oh; ++y) {
            int sy0 = y * bm.h / oh, sy1 = std::max(sy0 + 1, (y + 1) * bm.h / oh);
            for (int x = 0; x < ow; ++x) {
                int sx0 = x * bm.w / ow, sx1 = std::max(sx0 + 1, (x + 1) * bm.w / ow);
                double acc[4] = {0, 0, 0, 0};
                int n = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx, ++n)
                        for (int k = 0; k < 4; ++k) acc[k] += bm.rgba[(static_cast<std::size_t>(sy) * bm.w + sx) * 4 + k];
                std::uint8_t* d = &out[(static_cast<std::size_t>(oy + y) * size + ox + x) * 4];
                double a = acc[3] / n;
                if (a <= 0.0) continue;
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<std::uint8_t>(std::clamp(acc[k] / n * 255.0 / a, 0.0, 255.0));
                d[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0, 255.0));
            }
        }
        return out;
    }

    // Pixel size of the em square for a toolkit font size: the toolkit sizes a font by its line
    // height (ascender − descender), which for the CJK faces is about 1.45 em.
    float em_for(float size_px) const {
        float em_per_line = em_per_line_of(regular);
        return em_per_line > 0 ? size_px * em_per_line : size_px;
    }

    // The em square over the line height of a face; 0 when its metrics make no sense.
    static float em_per_line_of(const Face& face) {
        if (!face.ok) return 0;
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&face.info, &asc, &desc, &gap);
        float per_unit = stbtt_ScaleForMappingEmToPixels(&face.info, 1.0f);
        if (asc - desc <= 0 || per_unit <= 0) return 0;
        return 1.0f / per_unit / static_cast<float>(asc - desc);
    }

    // The glyph file's text: each font's characters beyond ASCII, emoji as themselves, less
    // the program's own, which every start builds ahead anyway.
    std::string glyph_text() const {
        std::vector<char32_t> mapped = mapped_emoji();
        std::set<char32_t> own;
        for (std::string_view rest = program_characters(); !rest.empty();) {
            char32_t cp;
            rest.remove_prefix(utf8_decode(rest, cp));
            own.insert(cp);
        }
        std::string out = std::string(GLYPH_FILE_HEADER) + "\n";
        for (int s = 0; s < SLOTS; ++s) {
            out += SLOT_NAMES[s];
            out += ' ';
            std::set<char32_t> all;  // in code point order, emoji as themselves
            std::vector<const std::set<char32_t>*> parts = {&glyphs[s].chars, &glyphs[s].colour, &glyphs[s].blank,
                                                            &glyphs[s].pending};
            for (const auto& [face, chars] : glyphs[s].fallback) parts.push_back(&chars);
            for (const auto* part : parts)
                for (char32_t c : *part) {
                    const char32_t shown =
                        c >= EMOJI_PUA_BASE && c - EMOJI_PUA_BASE < mapped.size() ? mapped[c - EMOJI_PUA_BASE] : c;
                    if (!own.contains(shown)) all.insert(shown);
                }
            for (char32_t c : all) base::utf8_append(out, c);
            out += '\n';
        }
        return out;
    }

    // Notes the glyph file's characters; a file that is not one of ours is ignored.
    void read_glyph_file() {
        auto path = glyph_file();
        if (!path) return;
        std::ifstream in(*path, std::ios::binary);
        std::string text(GLYPH_FILE_LIMIT + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        if (text.size() > GLYPH_FILE_LIMIT || text.rfind(std::string(GLYPH_FILE_HEADER) + "\n", 0) != 0) return;
        loaded = text;
        std::string_view rest(text);
        while (!rest.empty()) {
            auto end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            auto space = line.find(' ');
            if (space == std::string_view::npos) continue;
            for (int s = 0; s < SLOTS; ++s) {
                if (line.substr(0, space) != SLOT_NAMES[s]) continue;
                std::string_view chars = line.substr(space + 1);
                for (std::size_t n = 0; n < GLYPH_FILE_CHARS && !chars.empty(); ++n) {
                    char32_t cp;
                    chars.remove_prefix(utf8_decode(chars, cp));
                    note(s, cp);
                }
            }
        }
    }

    // What a first start builds ahead beyond the program's own texts: the characters of the
    // data folder's record files. All of it is saved with the glyph set, so the next start
    // builds the same atlas and draws the same picture.
    void guess_first_screen() {
        std::size_t room = RECORD_CHARS;
        const std::filesystem::path dir = store::data_dir();
        for (const char* name : RECORD_FILES) note_record_file(dir / name, room);
    }

    // Notes the characters beyond ASCII of a record file, at most `room` new ones.
    // Its bytes are all that matters, so it is read in pieces and not parsed: a big events file
    // costs no memory. A file the store would not read (not a regular one, over its bound) is
    // left alone.
    void note_record_file(const std::filesystem::path& path, std::size_t& room) {
        if (room == 0) return;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) <= store::MAX_RECORD_FILE_BYTES) {
            std::string text;  // a piece, after the incomplete character the one before ended in
            std::vector<char> buf(std::size_t{1} << 16);
            std::size_t total = 0;
            while (room > 0) {
                const ssize_t n = ::read(fd, buf.data(), buf.size());
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                total += static_cast<std::size_t>(n);
                if (total > store::MAX_RECORD_FILE_BYTES) break;
                text.append(buf.data(), static_cast<std::size_t>(n));
                const std::size_t whole = whole_utf8_prefix(text);
                note_record_text(std::string_view(text).substr(0, whole), room);
                text.erase(0, whole);
            }
        }
        ::close(fd);
    }

    void note_record_text(std::string_view text, std::size_t& room) {
        while (!text.empty() && room > 0) {
            if (static_cast<unsigned char>(text.front()) < 0x80) {
                text.remove_prefix(1);
                continue;
            }
            char32_t cp;
            text.remove_prefix(utf8_decode(text, cp));
            bool fresh = false;
            for (int s : RECORD_SLOTS) fresh = note(s, cp) || fresh;
            if (fresh) --room;
        }
    }

    // A colour glyph's room in the atlas, painted once the atlas is built.
    struct ColourRoom {
        ImFont* font;
        char32_t cp;
        int rect;
        int em;
    };

    // Adds one slot's font to the atlas: the Chinese face (or the toolkit's own font) with the
    // slot's characters, other faces' glyphs merged in at the same em, and room for its colour
    // glyphs.
    ImFont* add_slot(ImFontAtlas* atlas, int s, float size, std::vector<ColourRoom>& rooms) {
        Glyphs& g = glyphs[s];
        g.ranges.clear();
        ImFontGlyphRangesBuilder rb;
        rb.AddRanges(std::array<ImWchar, 3>{0x20, 0x7E, 0}.data());
        for (char32_t c : g.chars) rb.AddChar(static_cast<ImWchar>(c));
        rb.BuildRanges(&g.ranges);
        built_count += g.chars.size() + g.colour.size() + g.blank.size();

        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.SizePixels = size;
        ImFont* font = nullptr;
        const Face& face = face_of(s);
        if (face.ok) {
            cfg.FontDataOwnedByAtlas = true;  // see toolkit_free: the mapping is never freed by it
            cfg.FontNo = face.index;
            std::snprintf(cfg.Name, sizeof cfg.Name, "cjk %s %.1f", SLOT_NAMES[s], size);
            font = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(face.file.data),
                                               static_cast<int>(face.file.size), size, &cfg, g.ranges.Data);
        }
        if (!font) font = atlas->AddFontDefault(&cfg);
        // Other faces' glyphs join the font at the same em, on its baseline.
        for (const auto& [index, chars] : g.fallback) {
            const Face& other = fallbacks[static_cast<std::size_t>(index)];
            ImFontGlyphRangesBuilder fb;
            for (char32_t c : chars) fb.AddChar(static_cast<ImWchar>(c));
            ImVector<ImWchar>& ranges = g.fallback_ranges[index];
            ranges.clear();
            fb.BuildRanges(&ranges);
            built_count += chars.size();
            ImFontConfig merge = cfg;
            merge.MergeMode = true;
            merge.FontDataOwnedByAtlas = true;
            merge.FontNo = other.index;
            merge.SizePixels = em_for(size) / em_per_line_of(other);
            std::snprintf(merge.Name, sizeof merge.Name, "other %s %.1f", SLOT_NAMES[s], size);
            atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(other.file.data), static_cast<int>(other.file.size),
                                        merge.SizePixels, &merge, ranges.Data);
        }
        int em = std::max(1, static_cast<int>(std::lround(em_for(size))));
        for (char32_t cp : g.colour) {
            int id = atlas->AddCustomRectFontGlyph(font, static_cast<ImWchar>(cp), em + 2, em + 2,
                                                   static_cast<float>(em + 1));
            rooms.push_back({font, cp, id, em});
        }
        return font;
    }

    // Paints the colour glyphs into the built atlas's pixels and sets them on their baselines.
    void paint_colour(ImFontAtlas* atlas, const std::vector<ColourRoom>& rooms, const std::vector<char32_t>& mapped) {
        unsigned char* pixels = nullptr;
        int tw = 0, th = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &tw, &th);
        for (const ColourRoom& p : rooms) {
            const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(p.rect);
            if (!r || !pixels) continue;
            char32_t source = p.cp;
            if (p.cp >= EMOJI_PUA_BASE && p.cp - EMOJI_PUA_BASE < mapped.size()) source = mapped[p.cp - EMOJI_PUA_BASE];
            // One transparent pixel around each picture keeps neighbours from bleeding in.
            const std::vector<std::uint8_t>& pic = emoji_pixels(source, p.em);
            for (int y = 0; y < p.em; ++y)
                std::memcpy(pixels + (static_cast<std::ptrdiff_t>(r->Y + 1 + y) * tw + r->X + 1) * 4,
                            &pic[static_cast<std::size_t>(y) * p.em * 4], static_cast<std::size_t>(p.em) * 4);
            auto* g = const_cast<ImFontGlyph*>(p.font->FindGlyphNoFallback(static_cast<ImWchar>(p.cp)));
            if (!g) continue;
            g->Colored = 1;
            // The ideographic em box sits from 0.88 em above the baseline to 0.12 em below it.
            float top = p.font->Ascent - 0.88f * static_cast<float>(p.em) - 1.0f;
            g->Y0 = std::round(top);
            g->Y1 = g->Y0 + static_cast<float>(p.em + 2);
        }
    }

    // Invisible characters get a glyph that draws nothing and takes no room; otherwise the
    // toolkit would draw its replacement mark. Added after the colour glyphs are set, since
    // adding moves the font's glyphs.
    void add_blank_glyphs(int s, ImFont* font) {
        if (glyphs[s].blank.empty()) return;
        for (char32_t cp : glyphs[s].blank) font->AddGlyph(nullptr, static_cast<ImWchar>(cp), 0, 0, 0, 0, 0, 0, 0, 0, 0);
        font->BuildLookupTable();
    }
};

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {
    ImGui::SetAllocatorFunctions(toolkit_alloc, toolkit_free);
    for (int s = 0; s < SLOTS; ++s)
        for (char32_t c = 0; c < 0x7F; ++c) impl_->glyphs[s].mark(c);
    // The toolkit draws this for a character its font lacks (and for bytes that are not UTF-8):
    // a mark of its own, not "?", which is text (see sort_pending for a face that lacks it). A
    // text cut to its room ends in "…" in whatever font it is drawn, so that is always built too:
    // a first screen that cut no text would otherwise leave it out of the glyph set it saves.
    impl_->note_all(-1, "\uFFFD\u2026");
}

Fonts::~Fonts() { wait(); }

void Fonts::note_text(std::string_view text) { impl_->note_all(-1, text); }

void Fonts::note_text(std::string_view text, const ImFont* font) {
    const FontSet& f = impl_->set;
    const std::array<const ImFont*, SLOTS> slots = {f.body, f.small, f.heading, f.bold, f.mono};
    int slot = -1;
    for (int s = 0; s < SLOTS && font; ++s)
        if (slots[s] == font) slot = s;
    impl_->note_all(slot, text);
}

bool Fonts::dirty() const {
    for (const Glyphs& g : impl_->glyphs)
        if (!g.pending.empty()) return true;
    return false;
}

const FontSet& Fonts::set() const { return impl_->set; }

bool Fonts::has_cjk() const {
    impl_->find_faces();
    return impl_->regular.ok;
}

std::size_t Fonts::glyph_count() const { return impl_->built_count; }

void Fonts::build(ImFontAtlas* atlas) {
    Impl& m = *impl_;
    m.find_faces();
    std::vector<char32_t> mapped = mapped_emoji();
    for (int s = 0; s < SLOTS; ++s) m.sort_pending(s, mapped);

    atlas->Clear();
    // The texture ends where the glyphs do: a height rounded up to a power of two can double it.
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    std::array<ImFont**, SLOTS> slots = {&m.set.body, &m.set.small, &m.set.heading, &m.set.bold, &m.set.mono};
    const std::array<float, SLOTS> sizes = {BODY_SIZE, SMALL_SIZE, HEADING_SIZE, BODY_SIZE, BODY_SIZE};
    std::vector<Impl::ColourRoom> rooms;
    m.built_count = 0;
    for (int s = 0; s < SLOTS; ++s) *slots[s] = m.add_slot(atlas, s, sizes[s], rooms);
    atlas->Build();
    m.paint_colour(atlas, rooms, mapped);
    for (int s = 0; s < SLOTS; ++s) m.add_blank_glyphs(s, *slots[s]);
    if (ImGui::GetCurrentContext() && ImGui::GetIO().Fonts == atlas) ImGui::GetIO().FontDefault = m.set.body;
}

void Fonts::release_build_memory(ImFontAtlas* atlas) {
    atlas->ClearTexData();
    release_mapped_pages();
}

void Fonts::build_ahead(std::string text) { impl_->ahead = std::move(text); }

void Fonts::start_building(ImFontAtlas* atlas) {
    Impl& m = *impl_;
    if (m.worker.joinable()) m.worker.join();
    m.worker = std::thread([this, atlas] {
        // Every text of the program's own, in every font: a tooltip, a menu or a dialog shown
        // for the first time draws in one frame, not in one that waits for the atlas.
        impl_->note_all(-1, program_characters());
        impl_->read_glyph_file();
        if (impl_->loaded.empty()) impl_->guess_first_screen();
        for (int s : RECORD_SLOTS) impl_->note_all(s, impl_->ahead);
        build(atlas);
        // The atlas holds the glyphs now: the font files' pages go before the window's own
        // memory (the OpenGL driver's) comes, not after, so the two never add up.
        release_mapped_pages();
    });
}

void Fonts::wait() {
    if (impl_->worker.joinable()) impl_->worker.join();
}

void Fonts::remember_first_screen() {
    if (!impl_->first_screen) impl_->first_screen = impl_->glyph_text();
}

void Fonts::save_glyph_set() {
    remember_first_screen();
    const std::string& text = *impl_->first_screen;
    if (text == impl_->loaded) return;
    auto path = glyph_file();
    if (!path) return;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    // A cache: when it cannot be written the next start only builds its glyphs a frame later.
    (void)store::write_file_atomically(*path, text);
}

Fonts* fonts() { return g_fonts; }
void set_fonts(Fonts* f) { g_fonts = f; }

void need_glyphs(std::string_view text) {
    if (!g_fonts) return;
    const ImFont* font = nullptr;
    if (ImGuiContext* ctx = ImGui::GetCurrentContext(); ctx && ctx->WithinFrameScope) font = ImGui::GetFont();
    g_fonts->note_text(text, font);
}

}  // namespace app
