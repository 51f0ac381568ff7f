#include "app/state/query/refresh_worker.h"

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/state/query/query_run.h"
#include "chains/address.h"
#include "chains/chain.h"
#include "chains/quote_checks.h"
#include "engine/suspicious.h"
#include "engine/texts.h"
#include "engine/tx_seen.h"

namespace app {

namespace {

using namespace std::chrono_literals;

constexpr auto AFTER_BALANCE = 120ms;

std::string unexpected_text(const std::exception* e) {
    std::string text = "查詢時發生意外錯誤";
    if (e && e->what() && *e->what()) text += std::string("：") + e->what();
    return text;
}

// Calls f and turns an escaping exception into an error text in the result's `error`.
template <typename Result, typename F>
Result guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        Result r;
        r.error = unexpected_text(&e);
        return r;
    } catch (...) {
        Result r;
        r.error = unexpected_text(nullptr);
        return r;
    }
}

void request_repaint(const std::function<void()>& repaint) {
    if (!repaint) return;
    try {
        repaint();
    } catch (...) {
    }
}

// A failed send is dropped: the UI side is gone and nothing depends on this message.
template <typename Msg>
void send_ignoring_failure(base::Sender<WorkerMsg>& sender, Msg msg) {
    try {
        (void)sender.send(WorkerMsg(std::move(msg)));
    } catch (...) {
    }
}

std::string scan_error_line(chains::Chain chain, const std::string& addr, const std::string& text) {
    return std::string(chains::chain_name(chain)) + " " + engine::short_addr(addr) + "：" + text;
}

std::string cursor_key(chains::Chain chain, const std::string& addr) {
    return std::string(chains::chain_row(chain).cursor_prefix) + addr;
}

// One (address, chain) pair of the transaction scan.
void scan_pair(const RefreshJob& job, const engine::OwnAddresses& own, const store::AddressEntry& entry,
               chains::Chain chain, engine::TxSeenState& state, ScanDone& out) {
    const std::string done_key = entry.addr + "|" + std::string(chains::chain_key(chain));
    const bool first_scan = state.done.count(done_key) == 0;
    const std::string ckey = cursor_key(chain, entry.addr);
    const auto cursor = state.cursors.find(ckey);
    const auto mode = cursor != state.cursors.end() ? txscan::TxScanMode::Incremental : txscan::TxScanMode::FirstScan;
    const std::uint64_t from_block = cursor != state.cursors.end() ? cursor->second : 0;

    const txscan::TxFetchResult result = job.services.recent_txs(chain, entry.addr, mode, from_block);
    if (const auto* err = std::get_if<txscan::Err>(&result)) {
        // The pair keeps its first-scan flag and no cursor moves, so the next run tries again.
        out.errors.push_back(scan_error_line(chain, entry.addr, err->text));
        return;
    }
    const std::vector<txscan::TxRecord>* txs = nullptr;
    if (const auto* ok = std::get_if<txscan::OkWithCursor>(&result)) {
        state.cursors[ckey] = ok->head;
        txs = &ok->txs;
    } else {
        txs = &std::get<txscan::Ok>(result).txs;
    }
    auto events = engine::detect_suspicious_txs(entry, chain, *txs, state, first_scan, own, job.services.now_unix());
    for (auto& ev : events) out.events.push_back(std::move(ev));
    state.done.insert(done_key);
}

ScanDone transaction_scan(const RefreshJob& job) {
    const auto& sv = job.services;
    ScanDone out;
    engine::TxSeenState state = engine::new_tx_seen_state();
    try {
        if (auto value = sv.read_tx_seen()) state = engine::tx_seen_from_json(*value);
    } catch (...) {
        state = engine::new_tx_seen_state();
    }
    try {
        const engine::OwnAddresses own(job.own_entries);
        for (const auto& entry : job.own_entries) {
            const auto cls = chains::classify_address(entry.addr);
            if (!cls.ok()) continue;
            for (auto chain : cls.chains) {
                try {
                    scan_pair(job, own, entry, chain, state, out);
                } catch (const std::exception& e) {
                    out.errors.push_back(scan_error_line(chain, entry.addr, unexpected_text(&e)));
                } catch (...) {
                    out.errors.push_back(scan_error_line(chain, entry.addr, unexpected_text(nullptr)));
                }
                sv.sleep(chains::chain_row(chain).after_tx_scan);
            }
        }
    } catch (...) {
        // Keep what was judged so far: it is written back and reported below.
    }
    // Written before ScanDone goes out, so the file is complete before the run can end.
    try {
        (void)sv.write_tx_seen(engine::tx_seen_to_json(state));
    } catch (...) {
    }
    return out;
}

