// The screenshot writer: a PNG that a reader of the format accepts.
#include "pc/png_writer.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>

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
    // Stored blocks keep the rows as they are: filter byte, then RGB.
    EXPECT_NE(png.find(std::string("\x00\xFF\x00\x00\x00\xFF\x00", 7)), std::string::npos);
    EXPECT_FALSE(WritePng((dir + "/missing/p.png").c_str(), pixels, 3, 2));
}
