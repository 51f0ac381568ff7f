/*
 * These tests drive qr::load_image_file with picture files written to a temporary folder, and
 * qr::is_image_path with bare path names. Each file test writes a file in some format, or with
 * some broken content, then loads it back. It checks either the grey image that comes back (size,
 * grey values, the texts decode_all finds) or the error text. On failure that error text always
 * begins with a fixed prefix, except for the missing-file and too-large cases. Each test removes
 * its folder at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "unit/qr/pictures.h"
#include "qr/decode.h"
#include "qr/pictures/picture_file.h"

namespace {

using qrtest::temp_dir;

// A payment link rather than a bare address, so a decode must return the whole text unchanged,
// query string included.
const std::string TEXT = "bitcoin:1BoatSLRHtKNngkdXEeobR76b53LETtpyT?amount=0.01";

// A code on a larger canvas, so the decoder has to find it.
qr::GrayImage sample_picture() {
    // The background grey of 230 is also the value the transparency test expects back at pixel 0.
    auto canvas = qrtest::blank(420, 300, 230);
    // Scale 5 pasted at (60, 20) leaves a plain margin on every side, so the decoder has to locate
    // the code instead of reading an image that is all code.
    qrtest::paste(canvas, qrtest::code(TEXT, 5), 60, 20);
    return canvas;
}

// A PictureResult holds either the decoded image or an error string; this gives null when it holds
// the error.
const qr::GrayImage* image_of(const qr::PictureResult& r) { return std::get_if<qr::GrayImage>(&r); }
// Gives an empty string for a successful result, so the message streamed after a passing ASSERT is
// empty.
std::string error_of(const qr::PictureResult& r) {
    auto* e = std::get_if<std::string>(&r);
    return e ? *e : std::string();
}

// Extensions are matched without regard to case ("b.JPG"). A .jfif file is read as JPEG and an
// .apng file as PNG, although is_image_path rejects both names below.
TEST(PictureFile, EveryFormatDecodesToTheSamePicture) {
    auto dir = temp_dir("formats");
    const auto picture = sample_picture();
    struct Case {
        const char* name;
        bool (*write)(const std::string&, const qr::GrayImage&);
        bool exact;  // lossless formats keep every grey value
    };
    const Case cases[] = {
        {"a.png", [](const std::string& p, const qr::GrayImage& i) { return qrtest::write_png(p, i); }, true},
        {"b.JPG", qrtest::write_jpeg, false},
        {"c.jpeg", qrtest::write_jpeg, false},
        {"d.jfif", qrtest::write_jpeg, false},
        {"e.gif", qrtest::write_gif, true},
        {"f.bmp", qrtest::write_bmp, true},
        {"g.webp", [](const std::string& p, const qr::GrayImage& i) { return qrtest::write_webp(p, i); }, true},
        {"h.apng", [](const std::string& p, const qr::GrayImage& i) { return qrtest::write_png(p, i); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        ASSERT_TRUE(c.write(path, picture));
        auto result = qr::load_image_file(path);
        const auto* img = image_of(result);
        ASSERT_NE(img, nullptr) << error_of(result);
        EXPECT_EQ(img->width, picture.width);
        EXPECT_EQ(img->height, picture.height);
        // JPEG is lossy, so for it only the size and the decoded text are compared, not the grey
        // values.
        if (c.exact) EXPECT_EQ(img->pixels, picture.pixels);
        // Exactly one text must come back, so a code found twice or a stray extra read would fail
        // here.
        EXPECT_EQ(qr::decode_all(*img), std::vector<std::string>{TEXT});
    }
    std::filesystem::remove_all(dir);
}

// Both formats carry an alpha channel here, and the loader must blend it against white before the
// decoder sees any grey values.
TEST(PictureFile, TransparentBackgroundIsLaidOnWhite) {
    auto dir = temp_dir("alpha");
    const auto picture = sample_picture();
    const std::string png = (dir / "clear.png").string(), webp = (dir / "clear.webp").string();
    // The trailing true asks the helper for a transparent version of the picture, which the check
    // at pixel 0 below depends on.
    ASSERT_TRUE(qrtest::write_png(png, picture, true));
    ASSERT_TRUE(qrtest::write_webp(webp, picture, true));
    for (const auto& path : {png, webp}) {
        SCOPED_TRACE(path);
        auto result = qr::load_image_file(path);
        const auto* img = image_of(result);
        ASSERT_NE(img, nullptr) << error_of(result);
        EXPECT_EQ(img->pixels[0], 230);  // alpha 25 black over white: 255 - 25
        EXPECT_EQ(qr::decode_all(*img), std::vector<std::string>{TEXT});
    }
    std::filesystem::remove_all(dir);
}

// Five RGBA pixels: pure red, pure green, pure blue, opaque white, and black with alpha 0. They
// must come back as 76, 149, 28, 255 and 255. The last pixel is fully transparent, so it is laid
// on white and reads 255 like the white one.
TEST(PictureFile, GreyUsesTheDecoderWeights) {
    auto dir = temp_dir("grey");
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0};
    const std::string path = (dir / "px.png").string();
    // write_png_file reports success as an empty optional and otherwise holds an error.
    ASSERT_EQ(qr::write_png_file(path, rgba, 5, 1), std::nullopt);
    auto result = qr::load_image_file(path);
    ASSERT_NE(image_of(result), nullptr) << error_of(result);
    EXPECT_EQ(image_of(result)->pixels, (std::vector<std::uint8_t>{76, 149, 28, 255, 255}));
    std::filesystem::remove_all(dir);
}

// Each case writes a real PNG's bytes, or a cut or empty copy of them, and expects the
// unreadable-picture prefix followed by some reason.
TEST(PictureFile, Failures) {
    auto dir = temp_dir("fail");
    const std::string good_png = (dir / "real.png").string();
    ASSERT_TRUE(qrtest::write_png(good_png, sample_picture()));
    const std::string png_bytes = qrtest::read_bytes(good_png);

    // Missing file: the system's description follows the fixed words.
    EXPECT_EQ(error_of(qr::load_image_file((dir / "nope.png").string())), "讀不到檔案：No such file or directory");

    struct Case {
        const char* name;
        std::string bytes;
        const char* prefix;
    };
    // "scan.tif", "noext" and ".png" carry no accepted image name. "wrong.jpg" hands PNG bytes to
    // the JPEG decoder. "broken.png" is cut after 60 bytes, and "empty.gif" has no bytes at all.
    const Case cases[] = {
        {"scan.tif", png_bytes, "看不懂這張圖片："},
        {"noext", png_bytes, "看不懂這張圖片："},
        {".png", png_bytes, "看不懂這張圖片："},
        {"wrong.jpg", png_bytes, "看不懂這張圖片："},  // the name picks the decoder
        {"broken.png", png_bytes.substr(0, 60), "看不懂這張圖片："},
        {"empty.gif", "", "看不懂這張圖片："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        qrtest::write_bytes(path, c.bytes);
        std::string err = error_of(qr::load_image_file(path));
        // rfind(prefix, 0) == 0 is a starts-with test: it searches for the prefix only at position
        // 0.
        EXPECT_EQ(err.rfind(c.prefix, 0), 0u) << err;
        EXPECT_GT(err.size(), std::string(c.prefix).size()) << "a reason follows the prefix";
    }

    // A folder named like a picture.
    std::filesystem::create_directories(dir / "folder.png");
    // A directory whose name passes the extension check must still fail as an unreadable picture,
    // not as a missing file.
    EXPECT_EQ(error_of(qr::load_image_file((dir / "folder.png").string())).rfind("看不懂這張圖片：", 0), 0u);
    std::filesystem::remove_all(dir);
}

// The limit is 60,000,000 bytes. The file is sized with resize_file, so no real picture content is
// needed: the over-limit file is refused by size alone.
TEST(PictureFile, SizeLimitsComeBeforeDecoding) {
    auto dir = temp_dir("limits");
    // Exactly the limit is still read (and then fails to decode); one byte more is refused.
    const std::string at_limit = (dir / "big.png").string(), over = (dir / "bigger.png").string();
    qrtest::write_bytes(at_limit, "x");
    // resize_file extends the one-byte file with zero bytes, so the at-limit file is a valid size
    // holding no valid picture.
    std::filesystem::resize_file(at_limit, 60'000'000);
    qrtest::write_bytes(over, "x");
    std::filesystem::resize_file(over, 60'000'001);
    // Unlike the other errors, the too-large message has no reason appended; it must match
    // exactly.
    EXPECT_EQ(error_of(qr::load_image_file(over)), "圖片檔太大");
    // At exactly 60,000,000 bytes the file passes the size check and fails later, in decoding.
    EXPECT_EQ(error_of(qr::load_image_file(at_limit)).rfind("看不懂這張圖片：", 0), 0u);

    // A small PNG whose header claims 20000 x 20000 pixels: refused before any pixel is made.
    std::string png = "\x89PNG\r\n\x1a\n";
    // Chunk length and type, followed by the 13 data bytes they announce.
    png += std::string("\0\0\0\x0dIHDR", 8);
    png += std::string("\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 13);
    png += std::string("\0\0\0\0", 4);
    const std::string huge = (dir / "huge.png").string();
    qrtest::write_bytes(huge, png);
    // The file is tiny, so the size limit does not apply; the refusal must come from the decoder
    // path with the usual prefix.
    std::string err = error_of(qr::load_image_file(huge));
    EXPECT_EQ(err.rfind("看不懂這張圖片：", 0), 0u) << err;
    std::filesystem::remove_all(dir);
}

// Only the final path component's last extension counts, compared without case. "dir.png/file",
// "a.png.txt" and "dir/" fail, and so do a bare ".png" and "..". The extensions jfif, tif and apng
// are not accepted by name.
TEST(PictureFile, ImagePathNames) {
    const std::pair<const char*, bool> cases[] = {
        {"a.png", true},         {"photo.JPEG", true},   {"x.y.webp", true},     {"/d/e.Gif", true},
        {"s.bmp", true},         {"s.jpg", true},        {"dir.png/file", false}, {".png", false},
        {"..", false},           {"a.jfif", false},      {"a.tif", false},       {"apng.apng", false},
        {"noext", false},        {"", false},            {"dir/", false},        {"a.png.txt", false},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(qr::is_image_path(path), want) << path;
}

}  // namespace
