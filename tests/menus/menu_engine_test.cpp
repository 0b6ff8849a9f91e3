// The menu engine on its own menus: building, hot letters, navigation and the mouse.
#include "input/event_queue.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace {

class MenuEngine : public EditorTest {
protected:
    void TearDown() override
    {
        FreeMenu(Menu);
        Menu = nullptr;
    }
    MenuRec* Menu = nullptr;

    MenuRec* Pull(uint8_t height, uint8_t width)
    {
        Menu = new MenuRec{};
        BuildMenu(Menu, true, 3, 10, height, width, 0x1F, 0x1B, 1, ' ', false);
        return Menu;
    }
};

void NoHandler() {}

} // namespace

TEST_F(MenuEngine, HotLetterIsTheFirstCapitalUnlessAttributesAreEqual)
{
    struct Case {
        const char* what;
        const char* label;
        uint8_t textAttr, hotAttr;
        uint8_t hot;
        uint8_t hotCol;
    };
    const Case cases[] = {
        {"first capital", " scroll Down", 0x1F, 0x1B, 'D', 19},
        {"no capital", " word 12", 0x1F, 0x1B, 0, 0},
        {"equal attributes", " Word", 0x1F, 0x1F, 0, 0},
        {"digits never hot", " 2 Go", 0x1F, 0x1B, 'G', 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuItem* item = BuildItem(4, 11, c.textAttr, c.hotAttr, c.label);
        EXPECT_EQ(item->HotLetter, c.hot);
        EXPECT_EQ(item->HotCol, c.hotCol);
        delete item;
    }
}

TEST_F(MenuEngine, VerticalItemsArePaddedAndTheMenuStopsAtItsHeight)
{
    Pull(6, 16);
    for (int i = 0; i < 7; ++i)
        AddItem(Menu, 0x1F, 0x1B, i == 0 ? " Word" : " Other", NoHandler, "");
    EXPECT_EQ(Menu->Count, 6);
    EXPECT_EQ(Menu->First->Label, " Word           ");
    EXPECT_EQ(Menu->First->Row, 4);
    EXPECT_EQ(Menu->First->LabelCol, 11);
    EXPECT_EQ(Menu->Last->Row, 9);
    DrawMenu(Menu);
    HighlightItem(Menu->First, HighlightAttr);
    for (int col = 11; col <= 26; ++col)
        EXPECT_EQ(VideoRam[3 * 80 + col - 1] >> 8, HighlightAttr) << col;
    EXPECT_NE(VideoRam[3 * 80 + 26] >> 8, HighlightAttr);
    CloseMenu(Menu);
}

TEST_F(MenuEngine, LettersFindItemsOnlyAsMenuModeAllows)
{
    Pull(2, 10);
    AddItem(Menu, 0x1F, 0x1B, " Find", NoHandler, "");
    AddItem(Menu, 0x1F, 0x1B, " Next", NoHandler, "");
    struct Case {
        const char* what;
        bool menuMode;
        KeyCode code;
        bool found;
    };
    const Case cases[] = {
        {"Ctrl-F outside menus", false, 6, false}, {"Alt-F outside menus", false, 289, true},
        {"f outside menus", false, 'f', false},    {"Ctrl-F in menus", true, 6, true},
        {"Alt-F in menus", true, 289, true},       {"f in menus", true, 'f', true},
        {"F in menus", true, 'F', true},           {"F1 in menus", true, 315, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuActive = c.menuMode;
        EXPECT_EQ(FindItemByLetter(Menu, c.code) == Menu->First, c.found);
    }
    MenuActive = false;
}

TEST_F(MenuEngine, ClassifyKeyNamesEveryKindOfCode)
{
    struct Case {
        KeyCode code;
        char kind;
        uint8_t ch;
    };
    const Case cases[] = {
        {1, 'C', 'A'},   {26, 'C', 'Z'},  {272, 'A', 'Q'}, {281, 'A', 'P'}, {286, 'A', 'A'},
        {294, 'A', 'L'}, {300, 'A', 'Z'}, {306, 'A', 'M'}, {376, 'A', '1'}, {385, 'A', '0'},
        {315, 'F', '1'}, {324, 'F', '0'}, {340, 'G', '1'}, {350, 'H', '1'}, {369, 'I', '0'},
        {327, 'P', '7'}, {339, 'P', '.'}, {375, 'Q', '7'}, {388, 'Q', '9'}, {374, 'Q', '3'},
        {271, 'S', 8},   {27, '.', 27},   {'x', '.', 'x'}, {255, '.', 255}, {-1, '?', '?'},
        {400, '?', '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        char kind;
        uint8_t ch;
        ClassifyKey(c.code, kind, ch);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(ch, c.ch);
    }
}

TEST_F(MenuEngine, NextAndPrevWrapAtTheEnds)
{
    OpenPullDown(FileMenu);
    ASSERT_EQ(CurItem, FileMenu->First);
    PrevItem();
    EXPECT_EQ(CurItem, FileMenu->Last);
    NextItem();
    EXPECT_EQ(CurItem, FileMenu->First);
    EXPECT_EQ(HighlightedItem, CurItem);
    CloseMenus();
    EXPECT_FALSE(MenuActive);
}

TEST_F(MenuEngine, MouseOnAFrameFindsNoItemAndNamesTheZoneByRow)
{
    struct Case {
        const char* what;
        uint8_t row, col;
        bool item;
        ScreenZone zone;
    };
    const Case cases[] = {
        {"item", 4, 5, true, ScreenZone::Menu},
        {"frame top", 3, 5, false, ScreenZone::Keyboard},
        {"frame left", 5, 1, false, ScreenZone::Keyboard},
        {"bar row", 2, 40, false, ScreenZone::Menu},
        {"status row", 1, 5, false, ScreenZone::StatusRow},
        {"text window", 12, 5, false, ScreenZone::TextWindow},
    };
    WinTop = 6; // as with the keyboard display shown
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurEvent.MouseRow = c.row;
        CurEvent.MouseCol = c.col;
        EXPECT_EQ(FindItemAtMouse(FileMenu) != nullptr, c.item);
        EXPECT_EQ(ClickZone, c.zone);
    }
    WinTop = 2;
}
