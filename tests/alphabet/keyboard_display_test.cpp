// The on-screen keyboard display in the running editor: showing and hiding it with ^O D, the
// text window around it, what it shows in either alphabet, and typing from it with the mouse.
#include "alphabet/key_map.h"
#include "alphabet/keyboard_display.h"
#include "alphabet/program_dir.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// The keys the test map changes; a second translation of a click would turn A (shown as B)
// into C.
const std::map<char, uint8_t> TestMap = {{'a', 224}, {'A', 'B'}, {'B', 'C'}, {' ', 250}};
const std::string TestMapFile = "SCRIVEL.MAP\r\na 224\r\nA 66\r\nB 67\r\n  250\r\n";

// The keyboard as drawn, row by row, before translation.
const std::string Keys[4] = {
    " ` 1 2 3 4 5 6 7 8 9 0 - = \\      ~ ! @ # $ % ^ & * ( ) _ + | ",
    "    q w e r t y u i o p [ ]          Q W E R T Y U I O P { }  ",
    "     a s d f g h j k l ; '            A S D F G H J K L : \"   ",
    "      z x c v b n m , . /              Z X C V B N M < > ?    ",
};

// Row j of the display as it must look, through the test map when mapped; columns 63..80
// stay plain blanks.
std::string Expected(int j, bool mapped)
{
    std::string row = Keys[j - 1];
    if (mapped)
        for (char& c : row) {
            auto it = TestMap.find(c);
            if (it != TestMap.end())
                c = static_cast<char>(it->second);
        }
    return row + std::string(80 - row.size(), ' ');
}

uint8_t AttrOf(int row, int col)
{
    return static_cast<uint8_t>(VideoRam[(row - 1) * 80 + col - 1] >> 8);
}

bool RowInAttr(int row, uint8_t attr)
{
    for (int col = 1; col <= 80; ++col)
        if (AttrOf(row, col) != attr)
            return false;
    return true;
}

// The text of a window row as the screen shows it, and of a line (no trailing blanks).
std::string ShownText(int screenRow)
{
    return Trimmed(ScreenRowText(screenRow));
}

std::string LineText(int lineNo)
{
    return Trimmed(TextLine(lineNo));
}

// ^O and its second key, as one command.
void CtrlO(char key)
{
    HeadlessKey(CtrlKey('o'));
    HeadlessKey(CtrlKey(key));
    RunEditor();
}

// A left click on a 1-based cell.
void ClickAt(int row, int col)
{
    HeadlessMouse((col - 1) * 8, (row - 1) * 8, 1);
    HeadlessMouse((col - 1) * 8, (row - 1) * 8, 0);
    RunEditor();
}

class KeyboardDisplay : public ::testing::Test {
protected:
    // Starts the editor with the given key-map file in the program's directory (none when
    // empty).
    void Start(const std::string& keyMap)
    {
        Dir = MakeTempDir("kbd");
        ASSERT_FALSE(Dir.empty());
        if (!keyMap.empty()) {
            ASSERT_TRUE(WriteFileBytes(Dir + "/SCRIVEL.MAP", keyMap));
        }
        SetProgramDirForTest(Dir);
        StartEditor();
    }
    void TearDown() override
    {
        SetProgramDirForTest("");
        if (!Dir.empty())
            std::filesystem::remove_all(Dir);
        Dir.clear();
    }
    void ExpectDisplay(bool mapped)
    {
        for (int j = 1; j <= 4; ++j) {
            SCOPED_TRACE("display row " + std::to_string(j));
            EXPECT_EQ(ScreenRowText(2 + j), Expected(j, mapped));
            EXPECT_TRUE(RowInAttr(2 + j, KeyboardAttr));
        }
    }
    std::string Dir;
};

