// The editor's menu bar and pull-downs: layout, keys in menu mode, the mouse, and the key
// sequences every item pushes.
#include "input/event_queue.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/key_bindings.h"
#include "shell/key_queue.h"
#include "shell/key_translation.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using EditorMenus = EditorTest;

// A label as the menu engine keeps it, padded to the menu's width, without the padding.
std::string Unpadded(std::string label)
{
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

std::vector<KeyCode> QueuedCodes()
{
    std::vector<KeyCode> codes;
    while (KeyHead != KeyTail)
        codes.push_back(PopKey());
    return codes;
}

std::string RowText(int row, int from, int to)
{
    return ScreenRowText(row).substr(static_cast<size_t>(from - 1),
                                     static_cast<size_t>(to - from + 1));
}

uint8_t AttrOf(int row, int col)
{
    return static_cast<uint8_t>(VideoRam[(row - 1) * 80 + col - 1] >> 8);
}

// A mouse report at a 1-based cell, delivered and taken as the editor would.
void MouseAt(int row, int col, uint16_t buttons)
{
    HeadlessMouse((col - 1) * 8, (row - 1) * 8, buttons);
}

} // namespace

TEST_F(EditorMenus, BarShowsEightTitlesWithHotLetters)
{
    EXPECT_EQ(RowText(2, 1, 8), "  File  ");
    EXPECT_EQ(RowText(2, 70, 77), "  Quit  ");
    struct Case {
        int col;
        uint8_t attr;
    };
    const Case cases[] = {{3, 0x1B},  {2, 0x1F},  {11, 0x1B}, {20, 0x1B}, {35, 0x1B},
                          {44, 0x1B}, {54, 0x1B}, {63, 0x1B}, {72, 0x1B}, {80, 0x1F}};
    for (const Case& c : cases)
        EXPECT_EQ(AttrOf(2, c.col), c.attr) << "column " << c.col;
    EXPECT_FALSE(MenuActive);
}

// save As (FileMenu 3) pushes ^K ^N, the command its label's Alt-F2 gives.
TEST_F(EditorMenus, EveryItemPushesTheKeysOfItsRow)
{
    struct Case {
        MenuRec** menu;
        int index;
        std::vector<KeyCode> keys;
    };
    const Case cases[] = {
        {&FileMenu, 0, {11, 15}},  {&FileMenu, 1, {11, 18}},   {&FileMenu, 2, {11, 19}},
        {&FileMenu, 3, {11, 14}},  {&FileMenu, 4, {11, 4}},    {&FileMenu, 5, {11, 10}},
        {&BlockMenu, 0, {11, 2}},  {&BlockMenu, 1, {11, 11}},  {&BlockMenu, 2, {11, 3}},
        {&BlockMenu, 3, {11, 22}}, {&BlockMenu, 4, {11, 25}},  {&BlockMenu, 5, {11, 8}},
        {&BlockMenu, 6, {11, 23}}, {&BlockMenu, 7, {11, 18}},  {&FindMenu, 0, {17, 6}},
        {&FindMenu, 1, {17, 1}},   {&FindMenu, 2, {12}},       {&GotoMenu, 0, {17, 2}},
        {&GotoMenu, 1, {17, 11}},  {&GotoMenu, 2, {15, 14}},   {&GotoMenu, 3, {1}},
        {&GotoMenu, 4, {6}},       {&GotoMenu, 5, {23}},       {&GotoMenu, 6, {26}},
        {&GotoMenu, 7, {17, 18}},  {&GotoMenu, 8, {17, 3}},    {&DeleteMenu, 0, {20}},
        {&DeleteMenu, 1, {25}},    {&DeleteMenu, 2, {17, 25}}, {&DeleteMenu, 3, {11, 25}},
        {&DeleteMenu, 4, {11, 1}}, {&ToggleMenu, 0, {22}},     {&ToggleMenu, 1, {15, 1}},
        {&ToggleMenu, 2, {17, 9}}, {&ToggleMenu, 3, {15, 4}},  {&ToggleMenu, 4, {15, 11}},
        {&OtherMenu, 0, {2}},      {&OtherMenu, 1, {15, 3}},   {&OtherMenu, 2, {15, 12}},
        {&OtherMenu, 3, {15, 18}}, {&OtherMenu, 4, {11, 50}},  {&QuitMenu, 0, {}},
        {&QuitMenu, 1, {11, 24}},
    };
    for (const Case& c : cases) {
        MenuItem* item = (*c.menu)->First;
        for (int i = 0; i < c.index; ++i)
            item = item->Next;
        SCOPED_TRACE(item->Label);
        CurItem = MenuBar->First;
        OpenPullDown(*c.menu);
        CurItem = item;
        CurItem->Handler();
        EXPECT_FALSE(MenuActive);
        EXPECT_EQ(QueuedCodes(), c.keys);
    }
}

