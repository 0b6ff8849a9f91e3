#include "display/prompt_line.h"
#include "input/event_queue.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/clock.h"
#include "search/search_fixture.h"
#include "search/search_replace.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/line_store.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SearchTest : public EditorTest {};

// The state a find leaves after its prompts, for the cases that start the search directly.
void PrepareFind(const std::string& text, const std::string& options)
{
    LastWasReplace = false;
    SearchText = text;
    SearchLen = static_cast<int16_t>(text.size());
    SearchOptions = options;
    ParseOptions();
    if (OptNoCase)
        UpperCase(SearchText);
}

struct FindCase {
    const char* what;
    std::vector<std::string> text;
    const char* search;
    const char* options;
    int startLine, startCol;
    int line, col; // where the cursor stands afterwards
    bool found;
};

const FindCase find_cases[] = {
    {"W skips ending and bend", {"ending bend", "the end."}, "end", "W", 1, 1, 2, 5, true},
    {"without W ending matches", {"ending bend", "the end."}, "end", "", 1, 1, 1, 1, true},
    {"W: full stops are breaks", {"x.end.y"}, "end", "w", 1, 1, 1, 3, true},
    {"W: the start of a line is a break", {"end of it"}, "end", "W", 1, 1, 1, 1, true},
    {"W: a match ending a line passes", {"bend", "an end", "zzz"}, "end", "W", 1, 1, 2, 4, true},
    {"W: nothing but longer words", {"endless", "bends"}, "end", "W", 1, 2, 1, 2, false},
    {"N finds any case", {"xx", "the eNd"}, "EnD", "N", 1, 1, 2, 5, true},
    {"case counts without N", {"the eNd", "END end"}, "end", "", 1, 1, 2, 5, true},
    {"B from 11 takes 10", {"end", "xend end end end"}, "end", "B", 2, 11, 2, 10, true},
    {"B from 9 takes 6", {"end", "xend end end end"}, "end", "B", 2, 9, 2, 6, true},
    {"B goes on to the line above", {"end", "xend end end end"}, "end", "B", 2, 1, 1, 1, true},
    {"B and W together", {"end", "xend end end end"}, "end", "BW", 2, 5, 1, 1, true},
    {"a match must fit its line", {"the en", "d"}, "end", "", 1, 1, 1, 1, false},
    {"cursor past the end of its line", {"end", "end"}, "end", "", 1, 40, 2, 1, true},
    {"one character", {"xyz"}, "z", "", 1, 1, 1, 3, true},
    {"B and N together", {"End", "xx eNd"}, "end", "BN", 2, 6, 2, 4, true},
};

TEST_F(SearchTest, FindsTheFirstMatchInSearchOrder)
{
    for (const FindCase& c : find_cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        SetText(c.text);
        PutCursor(c.startLine, c.startCol);
        PrepareFind(c.search, c.options);
        FindNext(true, false);
        EXPECT_EQ(SearchFound, c.found);
        EXPECT_EQ(LineNoOf(CurLine), c.line);
        EXPECT_EQ(CurCol, c.col);
    }
}

struct WindowCase {
    const char* what;
    int startLine, matchLine;
    bool backward;
    int topLine, row;
};

// A window of 23 text rows; BodyRows is 24.
const WindowCase window_cases[] = {
    {"far below: the match line becomes the top line", 1, 80, false, 80, 1},
    {"row 24: scrolled just enough", 1, 24, false, 2, 23},
    {"inside the window: nothing scrolls", 1, 10, false, 1, 10},
    {"far above: the match line becomes the top line", 80, 3, true, 3, 1},
};

TEST_F(SearchTest, MatchOutsideTheWindowIsBroughtIntoIt)
{
    for (const WindowCase& c : window_cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        std::vector<std::string> text(100, "hay");
        text[c.matchLine - 1] = "needle";
        SetText(text);
        TopLine = Line(c.startLine);
        CurLine = TopLine;
        CurRow = 1;
        PrepareFind("needle", c.backward ? "B" : "");
        FindNext(true, false);
        ASSERT_TRUE(SearchFound);
        EXPECT_EQ(LineNoOf(CurLine), c.matchLine);
        EXPECT_EQ(LineNoOf(TopLine), c.topLine);
        EXPECT_EQ(CurRow, c.row);
    }
}

TEST_F(SearchTest, FindShowsItsPromptsAndCtrlLSkipsTheMatchAtTheCursor)
{
    SetText({"end end"});
    AnswerWith({"end\r", "\r"});
    TypeKeys("\x11"
             "F");
    EXPECT_EQ(PromptsSeen(),
              (std::vector<std::string>{"Search for :", "B(ackward),N(o case),W(ords):"}));
    EXPECT_TRUE(SearchFound);
    EXPECT_EQ(CurCol, 1);

    size_t tones = HeadlessTones().size();
    TypeKeys("\x0c"); // ^L
    EXPECT_EQ(CurCol, 5);
    TypeKeys("\x0c"); // no further match: the cursor stays, no tone
    EXPECT_FALSE(SearchFound);
    EXPECT_EQ(CurCol, 5);
    EXPECT_EQ(HeadlessTones().size(), tones);
}

