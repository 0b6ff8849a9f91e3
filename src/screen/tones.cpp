#include "screen/tones.h"

void MarginBell() // PENDING
{
}

void FallingTone(int16_t f) // PENDING
{
    (void)f;
}

void MemoryTone() // PENDING
{
}

void ErrorTone() // PENDING
{
}
