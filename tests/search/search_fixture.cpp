#include "search/search_fixture.h"

#include "pc/headless/headless_device.h"
#include "shell/editor_state.h"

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
