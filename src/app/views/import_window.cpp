#include "app/views/import_window.h"

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "app/import/import_box.h"
#include "app/widgets/widgets.h"
#include "qr/pictures/clipboard_linux.h"
#include "store/addresses.h"

namespace app {

namespace {

namespace size = ui::size;
using zq_theme::WARNING;
using zq_theme::WEAK_TEXT;

constexpr float CONTENT_WIDTH = 640.0f;
constexpr float TARGET_GAP = 12.0f;
constexpr float BOX_ROWS = 10;
constexpr float COMBO_WIDTH = 180.0f;
// The result lines' room, in lines: what an import says most often fits (added, already listed,
// a refused line); more scroll within it.
constexpr int NOTICE_LINES = 3;

// The screen-snip button's text while idle or waiting.
std::string_view snip_button_text(bool waiting) { return waiting ? "✂ 等你截圖中…（按這裡取消）" : "✂ 截圖辨識"; }

// The combo box's list: a click on an entry makes it the target.
void group_combo_entries(const std::vector<GroupChoice>& entries, std::string& import_group) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const bool current = entries[i].name == import_group;
        if (ui::selectable(group_choice_text(entries[i]), current) && !current) import_group = entries[i].name;
        ImGui::PopID();
    }
}

// The group picker, 12 points of space and the sample button, which sets `sample`.
void import_target_row(App& app, bool& sample) {
    import_group_combo(app);
    ImGui::SameLine(0, TARGET_GAP);
    if (ui::button("👁 範例：遠古／名人地址", {.hover = "把幾個有名的公開地址放進匯入框，標成觀察群組（不算進你的資產），看看監看的樣子"}))
        sample = true;
}

// The box bound to `import_text`, in the look of a text field, 10 lines high; a longer text
// scrolls in it. It takes the keyboard when the window opens: what is typed at once lands in it.
void import_text_box(App& app) {
    const ImGuiStyle& s = ImGui::GetStyle();
    const ui::TextBoxLook look{
        .frame = {.fill = zq_theme::SUNKEN_BG,
                  .stroke_width = s.FrameBorderSize,
                  .stroke = zq_theme::BORDER,
                  .margin = {s.FramePadding.x, s.FramePadding.x, s.FramePadding.y, s.FramePadding.y},
                  .radius = s.FrameRounding},
        .empty = "把地址貼在這裡",
        .min_height = BOX_ROWS * size::BODY,
        .max_height = BOX_ROWS * size::BODY,
        .max_paste = MAX_IMPORT_TEXT_BYTES,
    };
    const bool opened = ui::shown_anew("##import_box");
    if (ui::text_box("##import_box", app.import_box.import_text, look, opened).paste_refused) refuse_big_paste(app);
}

// The result lines in a room of their own, as tall with none as with a few: the buttons below
// stay where the pointer is as lines come. New lines show from their first.
void import_notices(const std::vector<Notice>& notices) {
    const float room = NOTICE_LINES * ImGui::GetTextLineHeightWithSpacing() - ImGui::GetStyle().ItemSpacing.y;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("##import_notices", ImVec2(0, room), false);
    ImGui::PopStyleVar();
    std::size_t shown = notices.size();
    for (const Notice& notice : notices) shown = shown * 31 + std::hash<std::string>{}(notice.text);
    int* last = ImGui::GetStateStorage()->GetIntRef(ImGui::GetID("##shown"), 0);
    if (*last != static_cast<int>(shown)) ImGui::SetScrollY(0);
    *last = static_cast<int>(shown);
    for (const Notice& notice : notices) ui::wrapped(notice.text, ui::Paint::slot(notice.slot));
    ImGui::EndChild();
}

// "QR 碼：" and the picture file, clipboard picture and screen-snip buttons.
void import_qr_row(bool& image_file, bool& clipboard_image, const std::optional<SnipWait>& snip_wait,
                   bool& screen_snip) {
    ImGui::AlignTextToFramePadding();
    ui::label("QR 碼：", WEAK_TEXT);
    ImGui::SameLine();
    if (ui::button("🖼 從圖片檔讀…")) image_file = true;
    ImGui::SameLine();
    if (ui::button("📋 讀剪貼簿的圖", {.hover = "先在圖片上按右鍵「複製」，或" + qr::snip_advice() + "截圖"}))
        clipboard_image = true;
    ImGui::SameLine();
    if (ui::button(snip_button_text(snip_wait.has_value()),
                   {.hover = "叫出截圖工具，框住螢幕上的 QR 碼，放開就自動讀"}))
        screen_snip = true;
}

