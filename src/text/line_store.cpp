#include "text/line_store.h"

int16_t RoundCapacity(int16_t n)
{
    return static_cast<int16_t>((n + 1 + 15) / 16 * 16 - 1);
}

LineRec* NewLine(int16_t n) // PENDING
{
    (void)n;
    return nullptr;
}

bool GrowLine(LineRec* line, int16_t n) // PENDING
{
    (void)line;
    (void)n;
    return false;
}

void FreeLine(LineRec* line) // PENDING
{
    (void)line;
}

void DeleteLine(LineRec* line) // PENDING
{
    (void)line;
}

bool JoinLines(LineRec* a, uint8_t sep) // PENDING
{
    (void)a;
    (void)sep;
    return false;
}

bool JoinWithNext() // PENDING
{
    return false;
}

void TrimLine(LineRec* line) // PENDING
{
    (void)line;
}

bool InsertText(const std::string& s, LineRec* line, int16_t col) // PENDING
{
    (void)s;
    (void)line;
    (void)col;
    return false;
}

void SyncTopLine() // PENDING
{
}

void ReadTextFile(const std::string& name) // PENDING
{
    (void)name;
}

void FreeScratch() // PENDING
{
}
