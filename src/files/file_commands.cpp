#include "files/file_commands.h"

void EraseText() // PENDING
{
}

bool WriteRange(const std::string& name, LineRec* first, LineRec* last, int16_t firstCol, // PENDING
                int16_t lastCol)
{
    (void)name;
    (void)first;
    (void)last;
    (void)firstCol;
    (void)lastCol;
    return false;
}

void MakeBackup(const std::string& name) // PENDING
{
    (void)name;
}

bool AskSaveChanges() // PENDING
{
    return false;
}

void SaveText(bool askName) // PENDING
{
    (void)askName;
}

void LoadFile(bool replace) // PENDING
{
    (void)replace;
}

void WriteBlock() // PENDING
{
}

void EraseAll() // PENDING
{
}

void QuitEditor() // PENDING
{
}