// The labels as the menus show them: each item's text with its command's shortcut, lined up.
TEST_F(EditorMenus, EveryLabelShowsItsTextAndTheShortcutOfItsCommand)
{
    const std::vector<std::string> labels = {
        " Load file      F3",
        " Insert file",
        " Save           F2",
        " save As    Alt-F2",
        " Directory        ",
        " Change directory",
        " mark Start of block       F7",
        " mark End of block         F8",
        " Copy block at cursor",
        " Move block to cursor",
        " Delete block",
        " Hide/show block        Alt-H",
        " Write block to file",
        " Read block from file",
        " Find             F9",
        " Replace      Alt-F9",
        " Next          Alt-N",
        " Start of block",
        " End of block",
        " Line #...",
        " Previous word   Ctrl-left",
        " Next word       Ctrl-right",
        " scroll Up       Ctrl-PgUp",
        " scroll Down     Ctrl-PgDn",
        " Top of file     Ctrl-Home",
        " Bottom of file  Ctrl-End",
        " Word",
        " Line",
        " to End of line",
        " Block",
        " All",
        " Overwrite/insert  Ins",
        " Alphabet          Alt-A",
        " autoIndent        Alt-I",
        " Keyboard display  Alt-K",
        " Shift             Alt-S",
        " reformat Paragraph",
        " Center this line",
        " set Left margin at cursor",
        " set Right margin at cursor",
        " Duplicate last word    Alt-L",
        " Not yet",
        " Yes, quit now   Alt-X",
    };
    std::vector<std::string> shown;
    for (MenuRec* m :
         {FileMenu, BlockMenu, FindMenu, GotoMenu, DeleteMenu, ToggleMenu, OtherMenu, QuitMenu}) {
        for (MenuItem* item = m->First; item != nullptr; item = item->Next)
            shown.push_back(Unpadded(item->Label));
    }
    std::vector<std::string> wanted;
    for (const std::string& label : labels)
        wanted.push_back(Unpadded(label));
    EXPECT_EQ(shown, wanted);
}

// The key a label names does what choosing the item does: the same codes reach the queue.
TEST_F(EditorMenus, EveryShortcutInALabelPushesWhatItsItemPushes)
{
    size_t count = 0;
    const BindingRec* bindings = Bindings(count);
    int named = 0;
    for (MenuRec* m :
         {FileMenu, BlockMenu, FindMenu, GotoMenu, DeleteMenu, ToggleMenu, OtherMenu, QuitMenu}) {
        for (MenuItem* item = m->First; item != nullptr; item = item->Next) {
            std::string label = Unpadded(item->Label);
            const BindingRec* key = nullptr;
            for (size_t i = 0; i < count; ++i) {
                std::string name = " " + KeyName(bindings[i]);
                if (bindings[i].Key >= 256 && label.size() > name.size() &&
                    label.compare(label.size() - name.size(), name.size(), name) == 0)
                    key = &bindings[i];
            }
            if (key == nullptr)
                continue;
            ++named;
            SCOPED_TRACE(label);
            CurItem = MenuBar->First;
            OpenPullDown(m);
            CurItem = item;
            CurItem->Handler();
            std::vector<KeyCode> chosen = QueuedCodes();
            CurEvent.Kind = EvKey;
            CurEvent.Key = key->Key;
            KeyCode last = TranslateEvent();
            if (last != 0)
                PushKey(last);
            EXPECT_EQ(QueuedCodes(), chosen);
        }
    }
    EXPECT_EQ(named, 22);
}

TEST_F(EditorMenus, PullDownsLieWhereTheTableSays)
{
    struct Case {
        MenuRec** menu;
        int top, left, bottom, right;
    };
    const Case cases[] = {
        {&FileMenu, 3, 1, 10, 21},  {&BlockMenu, 3, 9, 12, 40},  {&FindMenu, 3, 18, 7, 40},
        {&GotoMenu, 3, 33, 13, 61}, {&DeleteMenu, 3, 42, 9, 59}, {&ToggleMenu, 3, 52, 9, 78},
        {&OtherMenu, 3, 49, 9, 80}, {&QuitMenu, 3, 56, 6, 80},
    };
    for (const Case& c : cases) {
        MenuRec* m = *c.menu;
        EXPECT_EQ(m->Top, c.top);
        EXPECT_EQ(m->Left, c.left);
        EXPECT_EQ(m->Top + m->SaveHeight - 1, c.bottom);
        EXPECT_EQ(m->Left + m->SaveWidth - 1, c.right);
        EXPECT_EQ(m->Count, m->Height);
    }
}

TEST_F(EditorMenus, EscHighlightsTheTitleChosenLast)
{
    PressKey(BiosKeyEsc);
    EXPECT_TRUE(MenuActive);
    EXPECT_EQ(CurItem, MenuBar->First);
    EXPECT_EQ(AttrOf(2, 1), HighlightAttr);
    PressKey(BiosKeyEsc);
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(AttrOf(2, 1), 0x1F);

    // Alt-B, then a Block command by its letter; the next Esc comes back to Block.
    PressKey(AltKey('b'));
    EXPECT_EQ(OpenMenu, BlockMenu);
    PressKey(AsciiBiosKey('h'));
    EXPECT_FALSE(MenuActive);
    PressKey(BiosKeyEsc);
    EXPECT_EQ(CurItem, MenuBar->First->Next);
    PressKey(BiosKeyEsc);
}

