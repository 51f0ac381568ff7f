// The history file's own reader and writer must agree exactly with the general JSON reader and
// writer plus the per-element rules; these tests compare the two ways on many texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "store/history.h"
#include "store/history_file.h"
#include "store/json_file.h"
#include "store/lenient.h"

namespace {

using nlohmann::json;
using store::History;

// The rules applied to a general JSON tree.
std::optional<History> reference_parse(std::string_view text) {
    // Returns nullopt only when the text is not JSON at all. Any other top-level value gives a
    // History, which is empty unless the value is an object.
    auto parsed = store::parse_json_text(text);
    if (!parsed) return std::nullopt;
    const json& v = *parsed;
    History h;
    if (!v.is_object()) return h;
    if (auto it = v.find("total"); it != v.end() && it->is_array()) {
        for (const auto& p : *it) {
            // A pair needs at least two elements, and any beyond the second are ignored. The time
            // must read as an int64 and the value as a number, or the pair is skipped.
            if (!p.is_array() || p.size() < 2) continue;
            auto t = store::lenient::int64_of(&p[0]);
            auto x = store::lenient::number_of(&p[1]);
            if (t && x) h.total.emplace_back(*t, *x);
        }
    }
    if (auto it = v.find("daily"); it != v.end() && it->is_object()) {
        for (const auto& [date, rows] : it->items()) {
            // The date entry is made before its rows are checked. So a date whose value is not an
            // array still appears, with no rows.
            auto& list = h.daily[date];
            if (!rows.is_array()) continue;
            for (const auto& r : rows) {
                // read_daily_row decides each row on its own; rows it rejects are left out.
                if (auto row = store::read_daily_row(r)) list.push_back(*row);
            }
        }
    }
    return h;
}

// Exact comparison, telling -0.0 from 0.0.
std::string fingerprint(const std::optional<History>& h) {
    if (!h) return "<none>";
    // Uses the fast writer. When it declines (as it does for invalid UTF-8, see below), the
    // general writer's text is used instead. A History both writers accept therefore always yields
    // the same text.
    auto text = store::history_file::serialize(*h);
    return text ? *text : store::json_text(store::history_json(*h));
}

// The seeds cover duplicate keys, escapes, integers and amounts at and past the 64-bit and 128-bit
// edges, and non-object tops. They also cover trailing text, malformed numbers, surrogate escapes,
// raw byte keys, deep nesting, and empty or truncated input.
const std::vector<std::string> SEEDS = {
    R"({"daily": {"2024-01-01": [["A", "btc", "BTC", 8, "+12", 3, "x"], ["B", "eth", "USDC.e", 6, "-5", null]],
        "2024-01-02": [], "x": {"a": 1}},
        "total": [[1, 2], [1.5, 1], [100], [-0, -0], [5, -0.0], [9223372036854775807, 1e308]]})",
    R"({"total": [[1, 1]], "total": [[2, 2]], "daily": {"d": [["a","b","c",1,"1",1]], "d": []}})",
    R"({"daily": {"\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t": [["\u0000", "é", "😀", 0, "0", 1e-400]]}, "total": []})",
    R"({"total": [[9223372036854775808, 1], [-9223372036854775808, 1], [-9223372036854775809, 1],
        [18446744073709551616, 1], [1, 18446744073709551616], [1, 123456789012345678901234567890]]})",
    R"({"daily": {"d": [["a","b","c",4294967295,"1"], ["a","b","c",4294967296,"1"], ["a","b","c",-0,"-0"],
        ["a","b","c",1e0,"1"], ["a","b","c",1,"170141183460469231731687303715884105727"],
        ["a","b","c",1,"-170141183460469231731687303715884105728"],
        ["a","b","c",1,"170141183460469231731687303715884105728"], ["a","b","c",1,"1e3"], ["a","b","c",1," 1"],
        ["a","b","c",1,"\u0031"], [1,"b","c",1,"1"], ["a","b","c",1,"1", "2"], ["a","b","c",1,"1",true]]}})",
    R"([1, {"total": [[1, 1]]}])",
    R"("just text")",
    R"({"total": [[1, 1e400]]})",
    R"({"total": [[1, 1]]} x)",
    "{\"daily\": {\"\xED\xA0\x80\": []}}",
    "{\"daily\": {\"\xC3\xA9\xF0\x9F\x98\x80\": []}}",
    R"({"total": [[01, 1]]})",
    R"({"total": [[1, 1.]]})",
    R"({"total": [[1, -]]})",
    R"({"daily": {"\ud800": []}})",
    R"({"daily": {"\udc00": []}})",
    R"({"daily": {"\ud800\u0041": []}})",
    R"({"a": [[[[[{"b": [true, false, null, {}, []]}]]]]], "total": [[3, 4E+2], [5, 6e-2]]})",
    "{\"total\"\t:\r\n[ [ 1 , 2 ] ] }",
    "",
    "{",
    "[[[[[[",
};

