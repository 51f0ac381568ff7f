/*
 * Draws the phone import screen from top to bottom: title bar, target-group combo, sample-list
 * button, three rows of wide buttons, the text box, notices, add buttons and notes. The button
 * flags of one frame are turned into an ImportClicks and given to handle_import_clicks with a
 * host. The host supplies the clipboard, file and dialog services.
 */
#include "mobile/import_screen.h"

#include <imgui.h>

#include "app/shell/host.h"
#include "app/state/import/import_box.h"
#include "app/state/import/import_clicks.h"
#include "app/views/import_window.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace {

namespace ui = app::ui;
namespace size = ui::size;
using namespace zq_theme;

// The minimum height of every wide_button.
constexpr float WIDE_BUTTON_HEIGHT = 44.0f;
constexpr float BOX_MIN_HEIGHT = 90.0f;
const ImVec2 ADD_BUTTON_MIN{120.0f, 42.0f};

// The look of the import box. "（空的）" is shown in the weak colour while the text is empty.
const ui::TextBoxLook BOX_LOOK{
    .frame = {.fill = RAISED_BG, .stroke_width = 1, .stroke = BORDER, .margin = ui::margin_all(8), .radius = 6},
    .text = ui::mono(size::HINT),
    .ink = TEXT,
    .empty = "（空的）",
    .empty_ink = WEAK_TEXT,
    .min_height = BOX_MIN_HEIGHT,
};

}  // namespace

// The real host is built once on first use and reused every frame after.
void import_screen(app::App& app, app::Actions&) {
    static const app::ImportHost host = app::real_import_host();
    import_screen(app, host);
}

void import_screen(app::App& app, const app::ImportHost& host) {
    import_top_bar(app.import_open, app.import_notices);
    ui::wrapped("先把地址放進下面的框，核對後按「加入清單」。", WEAK_TEXT);
    ui::space(4);
    mobile::import_group_combo(app);
    if (ui::small_button("👁 範例：遠古／名人地址（觀察組）")) app::append_import_text(app, app::SAMPLE_WATCH_LIST);
    ui::space(4);

    // Two buttons and the gap between them fill the row.
    const float half_width = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    // All flags start false each frame, so a click counts only in the frame it happened.
    bool scan = false, album = false, paste = false, manual_input = false, list_file = false;
    import_qr_buttons(scan, half_width, album);
    import_paste_buttons(paste, half_width, manual_input);
    import_list_file_button(list_file, half_width);
    // The desktop window's code paths, so the limits and messages are the same. There is no
    // camera here: "掃 QR 碼" reads a picture from the clipboard (a screenshot, a copied image).
    app::ImportClicks clicks;
    // Maps each button to its import source: scan to the clipboard image, album to an image file,
    // list_file to a text file. manual_input is not an import click; it goes to the text box
    // below.
    clicks.clipboard_image = scan;
    clicks.image_file = album;
    clicks.text_file = list_file;
    clicks.paste = paste;
    app::handle_import_clicks(app, clicks, true, host);

    ui::space(6);
    ui::text_box("##import_box", app.import_text, BOX_LOOK, manual_input);
    ui::wrapped("點框框可以修改、加備註（例如：冷錢包 BTC\u3000bc1q……）", ui::sized(size::SMALL), WEAK_TEXT);
    // Each notice is drawn in the colour of its own slot.
    for (const app::Notice& notice : app.import_notices) ui::wrapped(notice.text, ui::Paint::slot(notice.slot));
    ui::space(4);
    import_add_buttons(app);
    ui::space(8);
    ui::wrapped("0x 地址會一起查以太坊、BSC、Polygon；3 開頭的地址會一起查 BTC 與萊特幣。電腦版的「📱 用 QR 碼傳到手機」也可以直接掃，備註一起帶過來。",
                ui::sized(size::NOTE), WEAK_TEXT);
    ui::space(4);
    ui::wrapped("只需要「地址」（公開的收款地址）。千萬不要輸入助記詞或私鑰——這支 App 用不到。", ui::sized(size::HINT),
                WARNING);
}

void import_top_bar(bool& import_open, std::vector<app::Notice>& import_notices) {
    const char* const TITLE = "匯入／新增地址";
    const ui::TextStyle title_style = ui::strong(size::HEADER);
    const ui::RowItem title{ui::text_size(TITLE, title_style), [&] { ui::label(TITLE, title_style, ACCENT); }};
    // Going back also clears the notices, so reopening the screen starts without old messages.
    const ui::RowItem back{ui::button_size("返回"), [&] {
                               if (!ui::button("返回")) return;
                               import_open = false;
                               import_notices.clear();
                           }};
    ui::header_row({&title, 1}, {&back, 1});
}

void import_group_combo(app::App& app) { app::import_group_combo(app); }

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

void import_add_buttons(app::App& app) {
    if (ui::accent_button("加入清單", ui::strong(size::SECTION), ADD_BUTTON_MIN)) app::import_from_text(app);
    ImGui::SameLine();
    // Empties the text and drops the notices together.
    if (ui::button("清空")) {
        app.import_text.clear();
        app.import_notices.clear();
    }
}

// Text at the section size, at least `width` by 44 points.
bool wide_button(float width, std::string_view text) {
    return ui::button(text, {.text = ui::sized(size::SECTION), .min_size = ImVec2(width, WIDE_BUTTON_HEIGHT)});
}

}  // namespace mobile