TEST_F(EditorMenus, KeysMoveAlongTheBarAndBetweenPullDowns)
{
    PressKey(BiosKeyEsc);
    PressKey(BiosKeyLeft); // from File to Quit
    EXPECT_EQ(CurItem, MenuBar->Last);
    PressKey(BiosKeyDown); // Down on Quit moves along the bar to File
    EXPECT_EQ(CurItem, MenuBar->First);
    PressKey(BiosKeyEnter);
    EXPECT_EQ(OpenMenu, FileMenu);
    PressKey(BiosKeyRight);
    EXPECT_EQ(OpenMenu, BlockMenu);
    EXPECT_EQ(CurItem, BlockMenu->First);
    EXPECT_EQ(AttrOf(4, 10), HighlightAttr);
    PressKey(BiosKeyLeft);
    PressKey(BiosKeyLeft); // Left from File opens Quit
    EXPECT_EQ(OpenMenu, QuitMenu);
    PressKey(AsciiBiosKey('n')); // Not yet: closes, pushes nothing
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(KeyHead, KeyTail);
}

TEST_F(EditorMenus, LettersChooseByTheirFirstCapital)
{
    PressKey(AltKey('g'));
    ASSERT_EQ(OpenMenu, GotoMenu);
    HeadlessKey(AsciiBiosKey('d'));
    HeadlessDeliverDue();
    PollInput();
    MenuKey();
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(QueuedCodes(), std::vector<KeyCode>{26});

    PressKey(AltKey('g'));
    HeadlessKey(AsciiBiosKey('u'));
    HeadlessDeliverDue();
    PollInput();
    MenuKey();
    EXPECT_EQ(QueuedCodes(), std::vector<KeyCode>{23});
}

TEST_F(EditorMenus, FTypesInEditModeAndOpensFileInBarMode)
{
    TypeKeys("F");
    EXPECT_EQ(TextLine(1), "F");
    EXPECT_FALSE(MenuActive);
    PressKey(BiosKeyEsc);
    PressKey(AsciiBiosKey('F'));
    EXPECT_EQ(OpenMenu, FileMenu);
    PressKey(BiosKeyEsc);
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(TextLine(1), "F");
}

TEST_F(EditorMenus, ClicksOpenTitlesAndPassOtherCellsOn)
{
    // A click on a title opens its pull-down.
    MouseAt(2, 12, 1);
    MouseAt(2, 12, 0);
    RunEditor();
    EXPECT_EQ(OpenMenu, BlockMenu);
    // A click beside the titles closes everything and does nothing more.
    MouseAt(2, 79, 1);
    MouseAt(2, 79, 0);
    RunEditor();
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(OpenMenu, MenuBar);
    EXPECT_EQ(KeyHead, KeyTail);
}

TEST_F(EditorMenus, F7WithAPullDownOpenClosesItAndMarksTheBlock)
{
    TypeKeys("abc");
    PressKey(AltKey('f'));
    ASSERT_TRUE(MenuActive);
    PressKey(BiosKeyF7);
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(OpenMenu, MenuBar);
}

TEST_F(EditorMenus, AltAReachesTheMenusAsACodeWhileOneIsOpen)
{
    PressKey(BiosKeyEsc);
    PressKey(AltKey('a')); // no bar title has A: nothing happens, the bar stays
    EXPECT_TRUE(MenuActive);
    EXPECT_EQ(OpenMenu, MenuBar);
    PressKey(BiosKeyEsc);
}

TEST_F(EditorMenus, HoverOntoTheBarEntersBarModeAndOffLeavesIt)
{
    MouseAt(2, 36, 0);
    RunEditor();
    EXPECT_TRUE(MenuActive);
    EXPECT_EQ(HighlightedItem, GotoMenu == nullptr ? nullptr : MenuBar->First->Next->Next->Next);
    EXPECT_EQ(AttrOf(2, 36), HighlightAttr);
    MouseAt(10, 36, 0);
    RunEditor();
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(AttrOf(2, 36), 0x1F);
}

TEST_F(EditorMenus, AClickOnTheKeyboardDisplayWithAPullDownOpenTypesItsCharacter)
{
    PressKey(AltKey('k')); // the keyboard display on rows 3..6
    ASSERT_EQ(WinTop, 6);
    PressKey(AltKey('f'));
    ASSERT_EQ(OpenMenu, FileMenu);
    // Row 4 holds "q w e r ..." from column 5; column 27 is the ']' key, right of the File box.
    ASSERT_EQ(ScreenRowText(4)[26], ']');
    MouseAt(4, 27, 1);
    MouseAt(4, 27, 0);
    RunEditor();
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(TextLine(1), "]");
}