TEST(HistoryFile, ReaderAgreesWithTheGeneralReaderOnSeeds) {
    for (const auto& text : SEEDS) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fingerprint(store::history_file::parse(text)), fingerprint(reference_parse(text)));
    }
}

TEST(HistoryFile, ReaderAgreesWithTheGeneralReaderOnMutations) {
    // A fixed seed makes any failing text reproducible.
    std::mt19937 rng(20240101);
    const std::string alphabet = std::string("{}[],:\"\\ \n0123456789-+.eEtrufalsnx/bu") + '\0' +
                                 "\x1f\xC3\xA9\xED\xA0\xF4\x90\x80";
    int agreed_values = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = SEEDS[rng() % SEEDS.size()];
        // Each round applies one to three random inserts, erases or replacements to a seed.
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < edits; ++k) {
            // at may equal the size, so an insert can append at the end. Erase and replace skip
            // that position.
            std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
            char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
                case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
            }
        }
        auto ref = reference_parse(text);
        auto got = store::history_file::parse(text);
        // ASSERT stops at the first disagreement and prints the text that caused it.
        ASSERT_EQ(fingerprint(got), fingerprint(ref)) << "text: " << text;
        // Counts the rounds that the reference could read, so the check below shows that agreement
        // was not only on unreadable text.
        agreed_values += ref.has_value();
    }
    EXPECT_GT(agreed_values, 1000);  // the mutations still leave many readable files
}

TEST(HistoryFile, WithoutDailyOnlyTheTotalIsKept) {
    // The second argument set to false skips the daily part. The totals must still match the full
    // reader.
    auto h = store::history_file::parse(SEEDS[0], false);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->daily.empty());
    EXPECT_EQ(h->total, reference_parse(SEEDS[0])->total);
    // The skipped daily part must still be well-formed JSON: the bad literal inside it makes the
    // whole parse fail.
    EXPECT_FALSE(store::history_file::parse(R"({"total": [], "daily": {"d": [tru]}})", false));
}

TEST(HistoryFile, DeepNestingIsReadWithoutRecursion) {
    // 200000 balanced arrays under an ignored key must parse to an empty History. The same depth
    // left unclosed must fail, not crash.
    std::string deep = "{\"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    auto h = store::history_file::parse(deep);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->total.empty());
    EXPECT_FALSE(store::history_file::parse("{\"x\": " + std::string(200000, '[') + "}"));
}

