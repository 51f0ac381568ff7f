/*
 * Run the self-test's check blocks on their own and count what each appends to a CheckList. The
 * record-keeping blocks depend on a RecordState, whose folder_ready flag stays false by default.
 * Without it, every one of the record checks must be present and marked failed.
 */
#include <gtest/gtest.h>

#include "selftest/blocks.h"

namespace {

// Without a private folder the record checks must fail, never read or write anywhere else.
TEST(SelftestBlocks, RecordChecksFailWithoutPrivateFolder) {
    selftest::RecordState st;  // folder_ready false
    selftest::CheckList out;
    selftest::check_import_text(out, st);
    // Only what the next two blocks append is counted, so the import-text block's own count is not
    // fixed by this test.
    const std::size_t before = out.size();
    selftest::check_stored_records(out, st);
    selftest::check_history_csv(out, st);
    // Together, check_stored_records and check_history_csv must add five results even when they
    // cannot touch any file.
    ASSERT_EQ(out.size() - before, 5u);
    for (std::size_t i = before; i < out.size(); ++i) EXPECT_FALSE(out[i].passed) << out[i].name;
    // The first result after the import-text block is the address-list save read-back check.
    EXPECT_EQ(out[before].name, "地址清單存檔讀回");
}

// Every block adds its fixed number of results, passed or not.
TEST(SelftestBlocks, EachBlockAddsItsFixedCount) {
    selftest::RecordState st;
    struct Block {
        void (*run)(selftest::CheckList&);
        std::size_t count;
    } blocks[] = {{selftest::check_addresses, 18},     {selftest::check_number_texts, 5},
                  {selftest::check_price_key, 1},      {selftest::check_balance_alerts, 2},
                  {selftest::check_poisoning, 7},      {selftest::check_time, 2},
                  {selftest::check_prices, 9},         {selftest::check_transactions, 5}};
    // Each block gets a fresh list, so a count cannot include another block's results.
    for (const Block& b : blocks) {
        selftest::CheckList out;
        b.run(out);
        EXPECT_EQ(out.size(), b.count) << (out.empty() ? "" : out[0].name);
    }
    selftest::CheckList groups;
    // The group blocks take the RecordState as well, and still add their full count when no folder
    // is ready.
    selftest::check_groups(groups, st);
    EXPECT_EQ(groups.size(), 7u);
    selftest::CheckList watch;
    selftest::check_watch_groups(watch, st);
    EXPECT_EQ(watch.size(), 8u);
}

}  // namespace