// "加入清單", "從文字檔讀入…" and, at the right end, "關閉".
void import_button_row(bool& add, bool& add_again, bool& text_file, bool& close) {
    if (ui::accent_button("加入清單")) {
        add = true;
        add_again = ui::second_press();
    }
    ImGui::SameLine();
    if (ui::button("從文字檔讀入…")) text_file = true;
    const ui::RowItem close_button{ui::button_size("關閉"), [&] {
                                       if (ui::button("關閉")) close = true;
                                   }};
    ui::right_to_left({&close_button, 1});
}

}  // namespace

const std::string_view SAMPLE_WATCH_LIST =
    "# 觀察：遠古與名人地址\n"
    "比特幣創世區塊\t1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa\n"
    "以太坊基金會\t0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe\n";

std::string import_target_name(std::string_view current, const std::vector<store::Group>& groups) {
    const std::string& fallback = store::default_group_name();
    if (current == fallback) return fallback;
    for (const store::Group& g : groups)
        if (g.name == current) return g.name;
    return fallback;
}

std::vector<GroupChoice> group_combo_choices(const std::vector<store::Group>& groups) {
    std::vector<GroupChoice> out;
    out.reserve(groups.size() + 1);
    for (const store::Group& g : groups) out.push_back({g.name, g.watch});
    const std::string& mine = store::default_group_name();
    if (std::none_of(out.begin(), out.end(), [&](const GroupChoice& c) { return c.name == mine; }))
        out.insert(out.begin(), GroupChoice{mine, false});
    return out;
}

std::string group_choice_text(const GroupChoice& choice) { return (choice.watch ? "👁 " : "📁 ") + choice.name; }

void import_window(App& app, ImportClicks& clicks) {
    ui::content_width(CONTENT_WIDTH);
    bool sample = false;
    ui::wrapped("每行一個地址，前面可以加備註（空白、逗號或 Tab 隔開）。例如：");
    ui::label("冷錢包 BTC\u3000bc1q……\n冷錢包 ETH\u30000x……", ui::mono(), WEAK_TEXT);
    ui::wrapped("0x 地址會一起查以太坊、BSC、Polygon；3 開頭的地址會一起查 BTC 與萊特幣。手機版分享出來的地址清單檔也可以直接讀入。",
                ui::sized(size::HINT), WEAK_TEXT);
    ui::space(4);
    import_target_row(app, sample);
    // At once, so that the box below already shows it.
    if (sample) append_import_text(app, SAMPLE_WATCH_LIST);
    ui::wrapped("一段文字裡也可以自己分組：在地址前面加一行「# 群組：卡A」或「# 觀察：鯨魚」", ui::sized(size::NOTE),
                WEAK_TEXT);
    import_text_box(app);
    import_qr_row(clicks.image_file, clicks.clipboard_image, app.import_box.snip_wait, clicks.screen_snip);
    ui::wrapped("也可以直接把 QR 圖片檔或地址清單檔拖進這個視窗。手機版「顯示 QR 碼」的畫面截圖也讀得到（備註一起帶過來）。",
                ui::sized(size::NOTE), WEAK_TEXT);
    ui::space(4);
    import_notices(app.import_box.import_notices);
    ui::space(4);
    import_button_row(clicks.add, clicks.add_again, clicks.text_file, clicks.close);
    ui::space(2);
    ui::wrapped("只需要「地址」（公開的收款地址）。千萬不要貼助記詞或私鑰——這支程式用不到，也不該出現在網路上。",
                ui::sized(size::HINT), WARNING);
}

void import_group_combo(App& app) {
    app.import_box.import_group = import_target_name(app.import_box.import_group, app.records.groups);
    ImGui::AlignTextToFramePadding();
    ui::label("加入到群組");
    ImGui::SameLine();
    const std::vector<GroupChoice> entries = group_combo_choices(app.records.groups);
    ImGui::SetNextItemWidth(std::min(COMBO_WIDTH, std::max(ImGui::GetContentRegionAvail().x, 1.0f)));
    ui::combo("##import_group", app.import_box.import_group, [&] { group_combo_entries(entries, app.import_box.import_group); });
}

}  // namespace app
