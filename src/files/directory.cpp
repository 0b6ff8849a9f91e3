#include "files/directory.h"

void ListDirectory() // PENDING
{
}

void ChangeDir() // PENDING
{
}
