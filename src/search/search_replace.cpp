#include "search/search_replace.h"

#include "alphabet/dead_keys.h"
#include "alphabet/key_map.h"
#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/mouse_driver.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/line_store.h"

#include <cstring>
#include <string>

// The replace confirmation is written over the whole top row in yellow on black.
constexpr uint8_t AskAttr = 0x0E;
// The count of a global replace stays on the prompt line for a second.
constexpr double CountPauseMs = 1000;

SearchStateRec SearchState;

namespace {

// The line character as the comparison sees it: as it stands, or with a..z made capitals (N).
struct FoldTables {
    uint8_t Exact[256];
    uint8_t NoCase[256];
};

constexpr FoldTables MakeFoldTables()
{
    FoldTables t{};
    for (int c = 0; c < 256; ++c) {
        t.Exact[c] = static_cast<uint8_t>(c);
        t.NoCase[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return t;
}

constexpr FoldTables Folds = MakeFoldTables();

// SearchText made ready for one scan: the comparison table and the two characters that every
// candidate position is tested on before the rest is compared.
struct Pattern {
    const uint8_t* Text;
    int Len;
    const uint8_t* Fold; // Folds.Exact, or Folds.NoCase under N
    uint8_t First;       // Text[0]
    uint8_t Last;        // Text[Len - 1]
    bool Single;         // only the byte First itself folds to First
};

Pattern Pat;

// False when there is nothing to look for.
bool PreparePattern()
{
    if (SearchLen < 1 || static_cast<size_t>(SearchLen) > SearchText.size())
        return false;
    Pat.Text = reinterpret_cast<const uint8_t*>(SearchText.data());
    Pat.Len = SearchLen;
    Pat.Fold = OptNoCase ? Folds.NoCase : Folds.Exact;
    Pat.First = Pat.Text[0];
    Pat.Last = Pat.Text[Pat.Len - 1];
    Pat.Single = !(OptNoCase && Pat.First >= 'A' && Pat.First <= 'Z');
    return true;
}

// The search text at position pos of a line's text, pos + SearchLen - 1 known to fit.
inline bool MatchesAt(const uint8_t* text, int pos)
{
    const uint8_t* at = text + pos;
    if (Pat.Fold[at[0]] != Pat.First || Pat.Fold[at[Pat.Len - 1]] != Pat.Last)
        return false;
    for (int k = 1; k < Pat.Len - 1; ++k)
        if (Pat.Fold[at[k]] != Pat.Text[k])
            return false;
    return true;
}

// First match in line at a position from..last; 0 when there is none.
int16_t ScanLineForward(LineRec* line, int from)
{
    const uint8_t* text = line->Text;
    const int last = text[0] - Pat.Len + 1;
    int pos = from < 1 ? 1 : from;
    if (!Pat.Single) {
        for (; pos <= last; ++pos)
            if (MatchesAt(text, pos) && (!OptWords || IsWholeWord(line, static_cast<int16_t>(pos))))
                return static_cast<int16_t>(pos);
        return 0;
    }
    // Only one byte can begin a match: memchr skips to it.
    for (; pos <= last; ++pos) {
        const void* hit = std::memchr(text + pos, Pat.First, static_cast<size_t>(last - pos + 1));
        if (hit == nullptr)
            return 0;
        pos = static_cast<int>(static_cast<const uint8_t*>(hit) - text);
        if (MatchesAt(text, pos) && (!OptWords || IsWholeWord(line, static_cast<int16_t>(pos))))
            return static_cast<int16_t>(pos);
    }
    return 0;
}

// Nearest match in line at a position from..1, starting no further right than the last
// position where a match fits; 0 when there is none.
int16_t ScanLineBackward(LineRec* line, int from)
{
    const uint8_t* text = line->Text;
    const int last = text[0] - Pat.Len + 1;
    for (int pos = from > last ? last : from; pos >= 1; --pos)
        if (MatchesAt(text, pos) && (!OptWords || IsWholeWord(line, static_cast<int16_t>(pos))))
            return static_cast<int16_t>(pos);
    return 0;
}

// Both searches: line by line from (line, col) to the last line, or to the first when backward.
bool SearchLines(LineRec*& line, int16_t& col, int32_t& lines, bool backward)
{
    if (!PreparePattern())
        return false;
    LineRec* l = line;
    int from = col;
    int32_t moved = 0;
    for (;;) {
        int16_t pos = backward ? ScanLineBackward(l, from) : ScanLineForward(l, from);
        if (pos != 0) {
            line = l;
            col = pos;
            lines += moved;
            return true;
        }
        // Keys typed meanwhile go into the key queue, where they wait for the editor.
        (void)PollInput();
        l = backward ? l->Prev : l->Next;
        if (l == nullptr)
            return false;
        moved += backward ? -1 : 1;
        from = backward ? MaxLineLength : 1;
    }
}

// Puts the hardware cursor and the mouse pointer on the first character of the match.
void PointAtMatch()
{
    // A match outside the visible columns is scrolled into view first, so that the user sees
    // what is asked about and the cursor never lands off the screen.
    if (CurCol < LeftCol || CurCol - LeftCol + 1 > CellsPerRow) {
        AdjustLeftCol();
        Redraw();
    }
    uint8_t row = static_cast<uint8_t>(WinTop + CurRow);
    uint8_t col = static_cast<uint8_t>(CurCol - LeftCol + 1);
    SetCursorPos(row, col);
    MouseHide();
    MouseMoveTo(row, col);
    MouseShow();
}

// Moves the cursor to where the next search of a forward global run begins; false at the end
// of the text.
bool StepPastMatch(bool replaced)
{
    CurCol = static_cast<int16_t>(
        CurCol + (replaced ? static_cast<int16_t>(ReplaceText.size()) : SearchLen));
    if (CurCol <= CurLine->Text[0])
        return true;
    if (CurLine->Next == nullptr) {
        CurCol = CurLine->Text[0];
        return false;
    }
    CurLine = CurLine->Next;
    CurCol = 1;
    SyncTopLine();
    return true;
}

} // namespace

void FindCommand()
{
    LastWasReplace = false;
    AskSearchText();
    if (SearchCancelled)
        return;
    AskOptions();
    if (SearchCancelled)
        return;
    ShowPrompt("Searching");
    FindNext(true, true);
}

void ReplaceCommand()
{
    LastWasReplace = true;
    AskSearchText();
    if (SearchCancelled)
        return;
    AskReplaceText();
    AskOptions();
    if (SearchCancelled)
        return;
    ShowPrompt("Searching");
    ReplaceLoop(true);
}

void RepeatSearch()
{
    if (SearchText.empty())
        return;
    if (LastWasReplace)
        ReplaceLoop(false);
    else
        FindNext(false, false);
}

void FindNext(bool atCursor, bool redraw)
{
    if (redraw)
        Redraw();
    int16_t col = CurCol;
    if (!atCursor)
        col = static_cast<int16_t>(OptBackward ? CurCol - 1 : CurCol + 1);
    LineRec* line = CurLine;
    int32_t lines = 0;
    bool found = OptBackward ? SearchBackward(line, col, lines) : SearchForward(line, col, lines);
    SearchFound = found;
    if (!found)
        return;
    CurLine = line;
    CurCol = col;
    int32_t row = CurRow + lines;
    if (row < 1 || row > BodyRows) {
        TopLine = line;
        CurRow = 1;
    }
    SyncTopLine();
    if (redraw)
        Redraw();
}

void ReplaceLoop(bool atCursor)
{
    SearchFound = false;
    int count = 0;
    const bool quiet = OptGlobal && !OptAsk;
    LineRec* savedLine = CurLine;
    LineRec* savedTop = TopLine;
    int16_t savedCol = CurCol;
    int16_t savedRow = CurRow;

    bool first = true;
    for (;;) {
        // Forward, the next search begins exactly at the prepared column; backward, one
        // column before the match just handled.
        FindNext(first ? atCursor : !OptBackward, !quiet);
        first = false;
        if (!SearchFound)
            break;
        bool replaced = false;
        if (!OptAsk || AskReplace()) {
            replaced = ReplaceAtCursor();
            if (replaced)
                ++count;
        }
        if (!OptGlobal)
            break;
        if (!OptBackward && !StepPastMatch(replaced))
            break;
    }

    if (quiet) {
        CurLine = savedLine;
        CurCol = savedCol;
        TopLine = savedTop;
        CurRow = savedRow;
    }
    if (OptGlobal) {
        ClearPrompt();
        ShowPrompt(std::to_string(count) + " changes made");
        WaitMs(CountPauseMs);
    }
    Redraw();
    FlushKeys();
}

bool SearchForward(LineRec*& line, int16_t& col, int32_t& lines)
{
    return SearchLines(line, col, lines, false);
}

bool SearchBackward(LineRec*& line, int16_t& col, int32_t& lines)
{
    return SearchLines(line, col, lines, true);
}

bool IsWholeWord(LineRec* line, int16_t col)
{
    const uint8_t* text = line->Text;
    if (col > 1 && !WordBreak[text[col - 1]])
        return false;
    int after = col + SearchLen;
    if (after > text[0])
        return true;
    return WordBreak[text[after]];
}

void AskSearchText()
{
    SearchCancelled = true;
    ShowPrompt(LastWasReplace ? "Replace " : "Search for ");
    // Quirk: without a default the prompt reads "Search for : ", a blank before the colon.
    if (!SearchText.empty())
        ShowPrompt("(default: " + SearchText + "): ");
    else
        ShowPrompt(": ");
    // The search and replacement texts are typed as the text is: through the alphabet in force.
    std::string answer;
    ReadPromptLine(answer, PromptText::Alphabet, KeyThroughMap);
    if (!answer.empty())
        SearchText = answer;
    if (SearchText.empty())
        return;
    SearchLen = static_cast<int16_t>(SearchText.size());
    ClearPrompt();
    SearchCancelled = false;
}

void AskReplaceText()
{
    SearchCancelled = true;
    // Quirk: no blank after "default:" here, unlike the other two prompts.
    if (!ReplaceText.empty())
        ShowPrompt("with (default:" + ReplaceText + "): ");
    else
        ShowPrompt("with: ");
    // Quirk: the default is only shown; an empty answer makes the replacement empty.
    ReadPromptLine(ReplaceText, PromptText::Alphabet, KeyThroughMap);
    ClearPrompt();
    ReplaceGrowth = static_cast<int16_t>(static_cast<int>(ReplaceText.size()) - SearchLen);
    SearchCancelled = false;
}

void AskOptions()
{
    SearchCancelled = true;
    ShowPrompt("B(ackward),N(o case),W(ords)");
    if (LastWasReplace)
        ShowPrompt(",A(sk),G(lobal)");
    if (!SearchOptions.empty())
        ShowPrompt(" (default: " + SearchOptions + "): ");
    else
        ShowPrompt(": ");
    std::string answer;
    ReadPromptLine(answer);
    if (!answer.empty())
        SearchOptions = answer;
    ParseOptions();
    if (OptNoCase)
        UpperCase(SearchText);
    ClearPrompt();
    SearchCancelled = false;
}

void ParseOptions()
{
    UpperCase(SearchOptions);
    auto has = [](char letter) { return SearchOptions.find(letter) != std::string::npos; };
    OptBackward = has('B');
    OptNoCase = has('N');
    OptWords = has('W');
    OptAsk = LastWasReplace && has('A');
    OptGlobal = LastWasReplace && has('G');
}

bool AskReplace()
{
    PointAtMatch();
    FillRect(1, 1, 1, CellsPerRow, AskAttr, ' ');
    std::string question = "Replace " + SearchText + " (y/n)? ";
    // A long search text would run on into the menu bar.
    if (question.size() > CellsPerRow)
        question.resize(CellsPerRow);
    PutString(1, 1, AskAttr, question);
    return AskYesNo();
}

bool ReplaceAtCursor()
{
    LineRec* line = CurLine;
    const int len = line->Text[0];
    const int replaceLen = static_cast<int>(ReplaceText.size());
    const int growth = replaceLen - SearchLen;
    if (CurCol < 1 || CurCol + SearchLen - 1 > len)
        return false;
    if (growth > 0 && !GrowLine(line, static_cast<int16_t>(len + growth)))
        return false;
    uint8_t* text = ChangeText(line);
    const int tail = CurCol + SearchLen; // first character after the match
    std::memmove(text + CurCol + replaceLen, text + tail, static_cast<size_t>(len - tail + 1));
    std::memcpy(text + CurCol, ReplaceText.data(), static_cast<size_t>(replaceLen));
    const int newLen = len + growth;
    for (int pos = newLen + 1; pos <= len; ++pos)
        text[pos] = ' ';
    text[0] = static_cast<uint8_t>(newLen);
    TextChanged = true;
    return true;
}