TEST_F(SearchTest, NoCaseStoresTheSearchTextInCapitals)
{
    SetText({"xx", "the eNd"});
    AnswerWith({"EnD\r", "n\r", "\r", "\r"});
    TypeKeys("\x11"
             "F");
    EXPECT_EQ(SearchText, "END");
    EXPECT_EQ(SearchOptions, "N");
    EXPECT_EQ(LineNoOf(CurLine), 2);
    EXPECT_EQ(CurCol, 5);

    TypeKeys("\x11"
             "F");
    ASSERT_EQ(PromptsSeen().size(), 4u);
    EXPECT_EQ(PromptsSeen()[2], "Search for (default: END):");
    EXPECT_EQ(PromptsSeen()[3], "B(ackward),N(o case),W(ords) (default: N):");
}

struct OptionCase {
    const char* what;
    const char* typed;
    bool replace;
    bool backward, noCase, words, ask, global;
};

const OptionCase option_cases[] = {
    {"any order and case", "gA-w", true, false, false, true, true, true},
    {"other characters between", "b,x n", false, true, true, false, false, false},
    {"A and G only for a replace", "AGW", false, false, false, true, false, false},
    {"a blank clears everything", " ", true, false, false, false, false, false},
    {"all five", "wgnab", true, true, true, true, true, true},
};

TEST_F(SearchTest, OptionLettersCountWhereverTheyStand)
{
    for (const OptionCase& c : option_cases) {
        SCOPED_TRACE(c.what);
        LastWasReplace = c.replace;
        SearchOptions = c.typed;
        ParseOptions();
        EXPECT_EQ(OptBackward, c.backward);
        EXPECT_EQ(OptNoCase, c.noCase);
        EXPECT_EQ(OptWords, c.words);
        EXPECT_EQ(OptAsk, c.ask);
        EXPECT_EQ(OptGlobal, c.global);
    }
}

TEST_F(SearchTest, EmptyOptionAnswerKeepsTheOptionsAndABlankClearsThem)
{
    SetText({"abc abc"});
    AnswerWith({"abc\r", "wN\r", "\r", "\r", "\r", " \r"});
    TypeKeys("\x11"
             "F");
    EXPECT_EQ(SearchOptions, "WN");
    TypeKeys("\x11"
             "F");
    EXPECT_EQ(SearchOptions, "WN");
    EXPECT_TRUE(OptWords && OptNoCase);
    TypeKeys("\x11"
             "F");
    EXPECT_EQ(SearchOptions, " ");
    EXPECT_FALSE(OptWords || OptNoCase || OptBackward);
    ASSERT_EQ(PromptsSeen().size(), 6u);
    EXPECT_EQ(PromptsSeen()[2], "Search for (default: ABC):");
    EXPECT_EQ(PromptsSeen()[5], "B(ackward),N(o case),W(ords) (default: WN):");
}

TEST_F(SearchTest, EmptySearchTextWithoutDefaultEndsTheCommand)
{
    SetText({"abc"});
    PutCursor(1, 2);
    AnswerWith({"\r"});
    TypeKeys("\x11"
             "A");
    EXPECT_TRUE(SearchCancelled);
    EXPECT_TRUE(LastWasReplace);
    EXPECT_EQ(PromptsSeen(), std::vector<std::string>{"Replace :"});
    EXPECT_EQ(CurCol, 2);
}

struct GrowCase {
    const char* what;
    const char* options;
    int startLine, startCol;
};

const GrowCase grow_cases[] = {
    {"forward", "G", 1, 1},
    {"backward", "gb", 3, 3},
};

TEST_F(SearchTest, LongerReplacementBeginningWithTheTextReplacesEachOldMatchOnce)
{
    for (const GrowCase& c : grow_cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        SetText({"ab ab", "xab", "ab"});
        PutCursor(c.startLine, c.startCol);
        AnswerWith({"ab\r", "abab\r", std::string(c.options) + "\r"});
        ReplaceCommand();
        EXPECT_EQ(AllLines(), (std::vector<std::string>{"abab abab", "xabab", "abab"}));
        EXPECT_EQ(PromptLine.substr(0, 14), "4 changes made");
        // A quiet run puts the cursor back.
        EXPECT_EQ(LineNoOf(CurLine), c.startLine);
        EXPECT_EQ(CurCol, c.startCol);
    }
}

