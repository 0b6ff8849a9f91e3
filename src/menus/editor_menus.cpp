#include "menus/editor_menus.h"

#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/menu_engine.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/cursor_move.h"
#include "text/line_edit.h"

namespace {

void OpenFileMenu()
{
    OpenPullDown(FileMenu);
}
void OpenBlockMenu()
{
    OpenPullDown(BlockMenu);
}
void OpenFindMenu()
{
    OpenPullDown(FindMenu);
}
void OpenGotoMenu()
{
    OpenPullDown(GotoMenu);
}
void OpenDeleteMenu()
{
    OpenPullDown(DeleteMenu);
}
void OpenToggleMenu()
{
    OpenPullDown(ToggleMenu);
}
void OpenOtherMenu()
{
    OpenPullDown(OtherMenu);
}
void OpenQuitMenu()
{
    OpenPullDown(QuitMenu);
}

struct BarEntry {
    const char* Label;
    MenuRec** Menu;
    MenuHandler Open;
};

struct PullDownShape {
    MenuRec** Menu;
    uint8_t Top, Left, Height, Width;
};

struct ItemRow {
    MenuRec** Menu;
    const char* Label;
    const char* Keys; // the codes pushed, one byte each
};

// clang-format off
const BarEntry BarEntries[] = {
    {"  File  ",         &FileMenu,   OpenFileMenu},
    {"  Block  ",        &BlockMenu,  OpenBlockMenu},
    {"  Replace/find ",  &FindMenu,   OpenFindMenu},
    {"  Go to  ",        &GotoMenu,   OpenGotoMenu},
    {"  Delete  ",       &DeleteMenu, OpenDeleteMenu},
    {"  Toggle ",        &ToggleMenu, OpenToggleMenu},
    {"  Other  ",        &OtherMenu,  OpenOtherMenu},
    {"  Quit  ",         &QuitMenu,   OpenQuitMenu},
};

// Other and Quit are moved left so that their frames end at column 80.
const PullDownShape PullDowns[] = {
    {&FileMenu,   3,  1, 6, 19},
    {&BlockMenu,  3,  9, 8, 30},
    {&FindMenu,   3, 18, 3, 21},
    {&GotoMenu,   3, 33, 9, 27},
    {&DeleteMenu, 3, 42, 5, 16},
    {&ToggleMenu, 3, 52, 5, 25},
    {&OtherMenu,  3, 49, 5, 30},
    {&QuitMenu,   3, 56, 2, 23},
};

// The shortcut at the right of a label is label text only. " save As    Alt-F2" pushes the
// same ^K ^S as " Save", while the Alt-F2 key itself gives ^K ^N.
// " End of block" pushes ^Q ^K, the block-end command (^Q ^E would reach no command).
const ItemRow Items[] = {
    {&FileMenu,   " Load file      F3",            "\x0B\x0F"},
    {&FileMenu,   " Insert file",                  "\x0B\x12"},
    {&FileMenu,   " Save           F2",            "\x0B\x13"},
    {&FileMenu,   " save As    Alt-F2",            "\x0B\x13"},
    {&FileMenu,   " Directory        ",            "\x0B\x04"},
    {&FileMenu,   " Change directory",             "\x0B\x0A"},
    {&BlockMenu,  " mark Start of block       F7", "\x0B\x02"},
    {&BlockMenu,  " mark End of block         F8", "\x0B\x0B"},
    {&BlockMenu,  " Copy block at cursor",         "\x0B\x03"},
    {&BlockMenu,  " Move block to cursor",         "\x0B\x16"},
    {&BlockMenu,  " Delete block",                 "\x0B\x19"},
    {&BlockMenu,  " Hide/show block        Alt-H", "\x0B\x08"},
    {&BlockMenu,  " Write block to file",          "\x0B\x17"},
    {&BlockMenu,  " Read block from file",         "\x0B\x12"},
    {&FindMenu,   " Find             F9",          "\x11\x06"},
    {&FindMenu,   " Replace      Alt-F9",          "\x11\x01"},
    {&FindMenu,   " Next          Alt-N",          "\x0C"},
    {&GotoMenu,   " Start of block",               "\x11\x02"},
    {&GotoMenu,   " End of block",                 "\x11\x0B"},
    {&GotoMenu,   " Line #...",                    "\x0F\x0E"},
    {&GotoMenu,   " Previous word   Ctrl-left",    "\x01"},
    {&GotoMenu,   " Next word       Ctrl-right",   "\x06"},
    {&GotoMenu,   " scroll Up       Ctrl-PgUp",    "\x17"},
    {&GotoMenu,   " scroll Down     Ctrl-PgDn",    "\x1A"},
    {&GotoMenu,   " Top of file     Ctrl-Home",    "\x11\x12"},
    {&GotoMenu,   " Bottom of file  Ctrl-End",     "\x11\x03"},
    {&DeleteMenu, " Word",                         "\x14"},
    {&DeleteMenu, " Line",                         "\x19"},
    {&DeleteMenu, " to End of line",               "\x11\x19"},
    {&DeleteMenu, " Block",                        "\x0B\x19"},
    {&DeleteMenu, " All",                          "\x0B\x01"},
    {&ToggleMenu, " Overwrite/insert  Ins",        "\x16"},
    {&ToggleMenu, " Alphabet          Alt-A",      "\x0F\x01"},
    {&ToggleMenu, " autoIndent        Alt-I",      "\x11\x09"},
    {&ToggleMenu, " Keyboard display  Alt-K",      "\x0F\x04"},
    {&ToggleMenu, " Shift             Alt-S",      "\x0F\x0B"},
    {&OtherMenu,  " reformat Paragraph",           "\x02"},
    {&OtherMenu,  " Center this line",             "\x0F\x03"},
    {&OtherMenu,  " set Left margin at cursor",    "\x0F\x0C"},
    {&OtherMenu,  " set Right margin at cursor",   "\x0F\x12"},
    {&OtherMenu,  " Duplicate last word    Alt-L", "\x0B" "2"},
    {&QuitMenu,   " Not yet",                      ""},
    {&QuitMenu,   " Yes, quit now   Alt-X",        "\x0B\x18"},
};
// clang-format on

MenuRec* NewMenu(MenuRec* old)
{
    FreeMenu(old);
    return new MenuRec{};
}

// A click that hit no menu item: the keyboard display types the character shown in the
// clicked cell, as shown; the text window moves the cursor there.
void PassClickOn()
{
    if (ClickZone == ScreenZone::Keyboard)
        TypeChar(CharAt(CurEvent.MouseRow, CurEvent.MouseCol));
    else if (ClickZone == ScreenZone::TextWindow)
        ClickToCursor();
}

// Left and right: the next item of the menu bar, or from an open pull-down to the one beside it.
void StepAlongBar(void (*step)())
{
    if (!MenuActive)
        return;
    if (OpenMenu == MenuBar) {
        step();
        return;
    }
    CloseOpenMenu();
    CurItem = OpenMenu->SelItem;
    if (CurItem != nullptr) {
        step();
        CurItem->Handler();
    }
}

} // namespace

