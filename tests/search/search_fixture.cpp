#include "search/search_fixture.h"

#include "pc/headless_device.h"
#include "shell/editor_state.h"
#include "text/line_store.h"

#include <cstring>
#include <deque>
#include <gtest/gtest.h>

namespace {

std::deque<std::string> Answers;
std::vector<std::string> Prompts;
std::vector<int> LeftCols;
void (*DefaultStarved)() = nullptr;

void AnswerNext()
{
    std::string row = ScreenRowText(1);
    row.erase(row.find_last_not_of(' ') + 1);
    Prompts.push_back(row);
    LeftCols.push_back(LeftCol);
    if (Answers.empty()) {
        ADD_FAILURE() << "the editor waits for an answer at: " << row;
        DefaultStarved();
        return;
    }
    HeadlessType(Answers.front().c_str());
    Answers.pop_front();
}

} // namespace

std::vector<std::string> AllText()
{
    std::vector<std::string> text;
    for (int n = 1; n <= TextLineCount(); ++n)
        text.push_back(TextLine(n));
    return text;
}

LineRec* LineNo(int lineNo)
{
    LineRec* line = CurLine;
    while (line != nullptr && line->Prev != nullptr)
        line = line->Prev;
    for (int n = 1; line != nullptr && n < lineNo; ++n)
        line = line->Next;
    return line;
}

void PutCursor(int lineNo, int col)
{
    TopLine = LineNo(1);
    CurLine = LineNo(lineNo);
    CurCol = static_cast<int16_t>(col);
    SyncTopLine();
}

namespace {

int NumberOf(LineRec* target)
{
    int n = 1;
    for (LineRec* line = LineNo(1); line != nullptr && line != target; line = line->Next)
        ++n;
    return n;
}

} // namespace

int CursorLineNo()
{
    return NumberOf(CurLine);
}

int TopLineNo()
{
    return NumberOf(TopLine);
}

void AnswerWith(const std::vector<std::string>& answers)
{
    Answers.assign(answers.begin(), answers.end());
    Prompts.clear();
    LeftCols.clear();
    if (HeadlessStarved != AnswerNext) {
        DefaultStarved = HeadlessStarved;
        HeadlessStarved = AnswerNext;
    }
}

const std::vector<std::string>& PromptsSeen()
{
    return Prompts;
}

const std::vector<int>& LeftColsSeen()
{
    return LeftCols;
}
