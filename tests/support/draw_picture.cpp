/*
 * Redraws the last ImGui frame in software so view tests can check pixels or keep a PNG without a
 * GPU. render_last_frame copies the draw lists, moves them so the display's top-left is pixel (0,
 * 0), and hands each indexed triangle to Canvas, which blends vertex colour times the font atlas
 * texel into a float RGB buffer. The buffer is then rounded to opaque 8-bit RGBA. keep_picture
 * writes such a picture only when AMBERVANE_VIEW_PICTURES names a folder.
 */
#include "support/draw_picture.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "qr/pictures/png_write.h"

namespace viewtest {

namespace {

// Float RGB buffer of width × height pixels, row by row, plus the RGBA font atlas that every
// triangle samples.
struct Canvas {
    int width, height;
    std::vector<float> rgb;  // 0..1
    const unsigned char* tex;
    int tex_w, tex_h;

    void triangle(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, const ImVec4& clip) {
        // Twice the signed area of p, q and (x, y); its sign tells which side of the line p→q the
        // point lies on.
        auto edge = [](const ImVec2& p, const ImVec2& q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const float area = edge(a.pos, b.pos, c.pos.x, c.pos.y);
        // Degenerate triangles would divide by zero below.
        if (std::fabs(area) < 1e-9f) return;
        // The pixel box is the triangle's bounds cut to both the canvas and the clip rect; a
        // triangle spanning x 10.2 to 20.7 visits columns 10 through 20.
        const int x0 = std::max({0, static_cast<int>(std::floor(std::min({a.pos.x, b.pos.x, c.pos.x}))),
                                 static_cast<int>(std::floor(clip.x))});
        const int y0 = std::max({0, static_cast<int>(std::floor(std::min({a.pos.y, b.pos.y, c.pos.y}))),
                                 static_cast<int>(std::floor(clip.y))});
        const int x1 = std::min({width, static_cast<int>(std::ceil(std::max({a.pos.x, b.pos.x, c.pos.x}))),
                                 static_cast<int>(std::ceil(clip.z))});
        const int y1 = std::min({height, static_cast<int>(std::ceil(std::max({a.pos.y, b.pos.y, c.pos.y}))),
                                 static_cast<int>(std::ceil(clip.w))});
        const ImVec4 ca = ImGui::ColorConvertU32ToFloat4(a.col), cb = ImGui::ColorConvertU32ToFloat4(b.col),
                     cc = ImGui::ColorConvertU32ToFloat4(c.col);
        for (int y = y0; y < y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            // Pixels are tested at their centres, and a centre on the clip edge still counts.
            if (py < clip.y || py > clip.w) continue;
            for (int x = x0; x < x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                if (px < clip.x || px > clip.z) continue;
                // Dividing by the signed area makes the weights positive inside the triangle
                // whichever way it winds.
                const float wa = edge(b.pos, c.pos, px, py) / area, wb = edge(c.pos, a.pos, px, py) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const float u = wa * a.uv.x + wb * b.uv.x + wc * c.uv.x;
                const float v = wa * a.uv.y + wb * b.uv.y + wc * c.uv.y;
                // Nearest texel, clamped so u or v of exactly 1 stays inside the atlas.
                const int tx = std::clamp(static_cast<int>(u * static_cast<float>(tex_w)), 0, tex_w - 1);
                const int ty = std::clamp(static_cast<int>(v * static_cast<float>(tex_h)), 0, tex_h - 1);
                const unsigned char* t = tex + (static_cast<std::size_t>(ty) * tex_w + tx) * 4;
                const float alpha = (wa * ca.w + wb * cb.w + wc * cc.w) * (t[3] / 255.0f);
                float* d = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                const float src[3] = {(wa * ca.x + wb * cb.x + wc * cc.x) * (t[0] / 255.0f),
                                      (wa * ca.y + wb * cb.y + wc * cc.y) * (t[1] / 255.0f),
                                      (wa * ca.z + wb * cb.z + wc * cc.z) * (t[2] / 255.0f)};
                // Straight alpha blending over what is already in the buffer, so triangles must be
                // drawn in list order.
                for (int k = 0; k < 3; ++k) d[k] = src[k] * alpha + d[k] * (1.0f - alpha);
            }
        }
    }
};

}  // namespace

// Rows of 4 bytes per pixel; x and y are not checked against width and height.
zq_theme::Rgba Picture::at(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Picture render_last_frame(zq_theme::Rgba clear) {
    Picture out;
    ImDrawData* data = ImGui::GetDrawData();
    // No valid draw data gives an empty picture.
    if (!data || !data->Valid) return out;
    out.width = static_cast<int>(data->DisplaySize.x);
    out.height = static_cast<int>(data->DisplaySize.y);
    Canvas canvas{out.width, out.height, {}, nullptr, 0, 0};
    canvas.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (std::size_t i = 0; i < canvas.rgb.size(); i += 3) {
        canvas.rgb[i] = clear.r / 255.0f;
        canvas.rgb[i + 1] = clear.g / 255.0f;
        canvas.rgb[i + 2] = clear.b / 255.0f;
    }
    unsigned char* tex = nullptr;
    // All commands are drawn with the font atlas as their texture; their own texture ids are not
    // read.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&tex, &canvas.tex_w, &canvas.tex_h);
    canvas.tex = tex;
    const ImVec2 origin = data->DisplayPos;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        std::vector<ImDrawVert> verts(list->VtxBuffer.begin(), list->VtxBuffer.end());
        // Moves vertices from display coordinates to canvas coordinates; the clip rect below is
        // moved the same way.
        for (ImDrawVert& v : verts) v.pos = ImVec2(v.pos.x - origin.x, v.pos.y - origin.y);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Callback commands are skipped, not drawn.
            if (cmd.UserCallback) continue;
            const ImVec4 clip(cmd.ClipRect.x - origin.x, cmd.ClipRect.y - origin.y, cmd.ClipRect.z - origin.x,
                              cmd.ClipRect.w - origin.y);
            // Indices come in groups of three from IdxOffset, and each is relative to the
            // command's VtxOffset.
            for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawIdx* idx = &list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
                canvas.triangle(verts[cmd.VtxOffset + idx[0]], verts[cmd.VtxOffset + idx[1]],
                                verts[cmd.VtxOffset + idx[2]], clip);
            }
        }
    }
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(out.width) * out.height; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            out.rgba[i * 4 + k] = static_cast<std::uint8_t>(std::lround(std::clamp(canvas.rgb[i * 3 + k], 0.0f, 1.0f) * 255));
        // Every pixel is written opaque.
        out.rgba[i * 4 + 3] = 255;
    }
    return out;
}

bool write_picture_png(const Picture& picture, const std::filesystem::path& path) {
    // A picture with no pixels is never written.
    if (picture.width <= 0 || picture.height <= 0) return false;
    // write_png_file signals success by a false result, hence the negation.
    return !qr::write_png_file(path, picture.rgba.data(), static_cast<std::size_t>(picture.width),
                               static_cast<std::size_t>(picture.height));
}

std::optional<std::filesystem::path> picture_folder() {
    const char* dir = std::getenv("AMBERVANE_VIEW_PICTURES");
    // An unset or empty variable turns picture keeping off.
    if (!dir || !*dir) return std::nullopt;
    return std::filesystem::path(dir);
}

bool keep_picture(const std::string& name) {
    const auto dir = picture_folder();
    if (!dir) return false;
    std::error_code ec;
    // A folder that cannot be made is ignored here; the write then fails and returns false.
    std::filesystem::create_directories(*dir, ec);
    return write_picture_png(render_last_frame(zq_theme::slot_color(zq_theme::PAGE_BG)), *dir / name);
}

}  // namespace viewtest
