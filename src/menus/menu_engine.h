#pragma once
// The menu engine: menu and item records, drawing over saved screen areas, keyboard and mouse
// navigation, and items that push key sequences. Rules for callers:
// - Menus and items are allocated once when the menus are built and live for the whole run.
// - Choosing an item is exactly typing its Keys: ChooseItem pushes them into the key queue.
// - Rows and columns are 1-based screen cells.

#include "input/key_codes.h"

#include <cstdint>
#include <string>

// Attribute of the current item: white on red; in mode 7, where that would look as every other
// item does, black on white (reverse).
constexpr uint8_t HighlightAttr = 0x4F;
constexpr uint8_t MonoHighlightAttr = 0x70;

// What choosing an item does; it acts on CurItem.
using MenuHandler = void (*)();

struct MenuItem {
    std::string Label;   // label text, padded to the menu's width in a pull-down
    MenuItem* Next;      // null on the last item
    MenuItem* Prev;      // null on the first item
    uint8_t HotLetter;   // first capital 'A'..'Z' of the label, or 0
    uint8_t HotCol;      // screen column of the hot letter, or 0 when there is none
    uint8_t LabelCol;    // screen column of the label's first character
    uint8_t LabelEnd;    // LabelCol + label length - 1
    uint8_t Row;         // screen row of the item
    uint8_t HotAttr;     // attribute of the hot letter
    uint8_t TextAttr;    // attribute of the label
    MenuHandler Handler; // ChooseItem unless the item was given another
    std::string Keys;    // at most 3 key codes (one byte each) that ChooseItem pushes
};

// One menu. Interior: rows InTop..InBottom, columns InLeft..InRight.
struct MenuRec {
    uint8_t Left;       // left column (of the frame when framed)
    uint8_t Top;        // top row (of the frame when framed)
    uint8_t Width;      // interior width; in a pull-down the width of every label
    uint8_t Height;     // interior height; in a pull-down the largest number of items
    uint8_t SaveWidth;  // Width, + 2 when framed, + 2 more with a shadow
    uint8_t SaveHeight; // Height, + 2 when framed, + 1 more with a shadow
    uint8_t InLeft;
    uint8_t InRight;
    uint8_t InTop;
    uint8_t InBottom;
    uint8_t TextAttr;   // frame, interior fill and labels
    uint8_t HotAttr;    // hot letters
    uint8_t FrameStyle; // 0..4 of FrameStyles; 0 = no frame
    uint8_t FillChar;   // interior fill; 0 = no fill
    bool Vertical;      // true: one item a row (a pull-down); false: side by side (the bar)
    bool Shadow;
    MenuItem* First; // null when empty
    MenuItem* Last;
    MenuItem* SelItem; // current item when the menu last had the focus, or null
    uint8_t Count;     // number of items
    uint16_t* SaveBuf; // SaveWidth x SaveHeight cells saved under the menu
};

// The menus and the menu mode (menu_engine, editor_menus): the nine menus, which InitMenus
// builds anew at every start and which live until the program ends, and where the focus and the
// highlight are.
struct MenuStateRec {
    MenuRec* MenuBar = nullptr;
    MenuRec* FileMenu = nullptr;
    MenuRec* BlockMenu = nullptr;
    MenuRec* FindMenu = nullptr;
    MenuRec* GotoMenu = nullptr;
    MenuRec* DeleteMenu = nullptr;
    MenuRec* ToggleMenu = nullptr;
    MenuRec* OtherMenu = nullptr;
    MenuRec* QuitMenu = nullptr;
    MenuRec* OpenMenu = nullptr;         // the menu with the focus: MenuBar or the open pull-down
    MenuRec* ParentMenu = nullptr;       // the menu that had the focus when the pull-down opened
    MenuItem* CurItem = nullptr;         // current item of OpenMenu, or null; handlers act on it
    MenuItem* HighlightedItem = nullptr; // item drawn in HighlightAttr now, or null
    bool MenuActive = false;             // menu mode: the main loop hands key codes to MenuKey
    ScreenZone ClickZone = ScreenZone::Menu; // where the position FindItemAtMouse last tested lies

    bool operator==(const MenuStateRec&) const = default;
};

extern MenuStateRec MenuState;

inline MenuRec*& MenuBar = MenuState.MenuBar;
inline MenuRec*& FileMenu = MenuState.FileMenu;
inline MenuRec*& BlockMenu = MenuState.BlockMenu;
inline MenuRec*& FindMenu = MenuState.FindMenu;
inline MenuRec*& GotoMenu = MenuState.GotoMenu;
inline MenuRec*& DeleteMenu = MenuState.DeleteMenu;
inline MenuRec*& ToggleMenu = MenuState.ToggleMenu;
inline MenuRec*& OtherMenu = MenuState.OtherMenu;
inline MenuRec*& QuitMenu = MenuState.QuitMenu;
inline MenuRec*& OpenMenu = MenuState.OpenMenu;
inline MenuRec*& ParentMenu = MenuState.ParentMenu;
inline MenuItem*& CurItem = MenuState.CurItem;
inline MenuItem*& HighlightedItem = MenuState.HighlightedItem;
inline bool& MenuActive = MenuState.MenuActive;
inline ScreenZone& ClickZone = MenuState.ClickZone;

// Initialises the record menu (allocated by the caller) as an empty menu and allocates SaveBuf.
void BuildMenu(MenuRec* menu, bool vertical, uint8_t top, uint8_t left, uint8_t height,
               uint8_t width, uint8_t textAttr, uint8_t hotAttr, uint8_t frameStyle,
               uint8_t fillChar, bool shadow);
// Appends an item; ignored when it does not fit. keys: at most 3 key codes, one byte each.
void AddItem(MenuRec* menu, uint8_t textAttr, uint8_t hotAttr, const std::string& label,
             MenuHandler handler, const std::string& keys);
// Allocates and fills an item with Handler ChooseItem; it is not linked into any menu.
[[nodiscard]] MenuItem* BuildItem(uint8_t row, uint8_t col, uint8_t textAttr, uint8_t hotAttr,
                                  const std::string& label);
// Gives back a menu built by BuildMenu, its items and its save buffer.
void FreeMenu(MenuRec* menu);
void DrawMenu(MenuRec* menu);
// Puts back the saved cells and the editor's text cursor shape.
void CloseMenu(MenuRec* menu);
void DrawItem(MenuItem* item);                    // nothing for null
void HighlightItem(MenuItem* item, uint8_t attr); // nothing for null
void MouseToItem(MenuItem* item);                 // nothing for null
// Names a key code: kind letter and character; '?' and '?' for anything unlisted.
void ClassifyKey(KeyCode code, char& kind, uint8_t& ch);
// The item whose hot letter the key names, or null.
[[nodiscard]] MenuItem* FindItemByLetter(MenuRec* menu, KeyCode code);
// The item under the mouse (CurEvent's cell), or null; sets ClickZone.
[[nodiscard]] MenuItem* FindItemAtMouse(MenuRec* menu);
void PushItemKeys(const std::string& keys);
// Default handler: PushItemKeys(CurItem->Keys), then CloseMenus.
void ChooseItem();
void OpenPullDown(MenuRec* menu);
void CloseOpenMenu();
void CloseMenus();
void NextItem(); // wraps at the end
void PrevItem(); // wraps at the start
