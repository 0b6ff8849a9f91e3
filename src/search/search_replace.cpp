#include "search/search_replace.h"

int16_t SearchLen = 0;
int16_t ReplaceGrowth = 0;
bool OptBackward = false;
bool OptNoCase = false;
bool OptWords = false;
bool OptAsk = false;
bool OptGlobal = false;
bool LastWasReplace = false;
bool SearchFound = false;
bool SearchCancelled = false;

void FindCommand() // PENDING
{
}

void ReplaceCommand() // PENDING
{
}

void RepeatSearch() // PENDING
{
}

void FindNext(bool atCursor, bool redraw) // PENDING
{
    (void)atCursor;
    (void)redraw;
}

void ReplaceLoop(bool atCursor) // PENDING
{
    (void)atCursor;
}

bool SearchForward(LineRec*& line, int16_t& col, int32_t& lines) // PENDING
{
    (void)line;
    (void)col;
    (void)lines;
    return false;
}

bool SearchBackward(LineRec*& line, int16_t& col, int32_t& lines) // PENDING
{
    (void)line;
    (void)col;
    (void)lines;
    return false;
}

bool IsWholeWord(LineRec* line, int16_t col) // PENDING
{
    (void)line;
    (void)col;
    return false;
}

void AskSearchText() // PENDING
{
}

void AskReplaceText() // PENDING
{
}

void AskOptions() // PENDING
{
}

void ParseOptions() // PENDING
{
}

bool AskReplace() // PENDING
{
    return false;
}

void ReplaceAtCursor() // PENDING
{
}
