/*
 * Reads and writes the text of "history.json" without building a general JSON tree. Reader walks
 * the text once with a pair of pointers: it keeps the "total" member and, when asked, the "daily"
 * member, and checks every other value's syntax while skipping it. Points and rows whose fields
 * are missing or of the wrong kind are dropped one by one, so only malformed JSON or trailing text
 * makes parse return none. Number records what number() saw, so callers choose an integer or a
 * float view. serialize writes the same two members, with each row and point spread one item per
 * line.
 */
#include "store/history_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "store/json_file.h"
#include "store/lenient.h"

namespace store::history_file {

namespace {

// ---------------------------------------------------------------- reading

struct Number {
    // begin and end span the number's text in the input, sign included; from_chars reads this span
    // when the number is not a 64-bit integer.
    const char* begin = nullptr;
    const char* end = nullptr;
    bool integer = false;        // no fraction, no exponent
    bool negative = false;
    bool fits_u64 = false;       // integer magnitude within 64 bits
    std::uint64_t magnitude = 0;
    double value = 0;            // the number as a 64-bit float

    // Negation is done in unsigned arithmetic, so "-9223372036854775808" (magnitude 2^63) yields
    // the int64 minimum without signed overflow.
    std::optional<std::int64_t> as_int64() const {
        if (!integer || !fits_u64) return std::nullopt;
        if (negative) {
            if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
            return static_cast<std::int64_t>(0 - magnitude);
        }
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    // A non-negative integer ("-0" included) within 32 bits.
    std::optional<std::uint32_t> as_u32() const {
        // A negative non-zero integer such as "-3" gives none; "-0" passes as 0.
        if (!integer || !fits_u64 || (negative && magnitude != 0)) return std::nullopt;
        if (magnitude > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(magnitude);
    }
};

class Reader {
public:
    // p_ and e_ point into the caller's text, which must outlive the reader: string_view_of can
    // hand out views into it.
    explicit Reader(std::string_view text) : p_(text.data()), e_(text.data() + text.size()) {}

    // A top-level value that is not an object is only syntax-checked and yields an empty History;
    // members other than "total" and "daily" are skipped the same way.
    std::optional<History> file(bool with_daily) {
        History h;
        ws();
        if (peek() == '{') {
            bool ok = object_members([&](const std::string& key) {
                if (key == "total") {  // a repeated member replaces the earlier one
                    h.total.clear();
                    return total(h.total);
                }
                if (key == "daily") {
                    h.daily.clear();
                    // Without with_daily the daily member is still checked, so a malformed daily
                    // section makes the whole file unreadable even when only totals are wanted.
                    return with_daily ? daily(h.daily) : skip_value();
                }
                return skip_value();
            });
            if (!ok) return std::nullopt;
        } else if (!skip_value()) {
            return std::nullopt;
        }
        ws();
        // Any text left after the top-level value (other than whitespace) makes the file
        // unreadable.
        if (p_ != e_) return std::nullopt;
        return h;
    }

private:
    const char* p_;
    const char* e_;

    // At the end of input peek gives '\0', which matches no token character, so callers see the
    // end as a mismatch without a separate check.
    char peek() const { return p_ < e_ ? *p_ : '\0'; }
    bool at_end() const { return p_ >= e_; }

    void ws() {
        for (;;) {
            // Indentation makes up most of the file: step over eight spaces at a time.
            while (e_ - p_ >= 8 && std::memcmp(p_, "        ", 8) == 0) p_ += 8;
            // Only the four JSON whitespace characters are skipped; anything else ends the run.
            if (p_ < e_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
                ++p_;
                continue;
            }
            return;
        }
    }

    // Whitespace is skipped before the character is compared, unlike literal, which matches at the
    // current position.
    bool expect(char c) {
        ws();
        if (at_end() || *p_ != c) return false;
        ++p_;
        return true;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(e_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    // At '{': calls member(key) with the reader just after the key's colon; member parses one value.
    template <class F>
    bool object_members(F&& member) {
        // The caller has already seen '{'; this steps over it.
        ++p_;
        ws();
        if (peek() == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            ws();
            // Keys must be strings followed by a colon; a trailing comma such as {"a":1,} fails
            // here, because the next thing after the comma is not '"'.
            if (peek() != '"' || !string(&key) || !expect(':')) return false;
            ws();
            // member is called with whitespace skipped, at the value's first character, and must
            // consume exactly one value.
            if (!member(key)) return false;
            ws();
            if (peek() == ',') {
                ++p_;
                continue;
            }
            if (peek() == '}') {
                ++p_;
                return true;
            }
            return false;
        }
    }

    // At '[': calls item(index) with the reader at the item; item parses one value.
    template <class F>
    bool array_items(F&& item) {
        // The index is passed so callers can treat each position differently, as total and row do.
        ++p_;
        ws();
        if (peek() == ']') {
            ++p_;
            return true;
        }
        for (std::size_t i = 0;; ++i) {
            ws();
            if (!item(i)) return false;
            ws();
            if (peek() == ',') {
                ++p_;
                continue;
            }
            if (peek() == ']') {
                ++p_;
                return true;
            }
            return false;
        }
    }

    // Gives -1 for any character that is not a hex digit.
    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Needs four hex digits; p_ advances only when all four are valid.
    bool hex4(unsigned& out) {
        if (e_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int d = hex(p_[i]);
            if (d < 0) return false;
            out = out * 16 + static_cast<unsigned>(d);
        }
        p_ += 4;
        return true;
    }

    // At '"': checks the string and, when out is given, stores its decoded text there.
    bool string(std::string* out) {
        // Runs of plain ASCII are copied with one append each, so only escapes and bytes from 0x80
        // up take the slower paths.
        ++p_;
        if (out) out->clear();
        for (;;) {
            const char* run = p_;
            while (p_ < e_) {
                auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            if (out) out->append(run, static_cast<std::size_t>(p_ - run));
            if (at_end()) return false;
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // A raw control character below 0x20 inside a string is not valid JSON, so the string
            // fails.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                char32_t cp = 0;
                // Bytes from 0x80 up must decode as one UTF-8 sequence; a length of 0 fails the
                // string, otherwise those n bytes are copied unchanged.
                std::size_t n = base::utf8_decode_at(std::string_view(p_, static_cast<std::size_t>(e_ - p_)), 0, cp);
                if (n == 0) return false;
                if (out) out->append(p_, n);
                p_ += n;
                continue;
            }
            // backslash
            ++p_;
            if (at_end()) return false;
            char esc = *p_++;
            char plain = 0;
            switch (esc) {
                case '"': plain = '"'; break;
                case '\\': plain = '\\'; break;
                case '/': plain = '/'; break;
                case 'b': plain = '\b'; break;
                case 'f': plain = '\f'; break;
                case 'n': plain = '\n'; break;
                case 'r': plain = '\r'; break;
                case 't': plain = '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    // A low surrogate with no high surrogate before it fails the string.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo = 0;
                        if (e_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    if (out) base::utf8_append(*out, cp);
                    // continue skips the push_back below, since the code point has already been
                    // appended as UTF-8.
                    continue;
                }
                // Any other escape letter is invalid JSON.
                default: return false;
            }
            if (out) out->push_back(plain);
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(Number& n) {
        n = Number{};
        n.begin = p_;
        if (peek() == '-') {
            n.negative = true;
            ++p_;
        }
        if (at_end() || !digit(*p_)) return false;
        const char* int_begin = p_;
        // A leading zero is a whole integer part, so in "012" the number ends after "0" and the
        // caller fails on the '1'.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < e_ && digit(*p_)) ++p_;
        }
        const char* int_end = p_;
        n.integer = true;
        if (peek() == '.') {
            ++p_;
            // A fraction needs at least one digit, so "1." fails.
            if (at_end() || !digit(*p_)) return false;
            while (p_ < e_ && digit(*p_)) ++p_;
            n.integer = false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++p_;
            if (peek() == '+' || peek() == '-') ++p_;
            // An exponent needs digits after its optional sign, so "1e" and "1e+" fail.
            if (at_end() || !digit(*p_)) return false;
            while (p_ < e_ && digit(*p_)) ++p_;
            n.integer = false;
        }
        n.end = p_;
        if (n.integer) {
            n.fits_u64 = true;
            for (const char* q = int_begin; q < int_end; ++q) {
                auto d = static_cast<std::uint64_t>(*q - '0');
                // Checks before multiplying that magnitude*10 + d stays within 64 bits:
                // "18446744073709551615" fits, while "18446744073709551616" stops at the last
                // digit, since 1844674407370955161 > (max - 6) / 10 = 1844674407370955160.
                if (n.magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
                    n.fits_u64 = false;
                    break;
                }
                n.magnitude = n.magnitude * 10 + d;
            }
        }
        if (n.integer && n.fits_u64) {
            // Exact conversion of the integer rounds the same way as reading its text.
            n.value = static_cast<double>(n.magnitude);
            if (n.negative && n.magnitude != 0) n.value = -n.value;  // "-0" is the integer 0
            return true;
        }
        // Fractions, exponents and integers beyond 64 bits are read from the text.
        auto r = std::from_chars(n.begin, n.end, n.value);
        if (r.ec == std::errc::result_out_of_range) {
            // Underflow reads as a tiny or zero value; only overflow makes the text unreadable.
            std::string token(n.begin, n.end);
            n.value = std::strtod(token.c_str(), nullptr);
        } else if (r.ec != std::errc() || r.ptr != n.end) {
            return false;
        }
        // Only finite values are accepted, so "1e400", which overflows to infinity, fails, while
        // "1e-400" reads as zero.
        return std::isfinite(n.value);
    }

    // The first character picks the kind of value; anything else is tried as a number, which fails
    // on characters such as '}' or ']'.
    bool scalar() {
        switch (peek()) {
            case '"': return string(nullptr);
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: {
                Number n;
                return number(n);
            }
        }
    }

    // Checks one value of any shape without keeping it; nesting is followed without recursion.
    bool skip_value() {
        // open holds one '{' or '[' per container still open, so deep nesting grows this vector
        // instead of the call stack.
        std::vector<char> open;
        for (;;) {
            ws();
            char c = peek();
            bool closed_empty = false;
            if (c == '{' || c == '[') {
                ++p_;
                ws();
                // An empty container is closed at once and counts as one complete value.
                if (peek() == (c == '{' ? '}' : ']')) {
                    ++p_;
                    closed_empty = true;
                } else {
                    open.push_back(c);
                    if (c == '{') {
                        // After '{' there must be a key and a colon before the first value.
                        if (peek() != '"' || !string(nullptr) || !expect(':')) return false;
                    }
                    continue;
                }
            }
            if (!closed_empty && !scalar()) return false;
            // After a complete value: close containers or move on to the next element.
            for (;;) {
                // With no container left open, the value that started the call is complete.
                if (open.empty()) return true;
                ws();
                char k = peek();
                if (k == ',') {
                    ++p_;
                    // A comma inside an object must be followed by the next key and its colon.
                    if (open.back() == '{') {
                        ws();
                        if (peek() != '"' || !string(nullptr) || !expect(':')) return false;
                    }
                    break;
                }
                if (k == (open.back() == '{' ? '}' : ']')) {
                    ++p_;
                    open.pop_back();
                    continue;
                }
                return false;
            }
        }
    }

    // A value that is not a number is checked and skipped, leaving out empty, so the point or row
    // is dropped later instead of failing the file.
    bool number_or_skip(std::optional<Number>& out) {
        char c = peek();
        if (c == '-' || digit(c)) {
            Number n;
            if (!number(n)) return false;
            out = n;
            return true;
        }
        return skip_value();
    }

    // At '"': the string's text, pointing into the input when it holds no escape.
    bool string_view_of(std::string_view& view, std::string& scratch) {
        // Fast path: a string with no escapes and no byte from 0x80 up is returned as a view into
        // the input, with no copy.
        const char* start = p_ + 1;
        const char* q = start;
        while (q < e_) {
            auto c = static_cast<unsigned char>(*q);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++q;
        }
        if (q < e_ && *q == '"') {
            view = std::string_view(start, static_cast<std::size_t>(q - start));
            p_ = q + 1;
            return true;
        }
        // Otherwise the decoded text goes into scratch and the view refers to it, so scratch must
        // outlive the view.
        if (!string(&scratch)) return false;
        view = scratch;
        return true;
    }

    // A value that is not a string is checked and skipped, leaving out empty.
    bool string_or_skip(std::optional<std::string>& out) {
        if (peek() == '"') {
            out.emplace();
            return string(&*out);
        }
        return skip_value();
    }

    // A total that is not an array is checked and skipped, leaving the list empty.
    bool total(std::vector<TotalPoint>& out) {
        if (peek() != '[') return skip_value();
        return array_items([&](std::size_t) {
            // A point that is not an array is skipped and leaves no entry.
            if (peek() != '[') return skip_value();
            std::optional<Number> t, v;
            std::size_t count = 0;
            bool ok = array_items([&](std::size_t i) {
                count = i + 1;
                if (i == 0) return number_or_skip(t);
                if (i == 1) return number_or_skip(v);
                return skip_value();
            });
            if (!ok) return false;
            // A point needs at least two items, both numbers, and a time that is an integer within
            // int64; [1.5, 100] is dropped, while items after the second are ignored.
            if (count >= 2 && t && v) {
                if (auto secs = t->as_int64()) out.emplace_back(*secs, v->value);
            }
            return true;
        });
    }

    // A daily member that is not an object is checked and skipped, leaving no dates.
    bool daily(DailyMap& out) {
        if (peek() != '{') return skip_value();
        return object_members([&](const std::string& date) {
            // A repeated date replaces its earlier rows; a date whose value is not an array still
            // appears, with no rows.
            auto& rows = out[date];
            rows.clear();
            if (peek() != '[') return skip_value();
            return array_items([&](std::size_t) { return row(rows); });
        });
    }

    // Positions 0 to 5 are address, chain, symbol, decimals, amount text and price; later items
    // are skipped.
    bool row(std::vector<DailyRow>& rows) {
        if (peek() != '[') return skip_value();
        std::optional<std::string> addr, chain, sym;
        std::optional<std::string_view> amount;
        std::string amount_scratch;
        std::optional<Number> dec, price;
        bool ok = array_items([&](std::size_t i) {
            switch (i) {
                case 0: return string_or_skip(addr);
                case 1: return string_or_skip(chain);
                case 2: return string_or_skip(sym);
                case 3: return number_or_skip(dec);
                case 4:
                    if (peek() != '"') return skip_value();
                    amount.emplace();
                    return string_view_of(*amount, amount_scratch);
                case 5: return number_or_skip(price);
                default: return skip_value();
            }
        });
        if (!ok) return false;
        // A row missing any of the first five fields is dropped without failing the file.
        if (!addr || !chain || !sym || !dec || !amount) return true;
        auto d = dec->as_u32();
        auto a = lenient::parse_signed_amount(*amount);
        // Decimals that are negative or beyond 32 bits, or an amount that does not parse, also
        // drop the row.
        if (!d || !a) return true;
        DailyRow r;
        r.addr = std::move(*addr);
        r.chain = std::move(*chain);
        r.sym = std::move(*sym);
        r.dec = *d;
        r.amount = *a;
        // A price that is null or not a number leaves the row without one.
        if (price) r.price = price->value;
        rows.push_back(std::move(r));
        return true;
    }
};

// ---------------------------------------------------------------- writing

void put_float(std::string& out, double v) {
    // A non-finite value is written as null, since JSON has no form for it.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // The general writer's own shortest round-trip form, so both writers agree byte for byte.
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(end - buf));
}

// 48 bytes hold the decimal text of any 64-bit integer with its sign.
template <class Int>
void put_int(std::string& out, Int v) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

// Returns none only when the text is not one well-formed JSON value.
std::optional<History> parse(std::string_view text, bool with_daily) {
    return Reader(text).file(with_daily);
}

// Writes "daily" before "total", dates in the map's order, with each row and each point split one
// item per line.
std::optional<std::string> serialize(const History& h) {
    std::string out;
    std::size_t rows = 0;
    for (const auto& [date, list] : h.daily) rows += list.size();
    // The reserve is a size estimate from the counts, so most of the text is appended without
    // reallocating.
    out.reserve(64 + h.total.size() * 48 + h.daily.size() * 32 + rows * 180);

    out += "{\n  \"daily\": ";
    if (h.daily.empty()) {
        out += "{}";
    } else {
        out += "{\n";
        std::size_t di = 0;
        for (const auto& [date, list] : h.daily) {
            out += "    ";
            // append_json_string can refuse a string; serialize then yields none, and
            // record_history_at writes through the general JSON writer instead.
            if (!append_json_string(out, date)) return std::nullopt;
            out += ": ";
            if (list.empty()) {
                out += "[]";
            } else {
                out += "[\n";
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const DailyRow& r = list[i];
                    out += "      [\n        ";
                    if (!append_json_string(out, r.addr)) return std::nullopt;
                    out += ",\n        ";
                    if (!append_json_string(out, r.chain)) return std::nullopt;
                    out += ",\n        ";
                    if (!append_json_string(out, r.sym)) return std::nullopt;
                    out += ",\n        ";
                    put_int(out, r.dec);
                    out += ",\n        \"";
                    // The amount is written as quoted text, the form row reads back with
                    // parse_signed_amount.
                    lenient::append_amount(out, r.amount);
                    out += "\",\n        ";
                    // A row without a price gets null at position 5.
                    if (r.price) put_float(out, *r.price);
                    else out += "null";
                    // Only the last row of a date goes without a trailing comma.
                    out += i + 1 < list.size() ? "\n      ],\n" : "\n      ]\n";
                }
                out += "    ]";
            }
            // di counts dates written so far, so the last one is followed by a bare newline
            // instead of a comma.
            out += ++di < h.daily.size() ? ",\n" : "\n";
        }
        out += "  }";
    }
    out += ",\n  \"total\": ";
    if (h.total.empty()) {
        out += "[]";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < h.total.size(); ++i) {
            out += "    [\n      ";
            // The time is written as an integer and the value in shortest float form, the shapes
            // total reads back.
            put_int(out, h.total[i].first);
            out += ",\n      ";
            put_float(out, h.total[i].second);
            out += i + 1 < h.total.size() ? "\n    ],\n" : "\n    ]\n";
        }
        out += "  ]";
    }
    out += "\n}";
    return out;
}

}  // namespace store::history_file
