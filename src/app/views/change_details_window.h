// The body of the window "變動明細": the selected change, its explorer links and the address's
// recent transactions as the fetch left them, suspicious ones marked. The desktop and the phone
// layout both draw it. Changes no state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/draw/screen_rect.h"
#include "app/state/app_state.h"
#include "app/state/launch_options.h"
#include "chains/chain.h"
#include "store/records.h"
#include "txscan/records.h"
#include "zq_theme/palette.h"

namespace app {

// ---- What the window shows (pure) ----

// The note is in the error colour for an event of any kind, else in the main text colour.
zq_theme::Slot details_note_ink(const store::ChangeEvent& event);

// The explorer buttons: the address page on a known chain, the transaction page when the event
// also has a transaction id.
struct LinkButtons {
    bool address = false;
    bool tx = false;
};
LinkButtons link_buttons(chains::Chain chain, std::string_view txid);

// The failure line's text ("讀不到：" goes before it), or none while loading or once loaded. An
// event on no known chain has no fetch to wait for: it fails whatever the state says.
std::optional<std::string> fetch_failure(chains::Chain chain, const store::ChangeEvent& event,
                                         const TxFetchState& fetch);

// One transaction as its row shows it.
struct TxRowView {
    bool incoming = false;         // the recipient is the event's address
    bool suspicious = false;       // zero-value token transfer, unlisted coin or look-alike counterparty
    bool same_coin = true;         // in the event's coin
    std::string counterparty;      // sender of an incoming transaction, else recipient
    std::string time;              // local time, or "時間不明"
    std::string main;              // "轉入 1.5 USDT", "（非正牌代幣）", "　未確認"
    zq_theme::Slot main_ink = zq_theme::WARNING;
    std::string counterparty_line; // "來自 {}" / "轉給 {}"
    std::string txid;
};
TxRowView tx_row_view(const txscan::TxRecord& tx, std::string_view address, std::string_view symbol,
                      const std::vector<std::string>& own_addresses);

// The rows of the newest transactions, at most MAX_TX_ROWS: records without a time (unconfirmed)
// first, then the dated ones newest first; equal times keep their order.
inline constexpr std::size_t MAX_TX_ROWS = 40;
std::vector<TxRowView> tx_row_views(const std::vector<txscan::TxRecord>& txs, std::string_view address,
                                    std::string_view symbol, const std::vector<std::string>& own_addresses);

// ---- Drawing ----

void change_details_window(Layout layout, const ScreenRect& screen, const store::ChangeEvent& event,
                           chains::Chain chain, const TxFetchState& fetch, const std::vector<std::string>& own_addresses);

}  // namespace app
