#include "shell/command_dispatch.h"

void DispatchCommand(KeyCode code) // PENDING
{
    (void)code;
}

void DispatchK() // PENDING
{
}

void DispatchO() // PENDING
{
}

void DispatchQ() // PENDING
{
}

uint8_t FoldCommandKey(KeyCode code)
{
    // The code counts as unsigned, so the negative mouse code ends a prefix like an extended key.
    uint16_t c = static_cast<uint16_t>(code);
    if (c >= 256)
        return 0;
    if (c >= 1 && c <= 26)
        return static_cast<uint8_t>(c + 64);
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 32);
    return static_cast<uint8_t>(c);
}
