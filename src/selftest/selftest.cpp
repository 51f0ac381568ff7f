#include "selftest/selftest.h"

#include <filesystem>
#include <iostream>

#include "selftest/blocks.h"
#include "selftest/folder.h"
#include "selftest/qr_checks.h"
#include "selftest/report.h"
#include "store/data_dir.h"

namespace selftest {

int run_selftest() {
    CheckList results;
    RecordState st;

    check_addresses(results);
    check_number_texts(results);
    check_price_key(results);
    for (CheckResult& c : qr::run_qr_checks()) results.push_back(std::move(c));
    check_import_text(results, st);

    // From here on every record file lives in a private folder of this run, never in the
    // user's data folder.
    const std::string folder = selftest_folder_path();
    const bool created = !prepare_private_folder(folder).has_value();
    // The override is set even when the folder could not be made: nothing may fall back to the
    // user's folder. The record checks then fail without touching files.
    store::set_data_dir(folder);
    st.folder_ready = created && store::data_dir() == std::filesystem::path(folder);

    check_stored_records(results, st);
    check_balance_alerts(results);
    check_poisoning(results);
    check_time(results);
    check_history_csv(results, st);
    check_groups(results, st);
    check_watch_groups(results, st);
    check_prices(results);
    check_transactions(results);

    if (created) remove_folder(folder);
    return print_report(results, std::cout);
}

}  // namespace selftest
