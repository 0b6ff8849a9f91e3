#include "menus/menu_engine.h"

#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "pc/machine/video.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"

MenuStateRec MenuState;

namespace {

// The keyboard's letter rows in scan-code order, and the digit row.
constexpr char LetterRows[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
constexpr char Digits[] = "1234567890";
// What is printed on the keypad keys Home .. Del.
constexpr char KeypadSigns[] = "789-456+1230.";

} // namespace

void BuildMenu(MenuRec* menu, bool vertical, uint8_t top, uint8_t left, uint8_t height,
               uint8_t width, uint8_t textAttr, uint8_t hotAttr, uint8_t frameStyle,
               uint8_t fillChar, bool shadow)
{
    *menu = MenuRec{};
    menu->Vertical = vertical;
    menu->Top = top;
    menu->Left = left;
    menu->Width = width;
    menu->Height = height;
    menu->TextAttr = textAttr;
    menu->HotAttr = hotAttr;
    menu->FrameStyle = frameStyle;
    menu->FillChar = fillChar;
    menu->Shadow = shadow;
    bool framed = frameStyle != 0;
    menu->InLeft = static_cast<uint8_t>(framed ? left + 1 : left);
    menu->InTop = static_cast<uint8_t>(framed ? top + 1 : top);
    menu->InRight = static_cast<uint8_t>(menu->InLeft + width - 1);
    menu->InBottom = static_cast<uint8_t>(menu->InTop + height - 1);
    menu->SaveWidth = static_cast<uint8_t>(framed ? width + 2 : width);
    menu->SaveHeight = static_cast<uint8_t>(framed ? height + 2 : height);
    if (shadow) {
        menu->SaveWidth = static_cast<uint8_t>(menu->SaveWidth + 2);
        menu->SaveHeight = static_cast<uint8_t>(menu->SaveHeight + 1);
    }
    menu->SaveBuf = new uint16_t[static_cast<size_t>(menu->SaveWidth) * menu->SaveHeight]();
}

void FreeMenu(MenuRec* menu)
{
    if (menu == nullptr)
        return;
    MenuItem* item = menu->First;
    while (item != nullptr) {
        MenuItem* next = item->Next;
        delete item;
        item = next;
    }
    delete[] menu->SaveBuf;
    delete menu;
}

void AddItem(MenuRec* menu, uint8_t textAttr, uint8_t hotAttr, const std::string& label,
             MenuHandler handler, const std::string& keys)
{
    std::string text = label.substr(0, 255);
    std::string sequence = keys.substr(0, 3);
    uint8_t row;
    uint8_t col;
    if (menu->Vertical) {
        if (menu->Count == menu->Height)
            return;
        text.resize(menu->Width, ' ');
        row = static_cast<uint8_t>(menu->InTop + menu->Count);
        col = menu->InLeft;
    } else if (menu->Count == 0) {
        row = menu->InTop;
        col = menu->InLeft;
    } else {
        int next = menu->Last->LabelEnd + 1;
        if (static_cast<int>(text.size()) + next < menu->InRight) {
            row = menu->Last->Row;
            col = static_cast<uint8_t>(next);
        } else if (menu->Last->Row < menu->InBottom) {
            row = static_cast<uint8_t>(menu->Last->Row + 1);
            col = menu->InLeft;
        } else {
            return;
        }
    }
    MenuItem* item = BuildItem(row, col, textAttr, hotAttr, text);
    if (menu->Count == 0) {
        menu->First = item;
    } else {
        menu->Last->Next = item;
        item->Prev = menu->Last;
    }
    item->Handler = handler;
    item->Keys = sequence;
    menu->Last = item;
    ++menu->Count;
}

MenuItem* BuildItem(uint8_t row, uint8_t col, uint8_t textAttr, uint8_t hotAttr,
                    const std::string& label)
{
    auto* item = new MenuItem{};
    item->Row = row;
    item->LabelCol = col;
    item->LabelEnd = static_cast<uint8_t>(col + label.size() - 1);
    item->TextAttr = textAttr;
    item->HotAttr = hotAttr;
    item->Handler = ChooseItem;
    item->Label = label;
    if (textAttr != hotAttr) {
        for (size_t i = 0; i < label.size(); ++i) {
            char c = label[i];
            if (c >= 'A' && c <= 'Z') {
                item->HotLetter = static_cast<uint8_t>(c);
                item->HotCol = static_cast<uint8_t>(col + i);
                break;
            }
        }
    }
    return item;
}

void DrawMenu(MenuRec* menu)
{
    SaveRect(menu->Top, menu->Left, menu->SaveHeight, menu->SaveWidth, menu->SaveBuf);
    int cursorRow = BiosCursorRow + 1;
    int cursorCol = BiosCursorCol + 1;
    if (cursorRow >= menu->Top && cursorRow <= menu->Top + menu->Height + 1 &&
        cursorCol >= menu->Left && cursorCol <= menu->Left + menu->Width + 1)
        SetCursorShape(HiddenCursor);
    DrawFrame(menu->Top, menu->Left, menu->Height, menu->Width, menu->TextAttr, menu->FrameStyle,
              static_cast<char>(menu->FillChar));
    if (menu->Shadow) {
        if (menu->FrameStyle != 0)
            DrawShadow(menu->InTop, menu->InLeft, menu->Height, menu->Width);
        else
            DrawShadow(menu->Top, menu->Left, menu->Height, menu->Width);
    }
    for (MenuItem* item = menu->First; item != nullptr; item = item->Next)
        DrawItem(item);
}

void CloseMenu(MenuRec* menu)
{
    MouseHide();
    RestoreRect(menu->Top, menu->Left, menu->SaveHeight, menu->SaveWidth, menu->SaveBuf);
    SetCursorShape(InsertMode ? InsertCursor : OverwriteCursor);
    MouseShow();
}

void DrawItem(MenuItem* item)
{
    if (item == nullptr)
        return;
    PutString(item->Row, item->LabelCol, item->TextAttr, item->Label);
    if (item->HotCol > 0)
        SetCellAttr(item->Row, item->HotCol, item->HotAttr);
}

void HighlightItem(MenuItem* item, uint8_t attr)
{
    if (item == nullptr)
        return;
    // The monochrome adapter shows white on red as it shows white on blue, bright on black:
    // there the current item is shown in reverse.
    if (attr == HighlightAttr && VideoMode == 7)
        attr = MonoHighlightAttr;
    SetAttr(item->Row, item->LabelCol, 1, static_cast<uint8_t>(item->Label.size()), attr);
}

void MouseToItem(MenuItem* item)
{
    if (item == nullptr)
        return;
    MouseMoveTo(item->Row, static_cast<uint8_t>(item->LabelCol + 2));
}

void ClassifyKey(KeyCode code, char& kind, uint8_t& ch)
{
    // Each run of extended codes follows the keyboard: the letter rows, the digit row, the
    // function keys with each shift, the keypad.
    struct CodeRun {
        KeyCode First;
        int Count;
        char Kind;
        const char* Chars;
    };
    // clang-format off
    static const CodeRun Runs[] = {
        {AltQCode,    10, 'A', LetterRows},
        {AltACode,    9,  'A', LetterRows + 10},
        {AltZCode,    7,  'A', LetterRows + 19},
        {Alt1Code,    10, 'A', Digits},
        {F1Code,      10, 'F', Digits},
        {ShiftF1Code, 10, 'G', Digits},
        {CtrlF1Code,  10, 'H', Digits},
        {AltF1Code,   10, 'I', Digits},
        {HomeCode,    13, 'P', KeypadSigns},
    };
    // The Ctrl keypad keys, by the digit on their key.
    struct CodeChar {
        KeyCode Code;
        char Ch;
    };
    static const CodeChar CtrlKeypad[] = {
        {CtrlHomeCode, '7'}, {CtrlPgUpCode, '9'}, {CtrlLeftCode, '4'}, {CtrlRightCode, '6'},
        {CtrlPgDnCode, '3'},
    };
    // clang-format on
    kind = '?';
    ch = '?';
    if (code >= 1 && code <= 26) {
        kind = 'C';
        ch = static_cast<uint8_t>(code + 64);
        return;
    }
    for (const CodeRun& run : Runs) {
        if (code >= run.First && code < run.First + run.Count) {
            kind = run.Kind;
            ch = static_cast<uint8_t>(run.Chars[code - run.First]);
            return;
        }
    }
    for (const CodeChar& key : CtrlKeypad) {
        if (code == key.Code) {
            kind = 'Q';
            ch = static_cast<uint8_t>(key.Ch);
            return;
        }
    }
    if (code == ShiftTabCode) {
        kind = 'S';
        ch = 8;
    } else if (code == 0 || (code >= EscCode && code <= 255)) {
        kind = '.';
        ch = static_cast<uint8_t>(code);
    }
}

MenuItem* FindItemByLetter(MenuRec* menu, KeyCode code)
{
    if (menu == nullptr)
        return nullptr;
    char kind;
    uint8_t ch;
    ClassifyKey(code, kind, ch);
    if (!MenuActive && kind != 'A')
        return nullptr;
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<uint8_t>(ch - 32);
    for (MenuItem* item = menu->First; item != nullptr; item = item->Next)
        if (item->HotLetter == ch)
            return item;
    return nullptr;
}

MenuItem* FindItemAtMouse(MenuRec* menu)
{
    MenuItem* found = nullptr;
    if (menu == nullptr)
        return nullptr;
    int row = CurEvent.MouseRow;
    int col = CurEvent.MouseCol;
    if (col >= menu->InLeft && col <= menu->InRight && row >= menu->InTop &&
        row <= menu->InBottom) {
        for (MenuItem* item = menu->First; item != nullptr; item = item->Next) {
            if (item->Row == row && col >= item->LabelCol && col <= item->LabelEnd) {
                found = item;
                break;
            }
        }
    }
    if (found != nullptr)
        ClickZone = ScreenZone::Menu;
    else if (row > WinTop)
        ClickZone = ScreenZone::TextWindow;
    else if (row == 1)
        ClickZone = ScreenZone::StatusRow;
    else if (row == 2)
        ClickZone = ScreenZone::Menu;
    else
        ClickZone = ScreenZone::Keyboard;
    return found;
}

void PushItemKeys(const std::string& keys)
{
    for (char c : keys)
        PushKey(static_cast<KeyCode>(static_cast<uint8_t>(c)));
}

void ChooseItem()
{
    if (CurItem != nullptr)
        PushItemKeys(CurItem->Keys);
    CloseMenus();
}

void OpenPullDown(MenuRec* menu)
{
    MouseHide();
    OpenMenu->SelItem = CurItem;
    if (OpenMenu == MenuBar)
        HighlightItem(CurItem, HighlightAttr);
    DrawMenu(menu);
    ParentMenu = OpenMenu;
    OpenMenu = menu;
    CurItem = menu->First;
    menu->SelItem = CurItem;
    HighlightedItem = CurItem;
    MouseToItem(CurItem);
    MouseTextCursor(CursorMasks(255, AttrMask(0x7F)));
    MouseHide();
    HighlightItem(CurItem, HighlightAttr);
    MenuActive = true;
}

void CloseOpenMenu()
{
    if (OpenMenu == nullptr) {
        // The menus are not built: there is nothing on the screen to close.
    } else if (OpenMenu == MenuBar) {
        DrawItem(MenuBar->SelItem);
        MouseToItem(MenuBar->SelItem);
    } else {
        CloseMenu(OpenMenu);
        OpenMenu = ParentMenu;
    }
    HighlightedItem = nullptr;
    CurItem = nullptr;
    MenuActive = false;
}

void CloseMenus()
{
    CloseOpenMenu();
    if (MenuBar != nullptr)
        DrawItem(MenuBar->SelItem);
    MenuActive = false;
}

void NextItem()
{
    if (CurItem == nullptr)
        return;
    DrawItem(CurItem);
    CurItem = CurItem == OpenMenu->Last ? OpenMenu->First : CurItem->Next;
    HighlightedItem = CurItem;
    OpenMenu->SelItem = CurItem;
    MouseHide();
    MouseToItem(CurItem);
    HighlightItem(CurItem, HighlightAttr);
}

void PrevItem()
{
    if (CurItem == nullptr)
        return;
    DrawItem(CurItem);
    CurItem = CurItem == OpenMenu->First ? OpenMenu->Last : CurItem->Prev;
    HighlightedItem = CurItem;
    OpenMenu->SelItem = CurItem;
    MouseHide();
    MouseToItem(CurItem);
    HighlightItem(CurItem, HighlightAttr);
}
