#include "display/screen_view.h"

void Redraw() // PENDING
{
}

void DrawStatus() // PENDING
{
}

void PutShadowRow(const std::string& s, int16_t row, uint8_t attr) // PENDING
{
    (void)s;
    (void)row;
    (void)attr;
}

void FlushShadowRow(int16_t row) // PENDING
{
    (void)row;
}

void StepLineNo(int16_t delta) // PENDING
{
    (void)delta;
}

void CountLineNo() // PENDING
{
}

void AdjustLeftCol() // PENDING
{
}
