#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/event_queue.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/char_codes.h"
#include "pc/machine/chargen.h"
#include "pc/machine/cp437.h"
#include "pc/machine/paste.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "support/editor_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string RowCols(int row, int from, int to)
{
    return ScreenRowText(row).substr(from - 1, to - from + 1);
}

// The text cursor as 1-based screen column.
int CursorCol()
{
    return BiosCursorCol + 1;
}

// A left click on a cell of the text window (press and release at once).
void ScriptClick()
{
    HeadlessMouse(10 * 8, 10 * 8, 1);
    HeadlessMouse(10 * 8, 10 * 8, 0);
}

class PromptLineTest : public EditorTest {};

TEST_F(PromptLineTest, GoToLinePromptLeavesOneBlankBeforeTheAnswer)
{
    ClearPrompt();
    ShowPrompt("Go to line #");
    EXPECT_EQ(RowCols(1, 1, 13), "Go to line # ");
    EXPECT_EQ(BiosCursorRow, 0);
    EXPECT_EQ(CursorCol(), 14);

    HeadlessType("42\r");
    std::string answer;
    ReadPromptLine(answer);
    EXPECT_EQ(answer, "42");
    EXPECT_EQ(RowCols(1, 1, 16), "Go to line # 42 ");
    EXPECT_EQ(CursorCol(), 16);
    EXPECT_FALSE(PromptActive);
}

TEST_F(PromptLineTest, PiecesFollowEachOther)
{
    ClearPrompt();
    ShowPrompt("Search for ");
    ShowPrompt(": ");
    EXPECT_EQ(RowCols(1, 1, 14), "Search for :  ");
    EXPECT_EQ(PromptCol, 14);
    EXPECT_EQ(ScreenRowText(1).substr(13), std::string(67, ' ')) << "the status line is gone";
}

TEST_F(PromptLineTest, ClearPromptPutsTheStatusLineBack)
{
    ShowPrompt("Save changes (y/n)? ");
    ClearPrompt();
    EXPECT_EQ(PromptCol, 1);
    EXPECT_EQ(PromptLine, std::string(80, ' '));
    EXPECT_EQ(RowCols(1, 1, 10), "*NEW FILE*");
    EXPECT_EQ(RowCols(1, 18, 26), "F10: menu");
}

TEST_F(PromptLineTest, LineInputEditingKeys)
{
    struct Case {
        const char* Label;
        std::function<void()> Script;
        std::string Answer;
    };
    const Case cases[] = {
        {"abc, Backspace, d", [] { HeadlessType("abc\bd\r"); }, "abd"},
        {"Enter alone", [] { HeadlessType("\r"); }, ""},
        {"Backspace on empty input",
         [] {
             HeadlessKey(BiosKeyBackspace);
             HeadlessType("x\r");
         },
         "x"},
        {"Del key drops the last character",
         [] {
             HeadlessType("xy");
             HeadlessKey(BiosKeyDel);
             HeadlessType("\r");
         },
         "x"},
        {"Esc, ^S, arrows, Home, Tab ignored",
         [] {
             HeadlessType("a");
             HeadlessKey(BiosKeyEsc);
             HeadlessKey(CtrlKey('s'));
             HeadlessKey(BiosKeyLeft);
             HeadlessKey(BiosKeyUp);
             HeadlessKey(BiosKeyHome);
             HeadlessKey(BiosKeyTab);
             HeadlessKey(BiosKeyF10);
             HeadlessType("b\r");
         },
         "ab"},
        {"mouse clicks ignored",
         [] {
             HeadlessType("a");
             ScriptClick();
             HeadlessType("b\r");
         },
         "ab"},
        {"codes from 128 up ignored, no alphabet translation", [] { HeadlessType("a\xe9\x80z\r"); },
         "az"},
        {"blanks kept", [] { HeadlessType("  a b \r"); }, "  a b "},
    };
    for (const Case& c : cases) {
        StartEditor();
        ShowPrompt("File name: ");
        c.Script();
        std::string answer = "old";
        ReadPromptLine(answer);
        EXPECT_EQ(answer, c.Answer) << c.Label;
        std::string shown = c.Answer;
        shown.resize(80 - 12, ' ');
        EXPECT_EQ(ScreenRowText(1).substr(12), shown) << c.Label;
        EXPECT_EQ(CursorCol(), 13 + static_cast<int>(c.Answer.size())) << c.Label;
    }
}

