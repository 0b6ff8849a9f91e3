// The screenshot writer: a PNG that a reader of the format accepts.
#include "pc/headless/png_writer.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// The pixel rows of a PNG, as zlib inflates its image data.
std::string Inflated(const std::string& png)
{
    std::string data;
    for (size_t at = 8; at + 12 <= png.size();) {
        auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
        uint32_t n = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, "IDAT") == 0)
            data += png.substr(at + 8, n);
        at += 12 + n;
    }
    std::string raw(1 << 22, '\0');
    uLongf size = raw.size();
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK)
        return "not a zlib stream";
    raw.resize(size);
    return raw;
}

// A text screen's worth of pixels: rows that repeat, as a window of text has them.
std::vector<uint32_t> ScreenLike(int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i * 7919 % 13 == 0) ? 0xFFFF55 : (i / 640 % 16 == 0 ? 0x0000AA : 0);
    return pixels;
}

} // namespace

TEST(PngWriter, WritesSignatureChunksAndPixels)
{
    std::string dir = MakeTempDir("png");
    uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x123456};
    std::string path = dir + "/p.png";
    ASSERT_TRUE(WritePng(path.c_str(), pixels, 3, 2));
    std::string png = ReadFileBytes(path);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_NE(png.find("IDAT"), std::string::npos);
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    // A real reader of deflate gets the rows back: filter byte, then RGB.
    EXPECT_EQ(Inflated(png), std::string("\0\xFF\0\0\0\xFF\0\0\0\xFF"
                                         "\0\0\0\0\xFF\xFF\xFF\x12\x34\x56",
                                         20));
    EXPECT_FALSE(WritePng((dir + "/missing/p.png").c_str(), pixels, 3, 2));
}

TEST(PngWriter, AScreenIsSmallAndComesBackWhole)
{
    std::string dir = MakeTempDir("png");
    std::vector<uint32_t> pixels = ScreenLike(640, 400);
    std::string path = dir + "/screen.png";
    ASSERT_TRUE(WritePng(path.c_str(), pixels.data(), 640, 400));
    std::string png = ReadFileBytes(path);
    EXPECT_LT(png.size(), 640u * 400u * 3u / 4u);
    std::string raw = Inflated(png);
    ASSERT_EQ(raw.size(), 400u * (1 + 640 * 3));
    for (size_t y = 0; y < 400; ++y)
        for (size_t x = 0; x < 640; ++x) {
            size_t at = y * (1 + 640 * 3) + 1 + x * 3;
            uint32_t got = static_cast<uint32_t>(static_cast<uint8_t>(raw[at])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(raw[at + 1])) << 8 |
                           static_cast<uint8_t>(raw[at + 2]);
            ASSERT_EQ(got, pixels[y * 640 + x]) << x << "," << y;
        }
    std::filesystem::remove_all(dir);
}