// False when the UI side is gone (a balance reply could not be delivered).
bool run_refresh(RefreshJob& job) {
    const auto& sv = job.services;

    // Both exchanges are asked before either's quotes go out: each BitoPro quote is checked
    // against Binance's of the same coin, and one they contradict is not sent.
    auto bito = guarded<chains::BitoProTickers>([&] { return sv.bitopro_tickers(); });
    auto binance = guarded<chains::BinanceTickers>([&] { return sv.binance_tickers(); });
    if (bito.error) {
        send_ignoring_failure(job.sender, chains::BitoProPrices{{}, std::move(bito.error), {}});
    } else {
        std::vector<std::string> confirmed =
            chains::check_against_other_exchange(bito.prices, bito.stats, binance.error ? chains::PriceMap{} : binance.prices);
        send_ignoring_failure(job.sender, chains::BitoProPrices{std::move(bito.prices), std::nullopt, std::move(confirmed)});
        send_ignoring_failure(job.sender, BitoProStats{std::move(bito.stats)});
    }
    if (binance.error) {
        send_ignoring_failure(job.sender, BinanceQuotes{std::move(binance.error), {}, {}});
    } else {
        send_ignoring_failure(job.sender, BinanceQuotes{std::nullopt, std::move(binance.prices), std::move(binance.stats)});
    }
    request_repaint(job.repaint);

    // Per chain: when its last balance query started, for the chains that ask for spacing.
    std::array<std::optional<std::chrono::steady_clock::time_point>, chains::ALL_CHAINS.size()> last_start;
    for (auto& task : job.tasks) {
        const chains::ChainRow& row = chains::chain_row(task.chain);
        if (row.balance_spacing > 0ms) {
            auto& last = last_start[chains::chain_tag(row.chain)];
            if (last) {
                const auto since = sv.now() - *last;
                if (since < row.balance_spacing) sv.sleep(row.balance_spacing - since);
            }
            last = sv.now();
        }
        auto balances = guarded<chains::BalancesResult>([&] { return sv.balances(task.chain, task.addr); });
        BalanceReply reply{task.chain, std::move(task.addr), std::move(balances.error), std::move(balances.holdings)};
        if (!job.sender.send(WorkerMsg(std::move(reply)))) return false;
        request_repaint(job.repaint);
        sv.sleep(AFTER_BALANCE);
    }

    if (job.scan) send_ignoring_failure(job.sender, transaction_scan(job));
    return true;
}

}  // namespace

void refresh_worker(RefreshJob job) {
    if (job.start) {
        std::optional<RunPrepared> prepared;
        try {
            prepared = prepare_run(job);
        } catch (...) {
            return;  // the window sees the worker gone: the run was interrupted
        }
        const bool has_tasks = prepared->tasks > 0;
        if (!job.sender.send(WorkerMsg(std::move(*prepared)))) return;
        request_repaint(job.repaint);
        if (!has_tasks) return;  // no run: nothing follows
    }
    bool ui_gone = false;
    try {
        ui_gone = !run_refresh(job);
    } catch (...) {
        // Whatever broke, the UI still gets its final message below.
    }
    if (ui_gone) return;
    send_ignoring_failure(job.sender, CycleFinished{});
    request_repaint(job.repaint);
}

void recent_tx_worker(RecentTxJob job) {
    RecentTxReply reply = guarded<RecentTxReply>([&] {
        RecentTxReply r;
        auto result = job.services.recent_txs(job.chain, job.address, txscan::TxScanMode::FirstScan, 0);
        std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, txscan::Err>) {
                    r.error = std::move(v.text);
                } else {
                    r.txs = std::move(v.txs);  // an EVM log scan's head is of no use here
                }
            },
            result);
        return r;
    });
    try {
        (void)job.sender.send(std::move(reply));
    } catch (...) {
    }
    request_repaint(job.repaint);
}

}  // namespace app