// The cursor's line is in the window and shown on its row, and the BIOS cursor is there.
::testing::AssertionResult CursorLineVisible(const std::string& curText)
{
    int rows = WinBottom - WinTop;
    if (CurRow < 1 || CurRow > rows)
        return ::testing::AssertionFailure() << "CurRow " << CurRow << " outside 1.." << rows;
    if (ShownText(WinTop + CurRow) != curText)
        return ::testing::AssertionFailure()
               << "row " << WinTop + CurRow << " shows \"" << ShownText(WinTop + CurRow)
               << "\", not \"" << curText << "\"";
    if (BiosCursorRow + 1 != WinTop + CurRow)
        return ::testing::AssertionFailure() << "the BIOS cursor is on row " << BiosCursorRow + 1;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(KeyboardDisplay, ShownAndHiddenAgainTheWindowKeepsTheCursorLineInView)
{
    struct Case {
        const char* what;
        int ups;         // Up presses from the last line
        int rowShown;    // CurRow while the display is shown
        int rowHidden;   // CurRow once it is hidden again
        bool sameScreen; // the text rows look exactly as before
    };
    // 40 lines and the empty 41st: the cursor starts on the window's last row, 23.
    const Case cases[] = {
        {"last row", 0, 19, 19, false},
        {"middle row", 13, 10, 10, true},
        {"fourth row", 19, 4, 4, true},
        {"top row", 22, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start("");
        for (int i = 1; i <= 40; ++i)
            TypeKeys("line " + std::to_string(i) + "\r");
        for (int i = 0; i < c.ups; ++i)
            PressKey(BiosKeyUp);
        std::string cur = LineText(41 - c.ups);
        ASSERT_EQ(CurRow, 23 - c.ups);
        ASSERT_TRUE(CursorLineVisible(cur));
        std::string before[26];
        for (int row = 1; row <= 25; ++row)
            before[row] = ScreenRowText(row);

        CtrlO('d');
        EXPECT_TRUE(KeyboardShown);
        EXPECT_EQ(WinTop, 6);
        EXPECT_EQ(WinBottom, 25);
        EXPECT_EQ(CurRow, c.rowShown);
        EXPECT_TRUE(CursorLineVisible(cur));
        ExpectDisplay(false);
        EXPECT_EQ(ScreenRowText(2), before[2]) << "the menu bar stays";

        CtrlO('d');
        EXPECT_FALSE(KeyboardShown);
        EXPECT_EQ(WinTop, 2);
        EXPECT_EQ(CurRow, c.rowHidden);
        EXPECT_TRUE(CursorLineVisible(cur));
        for (int row = 3; row <= 6; ++row)
            EXPECT_TRUE(RowInAttr(row, 0x0E)) << "row " << row << " is a text row again";
        // The window shows consecutive lines around the cursor's.
        int first = 41 - c.ups - (CurRow - 1);
        for (int row = 3; row <= 25; ++row)
            EXPECT_EQ(ShownText(row), LineText(first + row - 3)) << "row " << row;
        if (c.sameScreen) {
            for (int row = 2; row <= 25; ++row)
                EXPECT_EQ(ScreenRowText(row), before[row]) << "row " << row;
        }
        TearDown();
    }
}

TEST_F(KeyboardDisplay, WithoutAKeyMapBothAlphabetsShowThePlainKeys)
{
    Start("");
    CtrlO('d');
    ExpectDisplay(false);
    CtrlO('a');
    ExpectDisplay(false);
}

TEST_F(KeyboardDisplay, AlphabetSwitchRedrawsTheDisplayAtOnce)
{
    Start(TestMapFile);
    CtrlO('d');
    ExpectDisplay(false); // the editor starts in the plain alphabet
    for (bool mapped : {true, false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "plain");
        CtrlO('a');
        ExpectDisplay(mapped);
    }
    // The mapped space bar fills the gaps between the keys, not the columns past them.
    EXPECT_EQ(static_cast<uint8_t>(ScreenRowText(3)[0]), 250);
    EXPECT_EQ(ScreenRowText(3)[62], ' ');
}

TEST_F(KeyboardDisplay, AClickOnAShiftedCharacterTypesItAsShown)
{
    struct Case {
        const char* what;
        bool mapped;
        int row, col; // a cell of the display
        uint8_t typed;
    };
    // Row 5 holds "a" in column 6 and its shifted "A" 33 columns to the right.
    const Case cases[] = {
        {"plain, shifted A", false, 5, 39, 'A'},
        {"mapped, shifted A shown as B", true, 5, 39, 'B'},
        {"mapped, unshifted a", true, 5, 6, 224},
        {"mapped, shifted 1 (unmapped)", true, 3, 37, '!'},
        {"mapped, a gap filled by the space bar", true, 3, 3, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(TestMapFile);
        CtrlO('d');
        if (c.mapped) {
            CtrlO('a');
        }
        ASSERT_EQ(static_cast<uint8_t>(ScreenRowText(c.row)[static_cast<size_t>(c.col - 1)]),
                  c.typed)
            << "the cell shows what the click must type";
        ClickAt(c.row, c.col);
        EXPECT_EQ(TextLine(1), std::string(1, static_cast<char>(c.typed)));
        EXPECT_EQ(CurCol, 2);
        EXPECT_TRUE(KeyboardShown);
        ExpectDisplay(c.mapped);
        TearDown();
    }
}