void InitMenus()
{
    FillRect(1, 1, ScreenRows, 80, 0x0E, ' ');

    MenuBar = NewMenu(MenuBar);
    BuildMenu(MenuBar, false, 2, 1, 1, 80, MenuTextAttr, MenuHotAttr, 0, ' ', false);
    for (const BarEntry& entry : BarEntries)
        AddItem(MenuBar, MenuTextAttr, MenuHotAttr, entry.Label, entry.Open, "");
    for (const PullDownShape& shape : PullDowns) {
        *shape.Menu = NewMenu(*shape.Menu);
        BuildMenu(*shape.Menu, true, shape.Top, shape.Left, shape.Height, shape.Width, MenuTextAttr,
                  MenuHotAttr, 1, ' ', false);
    }
    for (const ItemRow& row : Items)
        AddItem(*row.Menu, MenuTextAttr, MenuHotAttr, row.Label, ChooseItem, row.Keys);

    SetCursorShape(HiddenCursor);
    MouseWindow(1, 80, 1, ScreenRows);
    MouseTextCursor(CursorMasks(255, AttrMask(0x7F)));
    DrawMenu(MenuBar);
    CurItem = nullptr;
    HighlightedItem = nullptr;
    OpenMenu = MenuBar;
    ParentMenu = nullptr;
    MouseMoveTo(2, 1);
    MenuActive = false;
}

void MenuKey()
{
    KeyCode code = PopKey();
    switch (code) {
    case EscCode:
    case F10Code: CloseMenus(); return;
    case CtrlCode('S'): MenuLeft(); return;
    case CtrlCode('D'): MenuRight(); return;
    case CtrlCode('E'): PrevItem(); return;
    case CtrlCode('X'): NextItem(); return;
    case EnterCode:
        if (CurItem != nullptr)
            CurItem->Handler();
        return;
    case LeftClickCode: {
        CurItem = FindItemAtMouse(OpenMenu);
        if (CurItem == nullptr) {
            CloseMenus();
            CurItem = FindItemAtMouse(MenuBar);
        }
        if (CurItem != nullptr) {
            MouseToItem(CurItem);
            CurItem->Handler();
            HighlightedItem = CurItem;
            MouseHide();
            HighlightItem(CurItem, HighlightAttr);
        } else {
            PassClickOn();
        }
        return;
    }
    default: break;
    }
    CurItem = FindItemByLetter(OpenMenu, code);
    if (CurItem == nullptr) {
        CurItem = HighlightedItem;
        return;
    }
    DrawItem(HighlightedItem);
    CurItem->Handler();
    HighlightedItem = CurItem;
    MouseHide();
    MouseToItem(CurItem);
    HighlightItem(CurItem, HighlightAttr);
}

void MenuLeft()
{
    StepAlongBar(PrevItem);
}

void MenuRight()
{
    StepAlongBar(NextItem);
}

void OpenMenuBar()
{
    MenuActive = true;
    OpenMenu = MenuBar;
    if (MenuBar->SelItem == nullptr)
        MenuBar->SelItem = MenuBar->First;
    CurItem = MenuBar->SelItem;
    HighlightedItem = CurItem;
    HighlightItem(CurItem, HighlightAttr);
    MouseHide();
    MouseToItem(CurItem);
}

void MenuShortcut(KeyCode code)
{
    CurItem = FindItemByLetter(OpenMenu, code);
    if (CurItem != nullptr)
        CurItem->Handler();
    else
        CurItem = HighlightedItem;
}

void ClickMenuBar()
{
    CurItem = FindItemAtMouse(MenuBar);
    if (CurItem != nullptr) {
        CurItem->Handler();
        return;
    }
    CurItem = HighlightedItem;
    PassClickOn();
}

void HoverMenu()
{
    if (OpenMenu == nullptr)
        return;
    CurItem = FindItemAtMouse(OpenMenu);
    if (CurItem == nullptr) {
        if (OpenMenu == MenuBar) {
            DrawItem(MenuBar->SelItem);
            MenuActive = false;
        }
        MouseShow();
        return;
    }
    MouseHide();
    if (CurItem != HighlightedItem)
        DrawItem(HighlightedItem);
    HighlightItem(CurItem, HighlightAttr);
    HighlightedItem = CurItem;
    MenuActive = true;
    OpenMenu->SelItem = CurItem;
}