TEST_F(PromptLineTest, TypeAheadInTheKeyQueueIsTakenAsInput)
{
    PushKey('1');
    PushKey('2');
    ShowPrompt("Go to line #");
    HeadlessType("3\r");
    std::string answer;
    ReadPromptLine(answer);
    EXPECT_EQ(answer, "123");
}

TEST_F(PromptLineTest, APasteGoesIntoTheAnswerWithoutEndingIt)
{
    ShowPrompt("Save to file: ");
    PasteAppendCodes("notes\r\x1B.txt\r", true);
    HeadlessType("!\r");
    std::string answer;
    ReadPromptLine(answer);
    EXPECT_EQ(answer, "notes.txt!");
    EXPECT_EQ(TextLine(1), "") << "nothing of the paste reaches the text";
    EXPECT_EQ(PasteAvailable(), 0u);
}

// A search or replacement text takes a paste through the loaded font's table, as the text does;
// a file name takes it through code page 437. What has no code is left out and noted.
TEST_F(PromptLineTest, APasteIntoASearchTextTakesTheFontsCodes)
{
    for (int c = 0; c < 256; ++c)
        CharGenUnicode[c] = Cp437Unicode[c];
    CharGenUnicode[152] = U'\u03B1';
    CharGenUnicode[153] = U'\u03B2';
    CharGenUnicode[154] = U'\u03B3';
    PublishCharCodes(CharGenUnicode, ++CharGenStamp);
    (void)TakeLeftOut();
    struct Case {
        PromptText Kind;
        std::string Answer;
    };
    for (const Case& c :
         {Case{PromptText::Alphabet, "\x98\x99\x9A!"}, Case{PromptText::Plain, "\xE0\xE1!"}}) {
        ClearPrompt();
        ShowPrompt("Search for : ");
        PasteAppend(U"\u03B1\u03B2\u03B3\u2603", true);
        HeadlessType("!\r");
        std::string answer;
        ReadPromptLine(answer, c.Kind);
        EXPECT_EQ(answer, c.Answer);
        NoCodeRec left = TakeLeftOut();
        EXPECT_EQ(left.Count, c.Kind == PromptText::Alphabet ? 1u : 2u) << "snowman, gamma";
        EXPECT_EQ(left.First.substr(0, 1), c.Kind == PromptText::Alphabet ? U"\u2603" : U"\u03B3");
    }
    CharGenReset();
}

TEST_F(PromptLineTest, AnswersEndAtColumn79)
{
    struct Case {
        const char* Label;
        std::string Prompt;
        size_t Longest;
    };
    const Case cases[] = {
        {"go to line", "Go to line #", 66},
        {"empty prompt", "", 78},
        {"prompt to column 78", std::string(78, 'p'), 0},
        {"prompt to column 77", std::string(77, 'p'), 1},
        {"prompt of 85 characters", std::string(80, 'p') + "QQQQQ", 0},
    };
    for (const Case& c : cases) {
        StartEditor();
        ClearPrompt();
        ShowPrompt(c.Prompt);
        HeadlessType((std::string(90, 'a') + "\r").c_str());
        std::string answer;
        ReadPromptLine(answer);
        EXPECT_EQ(answer, std::string(c.Longest, 'a')) << c.Label;
        EXPECT_EQ(ScreenRowText(1).substr(0, std::min<size_t>(80, c.Prompt.size())),
                  c.Prompt.substr(0, 80))
            << c.Label;
        EXPECT_EQ(RowCols(1, 80, 80), c.Prompt.size() >= 80 ? "p" : " ") << c.Label;
    }
}