TEST_F(SearchTest, AskedReplaceCountsOnlyTheYesAnswers)
{
    SetText({"cat cat", "cat"});
    AnswerWith({"cat\r", "dog\r", "ag\r", "y", "n", "Y"});
    ReplaceCommand();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"dog cat", "dog"}));
    EXPECT_EQ(PromptLine.substr(0, 14), "2 changes made");
    ASSERT_EQ(PromptsSeen().size(), 6u);
    EXPECT_EQ(PromptsSeen()[1], "with:");
    EXPECT_EQ(PromptsSeen()[2], "B(ackward),N(o case),W(ords),A(sk),G(lobal):");
    EXPECT_EQ(PromptsSeen()[3], "Replace cat (y/n)?");
    // Not quiet: the cursor stays at the end of the last line handled.
    EXPECT_EQ(LineNoOf(CurLine), 2);
    EXPECT_EQ(CurCol, 3);
}

TEST_F(SearchTest, QuietReplaceShowsTheCountForASecondAndPutsTheCursorBack)
{
    std::vector<std::string> text(60, "none here");
    text[0] = "one two";
    text[29] = "two three";
    text[58] = "four two";
    SetText(text);
    PutCursor(1, 3);
    AnswerWith({"two\r", "2\r", "G\r"});
    int64_t before = MachineMicros();
    ReplaceCommand();
    EXPECT_GE(MachineMicros() - before, 1000000);
    EXPECT_EQ(PromptLine.substr(0, 15), "3 changes made ");
    EXPECT_EQ(TextLine(1), "one 2");
    EXPECT_EQ(TextLine(30), "2 three");
    EXPECT_EQ(TextLine(59), "four 2");
    EXPECT_EQ(LineNoOf(CurLine), 1);
    EXPECT_EQ(CurCol, 3);
    EXPECT_EQ(LineNoOf(TopLine), 1);
    EXPECT_EQ(CurRow, 1);
    EXPECT_TRUE(TextChanged);
}

TEST_F(SearchTest, EmptyReplacementDeletesEvenWithADefaultShown)
{
    SetText({"a cat sat", "cat"});
    AnswerWith({"sat\r", "mat\r", "\r", "cat\r", "\r", "g\r"});
    TypeKeys("\x11"
             "A");
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"a cat mat", "cat"}));
    PutCursor(1, 1);
    TypeKeys("\x11"
             "A");
    ASSERT_EQ(PromptsSeen().size(), 6u);
    EXPECT_EQ(PromptsSeen()[3], "Replace (default: sat):");
    EXPECT_EQ(PromptsSeen()[4], "with (default:mat):");
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"a  mat", ""}));
    EXPECT_EQ(ReplaceText, "");
}

TEST_F(SearchTest, ReplacementPastTheLineLimitIsSkippedAndTheLoopGoesOn)
{
    std::string full = std::string(248, 'x') + " ab"; // 251 characters
    SetText({full, "ab"});
    size_t tones = HeadlessTones().size();
    AnswerWith({"ab\r", "abcdefgh\r", "G\r"});
    ReplaceCommand();
    EXPECT_EQ(TextLine(1), full);
    EXPECT_EQ(TextLine(2), "abcdefgh");
    EXPECT_EQ(PromptLine.substr(0, 14), "1 changes made");
    EXPECT_EQ(HeadlessTones().size(), tones);
}

TEST_F(SearchTest, AskedMatchRightOfTheWindowIsScrolledIntoView)
{
    SetText({std::string(150, '-') + "find"});
    AnswerWith({"find\r", "it\r", "a\r", "y"});
    ReplaceCommand();
    ASSERT_EQ(LeftColsSeen().size(), 4u);
    int left = LeftColsSeen()[3];
    EXPECT_LE(left, 151);
    EXPECT_LE(151 - left + 1, 80);
    EXPECT_EQ(TextLine(1), std::string(150, '-') + "it");
}

TEST_F(SearchTest, KeysTypedDuringASearchAreKeptForTheEditor)
{
    SetText(std::vector<std::string>(300, "nothing to see"));
    PrepareFind("absent", "");
    HeadlessType("xyz");
    HeadlessDeliverDue();
    FindNext(true, false);
    EXPECT_FALSE(SearchFound);
    EXPECT_FALSE(InputPending());
    RunEditor();
    EXPECT_EQ(TextLine(1), "xyznothing to see");
}

TEST_F(SearchTest, KeysTypedDuringAReplaceAreDropped)
{
    SetText(std::vector<std::string>(300, "nothing to see"));
    LastWasReplace = true;
    SearchText = "absent";
    SearchLen = 6;
    ReplaceText = "x";
    SearchOptions = "G";
    ParseOptions();
    HeadlessType("xyz");
    HeadlessDeliverDue();
    ReplaceLoop(true);
    EXPECT_EQ(KeyHead, KeyTail);
    RunEditor();
    EXPECT_EQ(TextLine(1), "nothing to see");
}

TEST_F(SearchTest, RepeatWithoutSearchTextDoesNothing)
{
    SetText({"abc"});
    TypeKeys("\x0c");
    EXPECT_EQ(CurCol, 1);
    EXPECT_FALSE(TextChanged);
}

} // namespace
