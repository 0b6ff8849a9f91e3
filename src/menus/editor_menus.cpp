#include "menus/editor_menus.h"

#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/menu_engine.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_bindings.h"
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
    // Where an item's shortcut stands: 0, ending in the last column before the frame; else
    // starting in this column of the label (0-based), so that shortcuts line up on the left.
    uint8_t ShortcutAt;
};

struct ItemRow {
    MenuRec** Menu;
    const char* Text; // the label before its shortcut
    Cmd Command;      // what choosing the item does: the keys of its command are pushed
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
    {&FileMenu,   3,  1, 6, 19,  0},
    {&BlockMenu,  3,  9, 8, 30,  0},
    {&FindMenu,   3, 18, 3, 21,  0},
    {&GotoMenu,   3, 33, 9, 27, 17},
    {&DeleteMenu, 3, 42, 5, 16,  0},
    {&ToggleMenu, 3, 52, 5, 25, 19},
    {&OtherMenu,  3, 49, 5, 30,  0},
    {&QuitMenu,   3, 56, 2, 23,  0},
};

// The shortcut at the right of a label is the first PC key bound to the item's command.
// " End of block" is the block-end move, ^Q ^K.
const ItemRow Items[] = {
    {&FileMenu,   " Load file",                  Cmd::Load},
    {&FileMenu,   " Insert file",                Cmd::InsertFile},
    {&FileMenu,   " Save",                       Cmd::Save},
    {&FileMenu,   " save As",                    Cmd::SaveAs},
    {&FileMenu,   " Directory        ",          Cmd::Directory},
    {&FileMenu,   " Change directory",           Cmd::ChangeDir},
    {&BlockMenu,  " mark Start of block",        Cmd::MarkBegin},
    {&BlockMenu,  " mark End of block",          Cmd::MarkEnd},
    {&BlockMenu,  " Copy block at cursor",       Cmd::CopyBlock},
    {&BlockMenu,  " Move block to cursor",       Cmd::MoveBlock},
    {&BlockMenu,  " Delete block",               Cmd::DeleteBlock},
    {&BlockMenu,  " Hide/show block",            Cmd::HideBlock},
    {&BlockMenu,  " Write block to file",        Cmd::WriteBlock},
    {&BlockMenu,  " Read block from file",       Cmd::InsertFile},
    {&FindMenu,   " Find",                       Cmd::Find},
    {&FindMenu,   " Replace",                    Cmd::Replace},
    {&FindMenu,   " Next",                       Cmd::RepeatFind},
    {&GotoMenu,   " Start of block",             Cmd::GoBlockBegin},
    {&GotoMenu,   " End of block",               Cmd::GoBlockEnd},
    {&GotoMenu,   " Line #...",                  Cmd::GoToLine},
    {&GotoMenu,   " Previous word",              Cmd::WordLeft},
    {&GotoMenu,   " Next word",                  Cmd::WordRight},
    {&GotoMenu,   " scroll Up",                  Cmd::ScrollUp},
    {&GotoMenu,   " scroll Down",                Cmd::ScrollDown},
    {&GotoMenu,   " Top of file",                Cmd::TopOfText},
    {&GotoMenu,   " Bottom of file",             Cmd::BottomOfText},
    {&DeleteMenu, " Word",                       Cmd::DeleteWord},
    {&DeleteMenu, " Line",                       Cmd::DeleteLine},
    {&DeleteMenu, " to End of line",             Cmd::DeleteToEol},
    {&DeleteMenu, " Block",                      Cmd::DeleteBlock},
    {&DeleteMenu, " All",                        Cmd::EraseAll},
    {&ToggleMenu, " Overwrite/insert",           Cmd::ToggleInsert},
    {&ToggleMenu, " Alphabet",                   Cmd::Alphabet},
    {&ToggleMenu, " autoIndent",                 Cmd::ToggleIndent},
    {&ToggleMenu, " Keyboard display",           Cmd::Keyboard},
    {&ToggleMenu, " Shift",                      Cmd::OtherShift},
    {&OtherMenu,  " reformat Paragraph",         Cmd::Reformat},
    {&OtherMenu,  " Center this line",           Cmd::CenterLine},
    {&OtherMenu,  " set Left margin at cursor",  Cmd::LeftMarginHere},
    {&OtherMenu,  " set Right margin at cursor", Cmd::RightMarginHere},
    {&OtherMenu,  " Duplicate last word",        Cmd::RepeatWord},
    {&QuitMenu,   " Not yet",                    Cmd::None},
    {&QuitMenu,   " Yes, quit now",              Cmd::Quit},
};
// clang-format on

const PullDownShape& ShapeOf(MenuRec** menu)
{
    for (const PullDownShape& shape : PullDowns) {
        if (shape.Menu == menu)
            return shape;
    }
    return PullDowns[0];
}

// The label: the text, then the shortcut where its menu puts shortcuts.
std::string ItemLabel(const ItemRow& row)
{
    std::string label = row.Text;
    std::string shortcut = ShortcutName(row.Command);
    if (shortcut.empty())
        return label;
    const PullDownShape& shape = ShapeOf(row.Menu);
    size_t at = shape.ShortcutAt != 0 ? shape.ShortcutAt
                                      : static_cast<size_t>(shape.Width - 1) - shortcut.size();
    if (label.size() + 1 < at)
        label.resize(at, ' ');
    else
        label += "  ";
    return label + shortcut;
}

// The codes an item pushes: its command's key sequence, one byte a code.
std::string ItemKeys(Cmd command)
{
    KeyCode prefix = 0, key = 0;
    if (!CommandKeys(command, prefix, key))
        return "";
    std::string keys;
    if (prefix != 0)
        keys.push_back(static_cast<char>(prefix));
    keys.push_back(static_cast<char>(key));
    return keys;
}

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
    // A start after a run: the menus are made anew, and the menu mode starts afresh with them.
    MenuStateRec old = MenuState;
    MenuState = MenuStateRec{};
    for (MenuRec* menu : {old.MenuBar, old.FileMenu, old.BlockMenu, old.FindMenu, old.GotoMenu,
                          old.DeleteMenu, old.ToggleMenu, old.OtherMenu, old.QuitMenu})
        FreeMenu(menu);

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
        AddItem(*row.Menu, MenuTextAttr, MenuHotAttr, ItemLabel(row), ChooseItem,
                ItemKeys(row.Command));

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