TEST_F(PromptLineTest, BackspaceAfterAFullAnswerMakesRoomAgain)
{
    ShowPrompt(std::string(77, 'p'));
    HeadlessType("ab\bc\r");
    std::string answer;
    ReadPromptLine(answer);
    EXPECT_EQ(answer, "c");
    EXPECT_EQ(RowCols(1, 79, 80), "c ");
}

TEST_F(PromptLineTest, AskYesNoTakesOnlyYesOrNoAndSwallowsTheRest)
{
    struct Case {
        const char* Label;
        std::function<void()> Script;
        bool Answer;
    };
    const Case cases[] = {
        {"y", [] { HeadlessType("y"); }, true},
        {"Y", [] { HeadlessType("Y"); }, true},
        {"n", [] { HeadlessType("n"); }, false},
        {"N", [] { HeadlessType("N"); }, false},
        {"other keys first",
         [] {
             HeadlessType("xq\r ");
             HeadlessKey(BiosKeyEsc);
             HeadlessKey(BiosKeyF10);
             HeadlessType("Y");
         },
         true},
        {"a click first",
         [] {
             ScriptClick();
             HeadlessType("n");
         },
         false},
    };
    for (const Case& c : cases) {
        StartEditor();
        PushKey('w'); // typed ahead, neither yes nor no: dropped
        c.Script();
        HeadlessType("z");
        std::string row1 = ScreenRowText(1);
        EXPECT_EQ(AskYesNo(), c.Answer) << c.Label;
        EXPECT_EQ(ScreenRowText(1), row1) << c.Label << ": nothing is echoed";
        EXPECT_EQ(KeyHead, KeyTail) << c.Label << ": the key typed ahead is gone";
        // The key after the answer is the next input; the ones before it are gone.
        bool waiting = false;
        for (int i = 0; i < 10 && !waiting; ++i) {
            HeadlessDeliverDue();
            waiting = PollInput();
        }
        ASSERT_TRUE(waiting) << c.Label;
        EXPECT_EQ(PopKey(), 'z') << c.Label;
    }
}

// Keys that arrived together with the ones before the question (a burst from a slow link, a
// script) are already in the key queue: they answer it before any later input does.
TEST_F(PromptLineTest, AskYesNoTakesTheKeysTypedAheadFirst)
{
    struct Case {
        const char* Queued;
        bool Answer;
        const char* Left; // still queued afterwards
    };
    const Case cases[] = {
        {"y", true, ""},     {"N", false, ""},    {"xq\rn", false, ""},
        {"Ynn", true, "nn"}, {"\x0bY", true, ""},
    };
    for (const Case& c : cases) {
        StartEditor();
        PushKey(ExtendedCode(ScanF10)); // an extended key typed ahead is dropped too
        for (const char* p = c.Queued; *p != 0; ++p)
            PushKey(static_cast<uint8_t>(*p));
        HeadlessType("y"); // a later key event: not reached
        EXPECT_EQ(AskYesNo(), c.Answer) << c.Queued;
        std::string left;
        while (KeyHead != KeyTail)
            left.push_back(static_cast<char>(PopKey()));
        EXPECT_EQ(left, c.Left) << c.Queued;
    }
}

TEST(UpperCase, ChangesOnlyAsciiSmallLetters)
{
    std::string s = "abz AZ 09 {`}@[ \xe0\xe9\x80";
    UpperCase(s);
    EXPECT_EQ(s, "ABZ AZ 09 {`}@[ \xe0\xe9\x80");
}

TEST_F(PromptLineTest, PromptKeyDoesNotWait)
{
    EXPECT_EQ(PromptKey(), 0);
    PushKey(27);
    EXPECT_EQ(PromptKey(), 0) << "Esc is taken and dropped";
    EXPECT_EQ(KeyHead, KeyTail);
    PushKey('A');
    EXPECT_EQ(PromptKey(), 'A');
}

} // namespace
