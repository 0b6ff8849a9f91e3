#include "shell/main_loop.h"

int ScrivelMain() // PENDING
{
    return 0;
}

void StartScrivel() // PENDING
{
}

void MainLoopPass() // PENDING
{
}

void ShutdownScrivel() // PENDING
{
}
