/*
 * Decodes, validates, measures, re-encodes and trims UTF-8 text one code point at a time.
 * lead_byte and valid_prefix hold the rules for well-formed sequences, and utf8_decode_at applies
 * them at one position. Every other walk is built on utf8_decode_at. When a sequence is broken,
 * each caller decides whether to skip one byte, skip the broken prefix, or stop.
 */
#include "base/utf8.h"

namespace base {

namespace {

// The length of the sequence a lead byte starts and the range its second byte must lie in;
// false for a byte that starts no sequence of two or more bytes. The ranges rule out overlong
// forms, surrogates and code points above U+10FFFF.
bool lead_byte(unsigned char b, std::size_t& n, unsigned char& lo, unsigned char& hi) {
    // The second byte defaults to the continuation range, and only the leads E0, ED, F0 and F4
    // narrow it; E0 80 80 would be an overlong form, so E0 needs A0..BF.
    lo = 0x80;
    hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) n = 3, lo = 0xA0;
    else if (b == 0xED) n = 3, hi = 0x9F;
    else if (b >= 0xE1 && b <= 0xEF) n = 3;
    else if (b == 0xF0) n = 4, lo = 0x90;
    else if (b == 0xF4) n = 4, hi = 0x8F;
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else return false;
    return true;
}

// How many bytes at s[i] begin a well-formed sequence (at most its length).
std::size_t valid_prefix(std::string_view s, std::size_t i, std::size_t n, unsigned char lo, unsigned char hi) {
    std::size_t k = 1;
    for (; k < n && i + k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // Only the second byte gets the narrowed range, and later bytes need just the 10xxxxxx
        // form; a sequence cut off by the end of s stops k early.
        if (k == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) break;
    }
    return k;
}

}  // namespace

std::size_t utf8_decode_at(std::string_view s, std::size_t i, char32_t& cp) {
    if (i >= s.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t n = 0;
    unsigned char lo = 0, hi = 0;
    if (!lead_byte(b, n, lo, hi) || valid_prefix(s, i, n, lo, hi) != n) return 0;
    // Keeps the lead's payload bits, then shifts in six bits per continuation byte: E2 82 AC gives
    // (2 << 6 | 2) << 6 | 0x2C = 0x20AC.
    char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (p[k] & 0x3F);
    cp = c;
    return n;
}

std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        if (std::size_t n = utf8_decode_at(s, i, cp)) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        std::size_t n = 0;
        unsigned char lo = 0, hi = 0;
        // A broken sequence is skipped as its whole valid prefix, so E2 82 followed by 'A' gives
        // one U+FFFD and keeps the 'A'; a byte that starts nothing is skipped alone.
        i += lead_byte(static_cast<unsigned char>(s[i]), n, lo, hi) ? valid_prefix(s, i, n, lo, hi) : 1;
        utf8_append(out, 0xFFFD);
    }
    return out;
}

char32_t utf8_next(std::string_view s, std::size_t& i) {
    char32_t cp = 0;
    std::size_t n = utf8_decode_at(s, i, cp);
    if (n == 0) {
        // Unlike utf8_lossy, a broken multibyte prefix yields one U+FFFD per byte here.
        ++i;
        return 0xFFFD;
    }
    i += n;
    return cp;
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) utf8_next(s, i);
    return n;
}

std::string utf8_head(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    // Cuts at a boundary reached by utf8_next, so a well-formed multibyte character is never
    // split.
    for (std::size_t count = 0; count < n && i < s.size(); ++count) utf8_next(s, i);
    return std::string(s.substr(0, i));
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t n = utf8_decode_at(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void utf8_append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp = 0;
        std::size_t n = utf8_decode_at(text, begin, cp);
        if (n == 0 || !is_unicode_space(cp)) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // White space is at most 3 bytes long: find the sequence that ends right at `end`.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        char32_t cp = 0;
        std::size_t n = utf8_decode_at(text, start, cp);
        // The candidate must be well formed, end exactly at end and be white space; an invalid or
        // non-space tail stops trimming. For U+3000 (E3 80 80), start steps back over both 80
        // bytes to E3.
        if (n == 0 || start + n != end || !is_unicode_space(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace base
