// The virtual console's font through its system call, seen by a stand-in for
// the call: these machines have no virtual console.
#include "pc/terminal/console_font.h"

#include <cstring>
#include <gtest/gtest.h>
#include <linux/kd.h>
#include <vector>

namespace {

struct CallRec {
    unsigned Op, Width, Height, Charcount;
    std::vector<uint8_t> Data; // what a set passed
};

std::vector<CallRec> Calls;
// The console's current font as the stand-in reports it; Width 0: a read fails.
unsigned FontWidth, FontHeight, FontCount;
bool SetFails;

// Row y of glyph c in the console's current font: its leftmost byte, then the rest.
uint8_t ConsoleRow(unsigned c, unsigned y)
{
    return static_cast<uint8_t>(c * 7 + y * 3 + 1);
}

int FakeIoctl(int, unsigned long request, void* arg)
{
    EXPECT_EQ(request, static_cast<unsigned long>(KDFONTOP));
    auto* op = static_cast<console_font_op*>(arg);
    CallRec call{op->op, op->width, op->height, op->charcount, {}};
    if (op->op == KD_FONT_OP_SET) {
        call.Data.assign(op->data, op->data + op->charcount * 32);
        Calls.push_back(call);
        return SetFails ? -1 : 0;
    }
    Calls.push_back(call);
    if (FontWidth == 0 || FontCount > op->charcount || FontWidth > op->width)
        return -1;
    unsigned rowBytes = (FontWidth + 7) / 8;
    for (unsigned c = 0; c < FontCount; ++c)
        for (unsigned y = 0; y < FontHeight; ++y) {
            uint8_t* row = op->data + (c * 32 + y) * rowBytes;
            row[0] = ConsoleRow(c, y);
            for (unsigned b = 1; b < rowBytes; ++b)
                row[b] = 0xEE;
        }
    op->width = FontWidth;
    op->height = FontHeight;
    op->charcount = FontCount;
    return 0;
}

class ConsoleFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calls.clear();
        SetFails = false;
        ConsoleIoctl = FakeIoctl;
        for (int i = 0; i < 255 * 16; ++i)
            Glyphs[i] = static_cast<uint8_t>(i / 16 + 100);
    }
    void TearDown() override { ConsoleIoctl = Saved; }
    int (*Saved)(int, unsigned long, void*) = ConsoleIoctl;
    uint8_t Glyphs[255 * 16];
};

} // namespace

TEST_F(ConsoleFont, SetsAll256GlyphsOf8x16AndKeepsTheConsolesGlyph255)
{
    struct Case {
        const char* what;
        unsigned width, height, count;
        int rowsKept; // rows of the console's glyph 255 that reach the new font
    };
    const Case cases[] = {
        {"an 8x16 font of 256", 8, 16, 256, 16},
        {"an 8x8 font of 512", 8, 8, 512, 8},
        {"a 12x22 font of 512", 12, 22, 512, 16},
        {"a font that cannot be read", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls.clear();
        FontWidth = c.width;
        FontHeight = c.height;
        FontCount = c.count;
        EXPECT_TRUE(SetConsoleFont(5, Glyphs, 255));
        ASSERT_EQ(Calls.size(), 2u);
        EXPECT_EQ(Calls[0].Op, static_cast<unsigned>(KD_FONT_OP_GET));
        const CallRec& set = Calls[1];
        EXPECT_EQ(set.Op, static_cast<unsigned>(KD_FONT_OP_SET));
        EXPECT_EQ(set.Width, 8u);
        EXPECT_EQ(set.Height, 16u);
        EXPECT_EQ(set.Charcount, 256u);
        ASSERT_EQ(set.Data.size(), 256u * 32u);
        for (unsigned code : {0u, 65u, 254u})
            for (unsigned y = 0; y < 32; ++y)
                EXPECT_EQ(set.Data[code * 32 + y], y < 16 ? Glyphs[code * 16 + y] : 0)
                    << "code " << code << " row " << y;
        for (int y = 0; y < 32; ++y) {
            uint8_t want = y < c.rowsKept ? ConsoleRow(255, static_cast<unsigned>(y)) : 0;
            EXPECT_EQ(set.Data[255 * 32 + static_cast<unsigned>(y)], want) << "row " << y;
        }
    }
}

TEST_F(ConsoleFont, AFullFontNeedsNoReadAndARefusalIsReported)
{
    uint8_t full[256 * 16] = {};
    std::memcpy(full, Glyphs, sizeof Glyphs);
    full[255 * 16] = 0x81;
    EXPECT_TRUE(SetConsoleFont(5, full, 256));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Data[255 * 32], 0x81);
    SetFails = true;
    EXPECT_FALSE(SetConsoleFont(5, full, 256));
}

TEST(ConsoleFontNames, OnlyVirtualConsolesCount)
{
    struct Case {
        const char* name;
        bool console;
    };
    const Case cases[] = {
        {"/dev/tty1", true},   {"/dev/tty63", true},  {"/dev/tty0", true},   {"/dev/tty", false},
        {"/dev/ttyS0", false}, {"/dev/pts/3", false}, {"/dev/tty1x", false}, {"tty1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVirtualConsoleName(c.name), c.console) << c.name;
}
