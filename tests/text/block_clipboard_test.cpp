// ^K E and ^K P on the headless device, whose clipboard the test reads and fills: the block goes
// out as the UTF-8 of the font's characters and comes back as the same codes.
#include "pc/headless/headless_device.h"
#include "pc/machine/char_codes.h"
#include "pc/machine/chargen.h"
#include "pc/machine/cp437.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "support/machine_fixture.h"
#include "text/block.h"
#include "text/paste_step.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class BlockClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEditor();
        // A Greek font's table: 128 capital alpha, 152.. alpha beta gamma; 224, code page
        // 437's alpha, left as it was.
        for (int c = 0; c < 256; ++c)
            CharGenUnicode[c] = Cp437Unicode[c];
        CharGenUnicode[128] = U'\u0391';
        CharGenUnicode[152] = U'\u03B1';
        CharGenUnicode[153] = U'\u03B2';
        CharGenUnicode[154] = U'\u03B3';
        PublishCharCodes(CharGenUnicode, ++CharGenStamp);
    }
    void TearDown() override { CharGenReset(); }

    // Row 1 as the next idle step leaves it, without its trailing blanks.
    static std::string Notice()
    {
        ShowPasteNotice();
        return Trimmed(ScreenRowText(1));
    }
};

TEST_F(BlockClipboardTest, TheBlockGoesOutAsItsCharactersAndComesBackAsItsCodes)
{
    SetText({"\x98\x99\x9A abc", "\x80\xE0z tail"});
    PutCursor(1, 1);
    TypeKeys("\x0b"
             "b");
    PutCursor(2, 4);
    TypeKeys("\x0b"
             "k"
             "\x0b"
             "e");
    EXPECT_EQ(HeadlessClipboard(), "\u03B1\u03B2\u03B3 abc\n\u0391\u03B1z");
    EXPECT_EQ(Notice(), "Block copied to the clipboard: 2 lines, 10 characters; 1 pastes back "
                        "changed");
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"\x98\x99\x9A abc", "\x80\xE0z tail"}))
        << "the text stays as it was";

    // Pasted back at the end: code 224 comes back as the code the font gives alpha.
    PutCursor(2, 9);
    TypeKeys("\r");
    TypeKeys("\x0b"
             "p");
    ASSERT_EQ(TextLineCount(), 4);
    EXPECT_EQ(TextLine(3), "\x98\x99\x9A abc");
    EXPECT_EQ(Trimmed(TextLine(4)), "\x80\x98z");
}

TEST_F(BlockClipboardTest, WithoutAShownBlockNothingIsCopied)
{
    SetText({"abc"});
    HeadlessClipboard() = "before";
    TypeKeys("\x0b"
             "e");
    EXPECT_EQ(HeadlessClipboard(), "before");
    EXPECT_EQ(Notice(), "No block to copy: mark one with ^K B and ^K K");
    PutCursor(1, 1);
    TypeKeys("\x0b"
             "b");
    PutCursor(1, 3);
    TypeKeys("\x0b"
             "k"
             "\x0b"
             "h"
             "\x0b"
             "e");
    EXPECT_EQ(HeadlessClipboard(), "before") << "a hidden block is not copied";
}

} // namespace
