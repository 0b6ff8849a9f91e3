#include "fontload/glyphin.h"

uint8_t FontTable[FontBytes] = {};

bool LoadFontFile(const std::string& name) // PENDING
{
    (void)name;
    return false;
}

void LoadFontBios() // PENDING
{
}

int GlyphinMain(int argc, char** argv) // PENDING
{
    (void)argc;
    (void)argv;
    return 0;
}
