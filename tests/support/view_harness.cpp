/*
 * Draws toolkit frames for view tests without a window: each harness owns a context, but every
 * context shares one font set and atlas, built on first use and rebuilt whenever the fonts have
 * noted new characters. Each frame makes this context current, refreshes the atlas, and collects
 * the items the widget helpers log into log_. It then swaps them into last_, so find, labels and
 * point_at always read the last finished frame. Input helpers set IO fields and draw several
 * frames, so press, release and result each land in a frame of their own. settle repeats frames
 * until the layout stops moving, and fixture_app builds the small App the tests start from.
 */
#include "support/view_harness.h"

#include "app/draw/click_aim.h"
#include "app/draw/fonts.h"
#include "app/draw/settling.h"
#include "app/shell/new_app.h"
#include "zq_theme/apply.h"
#include "zq_theme/palette.h"

namespace viewtest {

namespace {

// The window's fonts and their atlas, shared by every context of the process: building the
// atlas takes a good part of a second.
struct SharedFonts {
    app::Fonts fonts;
    ImFontAtlas atlas;
    // Stays false until the first build, so the first harness builds the atlas even when nothing
    // is dirty.
    bool built = false;
};

SharedFonts& shared_fonts() {
    static SharedFonts f;
    return f;
}

// Characters noted since the last build (a user's text, typed text) join the atlas between
// frames, as the window does it.
void update_atlas() {
    SharedFonts& f = shared_fonts();
    // Rebuilds only when never built or when characters were noted since the last build;
    // FontDefault is set every time because each context has its own IO.
    if (!f.built || f.fonts.dirty()) {
        f.fonts.build(&f.atlas);
        f.built = true;
    }
    ImGui::GetIO().FontDefault = f.fonts.set().body;
}

}  // namespace

ViewHarness::ViewHarness(Screen screen) {
    SharedFonts& f = shared_fonts();
    // Every context points at the one static atlas, which outlives every harness because it has
    // static storage.
    ctx_ = ImGui::CreateContext(&f.atlas);
    app::aim_clicks(ctx_);
    ImGui::SetCurrentContext(ctx_);
    app::set_fonts(&f.fonts);
    update_atlas();
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log files, so a test reads nothing left by an earlier run and writes nothing.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(screen.width, screen.height);
    io.DeltaTime = 1.0f / 60.0f;
    // An identity map lets press() index KeysDown by the ImGuiKey value itself.
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    zq_theme::apply_theme(ctx_, nullptr);
    app::apply_text_style(screen.phone ? app::Layout::Phone : app::Layout::Desktop);
}

ViewHarness::~ViewHarness() {
    app::ui::set_item_log(nullptr);
    app::set_fonts(nullptr);
    ImGui::DestroyContext(ctx_);
}

void ViewHarness::draw(bool host_window) {
    // As in the window: a frame that drew a character its font lacked is drawn again at once
    // with the character built, so the items a test reads are laid out with their real glyphs.
    draw_once(host_window);
    // Draws one to five frames in all: at most four redraws, so fonts that stay dirty cannot loop
    // forever.
    for (int again = 0; again < 4 && shared_fonts().fonts.dirty(); ++again) draw_once(host_window);
}

void ViewHarness::draw_once(bool host_window) {
    ImGui::SetCurrentContext(ctx_);
    app::set_fonts(&shared_fonts().fonts);
    update_atlas();
    log_.items.clear();
    // The log is installed only for this frame, so drawing done outside the harness's frames is
    // not recorded here.
    app::ui::set_item_log(&log_);
    ImGui::NewFrame();
    if (host_window) {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->WorkPos);
        ImGui::SetNextWindowSize(vp->WorkSize);
        ImGui::Begin("##view", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBringToFrontOnFocus);
    }
    if (body_) body_();
    if (host_window) ImGui::End();
    ImGui::Render();
    app::ui::set_item_log(nullptr);
    // last_ now holds this frame's items; the older list left in log_ is cleared at the start of
    // the next frame.
    std::swap(last_, log_);
}

void ViewHarness::frame(Body body) {
    body_ = std::move(body);
    host_ = true;
    draw(true);
}

// Repeats the kept body, hosted or bare as the last frame(body) or bare_frame chose.
void ViewHarness::frame() { draw(host_); }

void ViewHarness::bare_frame(Body body) {
    body_ = std::move(body);
    host_ = false;
    draw(false);
}

int ViewHarness::settle() {
    ImGui::SetCurrentContext(ctx_);
    // Discards a request left over from earlier frames, so only requests made during settle's own
    // frames count.
    app::settling::take_another_frame_request();
    app::settling::Layout before = app::settling::frame_layout();
    for (int n = 1;; ++n) {
        frame();
        app::settling::Layout after = app::settling::frame_layout();
        const bool asked = app::settling::take_another_frame_request();
        // For example, if frame 1 moves the layout and frame 2 matches it with no request, this
        // returns 2; a layout that never settles returns 24.
        if ((after == before && !asked) || n == 24) return n;
        before = std::move(after);
    }
}

