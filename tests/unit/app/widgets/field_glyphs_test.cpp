// A field shows its text from the first frame: the characters of the text it opens with get
// glyphs in its font even when nothing else on screen draws them.
#include <gtest/gtest.h>

#include <string>

#include "app/widgets/widgets.h"
#include "support/view_harness.h"

namespace ui = app::ui;

TEST(FieldGlyphs, OpeningTextIsDrawnWithItsOwnGlyphs) {
    viewtest::ViewHarness h;
    // Characters no other test of this program draws.
    std::string name = "鼴鼱";
    std::string notes = "鼯鼷";
    bool found = false;
    h.frame([&] {
        ui::text_field("##name", name);
        ui::text_box("##notes", notes, {});
        const ImFont* font = ImGui::GetFont();
        found = true;
        for (ImWchar c : {ImWchar(0x9F34), ImWchar(0x9F31), ImWchar(0x9F2F), ImWchar(0x9F37)})
            found = found && font->FindGlyphNoFallback(c) != nullptr;
    });
    EXPECT_TRUE(found);
}
