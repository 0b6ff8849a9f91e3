#include "menus/menu_engine.h"

MenuRec* MenuBar = nullptr;
MenuRec* FileMenu = nullptr;
MenuRec* BlockMenu = nullptr;
MenuRec* FindMenu = nullptr;
MenuRec* GotoMenu = nullptr;
MenuRec* DeleteMenu = nullptr;
MenuRec* ToggleMenu = nullptr;
MenuRec* OtherMenu = nullptr;
MenuRec* QuitMenu = nullptr;
MenuRec* OpenMenu = nullptr;
MenuRec* ParentMenu = nullptr;
MenuItem* CurItem = nullptr;
MenuItem* HighlightedItem = nullptr;
bool MenuActive = false;

void BuildMenu(MenuRec* menu, bool vertical, uint8_t top, uint8_t left, uint8_t height, // PENDING
               uint8_t width, uint8_t textAttr, uint8_t hotAttr, uint8_t frameStyle,
               uint8_t fillChar, bool shadow)
{
    (void)menu;
    (void)vertical;
    (void)top;
    (void)left;
    (void)height;
    (void)width;
    (void)textAttr;
    (void)hotAttr;
    (void)frameStyle;
    (void)fillChar;
    (void)shadow;
}

void AddItem(MenuRec* menu, uint8_t textAttr, uint8_t hotAttr, const std::string& label, // PENDING
             MenuHandler handler, const std::string& keys)
{
    (void)menu;
    (void)textAttr;
    (void)hotAttr;
    (void)label;
    (void)handler;
    (void)keys;
}

MenuItem* BuildItem(uint8_t row, uint8_t col, uint8_t textAttr, uint8_t hotAttr, // PENDING
                    const std::string& label)
{
    (void)row;
    (void)col;
    (void)textAttr;
    (void)hotAttr;
    (void)label;
    return nullptr;
}

void DrawMenu(MenuRec* menu) // PENDING
{
    (void)menu;
}

void CloseMenu(MenuRec* menu) // PENDING
{
    (void)menu;
}

void DrawItem(MenuItem* item) // PENDING
{
    (void)item;
}

void HighlightItem(MenuItem* item, uint8_t attr) // PENDING
{
    (void)item;
    (void)attr;
}

void MouseToItem(MenuItem* item) // PENDING
{
    (void)item;
}

void ClassifyKey(KeyCode code, char& kind, uint8_t& ch) // PENDING
{
    (void)code;
    kind = '?';
    ch = '?';
}

MenuItem* FindItemByLetter(MenuRec* menu, KeyCode code) // PENDING
{
    (void)menu;
    (void)code;
    return nullptr;
}

MenuItem* FindItemAtMouse(MenuRec* menu) // PENDING
{
    (void)menu;
    return nullptr;
}

void PushItemKeys(const std::string& keys) // PENDING
{
    (void)keys;
}

void ChooseItem() // PENDING
{
}

void OpenPullDown(MenuRec* menu) // PENDING
{
    (void)menu;
}

void CloseOpenMenu() // PENDING
{
}

void CloseMenus() // PENDING
{
}

void NextItem() // PENDING
{
}

void PrevItem() // PENDING
{
}