const DrawnItem* ViewHarness::find(std::string_view text, int nth) const {
    for (const DrawnItem& item : last_.items)
        if ((item.label == text || item.id == text) && nth-- == 0) return &item;
    return nullptr;
}

std::vector<std::string> ViewHarness::labels(app::ui::ItemKind kind) const {
    std::vector<std::string> out;
    for (const DrawnItem& item : last_.items)
        if (item.kind == kind) out.push_back(item.label);
    return out;
}

void ViewHarness::click_at(ImVec2 point, bool ctrl) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = point;
    // Half a second passes before each click, so that two clicks in a row on one spot are two
    // clicks and not a double-click.
    io.DeltaTime = 0.5f;
    frame();
    io.DeltaTime = 1.0f / 60.0f;
    // Ctrl goes down before the press frame and comes up only after the release frame, so it is
    // held for the whole click.
    io.KeyCtrl = ctrl;
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    io.KeyCtrl = false;
    frame();
}

void ViewHarness::double_click_at(ImVec2 point) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = point;
    io.DeltaTime = 0.5f;
    frame();
    // The first press comes 1/60 s after the pointer frame, the second 0.12 s after the first
    // release.
    for (float pause : {1.0f / 60.0f, 0.12f}) {
        io.DeltaTime = pause;
        io.MouseDown[0] = true;
        frame();
        io.DeltaTime = 1.0f / 60.0f;
        io.MouseDown[0] = false;
        frame();
    }
    frame();
}

bool ViewHarness::double_click(std::string_view text, int nth) {
    return point_at(text, nth, [&](ImVec2 p) { double_click_at(p); });
}

bool ViewHarness::point_at(std::string_view text, int nth, const std::function<void(ImVec2)>& act) {
    const DrawnItem* item = find(text, nth);
    if (!item || !item->visible) return false;
    // An item spanning x 100 to 200 and y 10 to 30 is hit at (150, 20).
    act(ImVec2((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2));
    return true;
}

bool ViewHarness::click(std::string_view text, int nth) {
    return point_at(text, nth, [&](ImVec2 p) { click_at(p); });
}

bool ViewHarness::ctrl_click(std::string_view text, int nth) {
    return point_at(text, nth, [&](ImVec2 p) { click_at(p, true); });
}

void ViewHarness::hover(ImVec2 point) {
    ImGui::GetIO().MousePos = point;
    frame();
}

bool ViewHarness::hover(std::string_view text, int nth) {
    return point_at(text, nth, [&](ImVec2 p) { hover(p); });
}

void ViewHarness::type(std::string_view text) {
    // Notes the characters first, so draw() rebuilds the atlas and redraws before the text is laid
    // out.
    app::need_glyphs(text);
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
    frame();
}

void ViewHarness::press(ImGuiKey key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = true;
    frame();
    io.KeysDown[key] = false;
    frame();
}

bool ViewHarness::type_into(std::string_view field, std::string_view text, int nth) {
    if (!ctrl_click(field, nth)) return false;
    type(text);
    // Enter ends the edit, so the drag field takes the typed value.
    press(ImGuiKey_Enter);
    return true;
}

int ViewHarness::replacement_marks() const {
    // The method is const but changes the current context, because GetDrawData reads whichever
    // context is current.
    ImGui::SetCurrentContext(ctx_);
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return 0;
    // A glyph is a quad whose first corner has the glyph's top-left texture point and whose
    // third has its bottom-right one.
    std::vector<const ImFontGlyph*> marks;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        if (font->FallbackGlyph) marks.push_back(font->FallbackGlyph);
    int n = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        // Requiring i + 2 < Size keeps v[i + 2] in range; every vertex whose texture point matches
        // a mark's top-left is tried as a quad's first corner.
        for (int i = 0; i + 2 < v.Size; ++i)
            for (const ImFontGlyph* g : marks)
                if (v[i].uv.x == g->U0 && v[i].uv.y == g->V0 && v[i + 2].uv.x == g->U1 && v[i + 2].uv.y == g->V1) ++n;
    }
    return n;
}

std::unique_ptr<app::App> fixture_app() {
    auto a = std::make_unique<app::App>();
    a->records.groups = {{"我的錢包", 1000000.0, false}, {"觀察名單", 500000.0, true}};
    a->records.addresses = {
        {"我的 BTC 收款", BTC, "我的錢包", false},
        {"冷錢包・以太坊", EVM, "我的錢包", true},
        {"交易所熱錢包", TRON, "觀察名單", false},
    };
    a->import_box.import_group = "我的錢包";
    return a;
}

}  // namespace viewtest
