#include "menus/editor_menus.h"

void InitMenus() // PENDING
{
}

void MenuKey() // PENDING
{
}

void MenuLeft() // PENDING
{
}

void MenuRight() // PENDING
{
}

void OpenMenuBar() // PENDING
{
}

void MenuShortcut(KeyCode code) // PENDING
{
    (void)code;
}

void ClickMenuBar() // PENDING
{
}

void HoverMenu() // PENDING
{
}