TEST(HistoryFile, WriterMatchesTheGeneralWriterByteForByte) {
    std::mt19937_64 rng(7);
    // Edge doubles: both zeros, a subnormal, the largest double, NaN and infinity.
    const std::vector<double> doubles = {0.0, -0.0, 1.0, -1.5, 0.1, 1e15, 1e16, 1e20, 1e-5, 1e-7,
                                         123456789.125, 5e-324, std::numeric_limits<double>::max(),
                                         1000000.0, 32.5, NAN, INFINITY};
    const std::vector<std::string> texts = {"", "a", "0x" + std::string(40, 'f'), "青嵐 \"q\" \\ /",
                                            std::string("ctl\x01\x1f\x7f\b\f\n\r\t", 12), "😀é", "USDC.e"};
    for (int round = 0; round < 200; ++round) {
        History h;
        int points = static_cast<int>(rng() % 5);
        for (int i = 0; i < points; ++i) {
            double v = rng() % 3 == 0 ? doubles[rng() % doubles.size()]
                                      : std::ldexp(static_cast<double>(rng() % 1000000007), static_cast<int>(rng() % 80) - 40);
            // Timestamps span the whole int64 range, negatives included.
            h.total.emplace_back(static_cast<std::int64_t>(rng()), v);
        }
        int dates = static_cast<int>(rng() % 4);
        for (int d = 0; d < dates; ++d) {
            // Date keys can repeat across iterations, and then the rows of the later date are
            // appended to the same list.
            auto& rows = h.daily[texts[rng() % texts.size()] + std::to_string(d)];
            int n = static_cast<int>(rng() % 3);
            for (int i = 0; i < n; ++i) {
                // A full random 128-bit amount. Half the time it is replaced by a small value in
                // -500..499.
                base::i128 amount = (static_cast<base::i128>(rng()) << 64) | rng();
                if (rng() % 2) amount = static_cast<base::i128>(rng() % 1000) - 500;
                std::optional<double> price;
                if (rng() % 3) price = doubles[rng() % doubles.size()];
                rows.push_back({texts[rng() % texts.size()], "eth", texts[rng() % texts.size()],
                                static_cast<std::uint32_t>(rng()), amount, price});
            }
        }
        auto fast = store::history_file::serialize(h);
        ASSERT_TRUE(fast);
        // The fast writer must reproduce the general writer's output byte for byte.
        ASSERT_EQ(*fast, store::json_text(store::history_json(h))) << "round " << round;
    }
    // The 128-bit extremes, zero and minus one are checked on their own, since random draws rarely
    // hit them.
    for (base::i128 extreme : {base::I128_MIN, base::I128_MAX, base::i128(0), base::i128(-1)}) {
        History h;
        h.daily["d"] = {{"a", "b", "c", 1, extreme, std::nullopt}};
        EXPECT_EQ(store::history_file::serialize(h), store::json_text(store::history_json(h)));
    }
}

TEST(HistoryFile, InvalidUtf8IsLeftToTheGeneralWriter) {
    History h;
    h.daily["d"] = {{"bad\xFF", "eth", "ETH", 18, 1, std::nullopt}};
    // The fast writer declines a history holding a byte that is never valid UTF-8. The general
    // writer must still handle the same history without throwing.
    EXPECT_FALSE(store::history_file::serialize(h));
    EXPECT_NO_THROW(store::json_text(store::history_json(h)));
}

TEST(Amounts, SignedDecimalTextsReadAndWriteExactly) {
    struct Case {
        const char* text;
        std::optional<const char*> back;  // how it is written again, none when unreadable
    };
    // A leading plus and leading zeros are accepted and dropped, and "-0" is written as "0". One
    // past the signed 128-bit maximum is rejected. So are exponents, spaces, bare or doubled signs
    // and trailing letters.
    const std::vector<Case> cases = {
        {"0", "0"}, {"+5", "5"}, {"-0", "0"}, {"007", "7"},
        {"170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
        {"-170141183460469231731687303715884105728", "-170141183460469231731687303715884105728"},
        {"170141183460469231731687303715884105728", std::nullopt},
        {"999999999999999999999999999999999999999999", std::nullopt},
        {"10000000000000000000", "10000000000000000000"},
        {"-1234567890123456789012", "-1234567890123456789012"},
        {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"+-5", std::nullopt},
        {"12x", std::nullopt}, {"1e3", std::nullopt}, {" 1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = store::lenient::parse_signed_amount(c.text);
        ASSERT_EQ(v.has_value(), c.back.has_value());
        if (!v) continue;
        std::string out;
        store::lenient::append_amount(out, *v);
        EXPECT_EQ(out, *c.back);
        // append_amount must give the same text as base::i128_to_string.
        EXPECT_EQ(out, base::i128_to_string(*v));
    }
}

}  // namespace
