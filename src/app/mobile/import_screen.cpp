#include "app/mobile/import_screen.h"

#include <imgui.h>

#include <string_view>

#include "app/import/import_box.h"
#include "app/views/import_window.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace {

namespace ui = app::ui;
namespace size = ui::size;
using namespace zq_theme;

constexpr float WIDE_BUTTON_HEIGHT = 44.0f;
constexpr float BOX_MIN_HEIGHT = 90.0f;
const ImVec2 ADD_BUTTON_MIN{120.0f, 42.0f};

const ui::TextBoxLook BOX_LOOK{
    .frame = {.fill = RAISED_BG, .stroke_width = 1, .stroke = BORDER, .margin = ui::margin_all(8), .radius = 6},
    .text = ui::mono(size::HINT),
    .ink = TEXT,
    .empty = "（空的）",
    .empty_ink = WEAK_TEXT,
    .min_height = BOX_MIN_HEIGHT,
    .max_paste = app::MAX_IMPORT_TEXT_BYTES,
};

// A phone button: the text at 15 points, at least `width` × 44 points.
bool wide_button(float width, std::string_view text) {
    return ui::button(text, {.text = ui::sized(size::SECTION), .min_size = ImVec2(width, WIDE_BUTTON_HEIGHT)});
}

// The title and "返回", which sets `back`.
void import_top_bar(bool& back) {
    const char* const TITLE = "匯入／新增地址";
    const ui::TextStyle title_style = ui::strong(size::HEADER);
    const ui::RowItem title{ui::text_size(TITLE, title_style), [&] { ui::label(TITLE, title_style, ACCENT); }};
    const ui::RowItem back_button{ui::button_size("返回"), [&] {
                                      if (ui::button("返回")) back = true;
                                  }};
    ui::header_row({&title, 1}, {&back_button, 1});
}

// The rows of wide buttons, side by side, each `half_width` wide; each flag tells whether its
// button was clicked in this frame.
void import_qr_buttons(bool& scan, float half_width, bool& album) {
    scan = wide_button(half_width, "📷 掃 QR 碼");
    ImGui::SameLine();
    album = wide_button(half_width, "🖼 相簿圖片");
}

void import_paste_buttons(bool& paste, float half_width, bool& manual_input) {
    paste = wide_button(half_width, "📋 貼上");
    ImGui::SameLine();
    manual_input = wide_button(half_width, "✏ 手動輸入");
}

void import_list_file_button(bool& list_file, float half_width) { list_file = wide_button(half_width, "📄 地址清單檔"); }

// "加入清單", which sets `add` (and `add_again` for a double-click's second tap), and "清空",
// which empties the box and its notices at once.
void import_add_buttons(app::App& app, bool& add, bool& add_again) {
    if (ui::accent_button("加入清單", ui::strong(size::SECTION), ADD_BUTTON_MIN)) {
        add = true;
        add_again = ui::second_press();
    }
    ImGui::SameLine();
    if (ui::button("清空")) {
        app.import_box.import_text.clear();
        app.import_box.import_notices.clear();
    }
}

}  // namespace

void import_screen(app::App& app, app::ImportClicks& clicks) {
    import_top_bar(clicks.close);
    ui::wrapped("先把地址放進下面的框，核對後按「加入清單」。", WEAK_TEXT);
    ui::space(4);
    app::import_group_combo(app);
    if (ui::small_button("👁 範例：遠古／名人地址（觀察組）")) app::append_import_text(app, app::SAMPLE_WATCH_LIST);
    ui::space(4);

    // Two buttons and the gap between them fill the row.
    const float half_width = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    bool manual_input = false;
    import_qr_buttons(clicks.clipboard_image, half_width, clicks.image_file);
    import_paste_buttons(clicks.paste, half_width, manual_input);
    import_list_file_button(clicks.text_file, half_width);

    ui::space(6);
    if (ui::text_box("##import_box", app.import_box.import_text, BOX_LOOK, manual_input).paste_refused) app::refuse_big_paste(app);
    ui::wrapped("點框框可以修改、加備註（例如：冷錢包 BTC\u3000bc1q……）", ui::sized(size::SMALL), WEAK_TEXT);
    // The result line keeps its room while there is none: "加入清單" below stays where the finger is.
    for (const app::Notice& notice : app.import_box.import_notices) ui::wrapped(notice.text, ui::Paint::slot(notice.slot));
    if (app.import_box.import_notices.empty()) ui::kept_line({});
    ui::space(4);
    import_add_buttons(app, clicks.add, clicks.add_again);
    ui::space(8);
    ui::wrapped("0x 地址會一起查以太坊、BSC、Polygon；3 開頭的地址會一起查 BTC 與萊特幣。電腦版的「📱 用 QR 碼傳到手機」也可以直接掃，備註一起帶過來。",
                ui::sized(size::NOTE), WEAK_TEXT);
    ui::space(4);
    ui::wrapped("只需要「地址」（公開的收款地址）。千萬不要輸入助記詞或私鑰——這支 App 用不到。", ui::sized(size::HINT),
                WARNING);
}

}  // namespace mobile
