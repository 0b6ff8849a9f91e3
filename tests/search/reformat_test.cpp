#include "search/reformat.h"
#include "search/search_fixture.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_store.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Text = std::vector<std::string>;

class ReformatTest : public EditorTest {};

void Margins(int16_t left, int16_t right)
{
    SetRightMargin(right);
    SetLeftMargin(left);
    ASSERT_EQ(LeftMargin, left);
    ASSERT_EQ(RightMargin, right);
}

struct ReformatCase {
    const char* what;
    int16_t left, right;
    Text before;
    int startLine;
    Text after;
    int cursorLine; // column 1 in every case
};

const ReformatCase reformat_cases[] = {
    {"margins 1 and 20: short lines, blanks squeezed, cursor after the empty line",
     1,
     20,
     {"   one  two three four five", "six seven", "eight nine ten eleven twelve", "", "next para"},
     1,
     {"one two three four", "five six seven eight", "nine ten eleven", "twelve", "", "next para"},
     6},
    {"left margin 5 indents every line, the first too",
     5,
     30,
     {"  alpha beta", "gamma delta epsilon", "        zeta eta theta"},
     1,
     {"    alpha beta gamma delta", "    epsilon zeta eta theta"},
     2},
    {"a word longer than the margins keeps a line of its own",
     1,
     10,
     {"a verylongwordhere b c"},
     1,
     {"a", "verylongwordhere", "b c"},
     1},
    {"mid-paragraph: the lines above stay",
     1,
     80,
     {"first  line  of para", "second line", "third", "", "next"},
     2,
     {"first  line  of para", "second line third", "", "next"},
     4},
    {"a line ending exactly at the right margin is neither joined nor broken",
     1,
     20,
     {"exactly twenty chars", "next words", "", "x"},
     1,
     {"exactly twenty chars", "next words", "", "x"},
     4},
    {"a line of blanks ends the paragraph; the cursor stands on it",
     1,
     80,
     {"one", "two", "   ", "three"},
     1,
     {"one two", "", "three"},
     2},
    {"an empty cursor line: nothing is reformatted", 1, 20, {"", "a  b"}, 1, {"", "a  b"}, 1},
};

TEST_F(ReformatTest, FillsParagraphsBetweenTheMargins)
{
    for (const ReformatCase& c : reformat_cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        SetText(c.before);
        Margins(c.left, c.right);
        PutCursor(c.startLine, 1);
        TypeKeys("\x02"); // ^B
        EXPECT_EQ(AllLines(), c.after);
        EXPECT_EQ(LineNoOf(CurLine), c.cursorLine);
        EXPECT_EQ(CurCol, 1);
        EXPECT_TRUE(TextChanged);
    }
}

TEST_F(ReformatTest, ReformatOnABlockLineDropsTheBlock)
{
    SetText({"one", "two", "", "three"});
    BlockBegin = Line(1);
    BlockBeginCol = 1;
    BlockEnd = Line(2);
    BlockEndCol = 3;
    BlockHidden = false;
    MarkBlockLines();
    ASSERT_NE(Line(1)->Flags & BlockFlag, 0);
    TypeKeys("\x02");
    EXPECT_EQ(AllLines(), (Text{"one two", "", "three"}));
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_EQ(BlockEnd, nullptr);
    EXPECT_TRUE(BlockHidden);
    for (int n = 1; n <= TextLineCount(); ++n)
        EXPECT_EQ(Line(n)->Flags & BlockFlag, 0) << "line " << n;
}

TEST_F(ReformatTest, LineTooLongForTheIndentationLosesNothing)
{
    std::string words;
    while (words.size() < 250)
        words += "abcd ";
    words.resize(249); // single blanks, ends in a letter
    // Squeezed to 249 characters, it cannot take the 9 blanks of the indentation.
    SetText({"abcd " + words.substr(4)});
    Margins(10, 255);
    TypeKeys("\x02");
    EXPECT_EQ(AllLines(), Text{words});

    // Once squeezed it fits with its indentation.
    std::string loose = "a  " + words.substr(0, 240);
    LineRec* line = Line(1);
    ASSERT_TRUE(GrowLine(line, static_cast<int16_t>(loose.size())));
    std::fill(ChangeText(line) + 1, ChangeText(line) + 1 + line->Capacity, ' ');
    std::copy(loose.begin(), loose.end(), ChangeText(line) + 1);
    ChangeText(line)[0] = static_cast<uint8_t>(loose.size());
    EXPECT_FALSE(NormalizeLine(line));
    EXPECT_EQ(TextLine(1), std::string(9, ' ') + "a " + words.substr(0, 240));
}

TEST_F(ReformatTest, MarginCommandsKeepTheMarginsInOrder)
{
    SetText({""});
    CurCol = 40;
    TypeKeys("\x0f"
             "R");
    EXPECT_EQ(RightMargin, 40);
    EXPECT_EQ(BellCol, 35);
    TypeKeys("\x0f"
             "L"); // at the right margin: refused
    EXPECT_EQ(LeftMargin, 1);
    CurCol = 39;
    TypeKeys("\x0f"
             "L");
    EXPECT_EQ(LeftMargin, 39);

    SetRightMargin(39); // at the left margin
    SetRightMargin(256);
    EXPECT_EQ(RightMargin, 40);
    SetLeftMargin(0);
    EXPECT_EQ(LeftMargin, 39);
    SetRightMargin(255);
    EXPECT_EQ(RightMargin, 255);
    EXPECT_EQ(BellCol, 250);
}

struct CentreCase {
    const char* what;
    int16_t left, right;
    const char* before;
    int blanks; // before the text afterwards
    const char* text;
};

// The text's middle falls on the margins' middle, or half a column left of it.
const CentreCase centre_cases[] = {
    {"even text, 1..80", 1, 80, "abcd", 38, "abcd"},
    {"odd text, 1..80", 1, 80, "abc", 38, "abc"},
    {"even text, 11..30", 11, 30, "abcd", 18, "abcd"},
    {"odd text, 11..30", 11, 30, "abcde", 17, "abcde"},
    {"odd text, odd gap 5..9", 5, 9, "abc", 5, "abc"},
    {"even text, odd gap 1..79", 1, 79, "ab", 38, "ab"},
    {"old blanks go, inner ones stay", 1, 10, "   a b   ", 3, "a b"},
    {"wider than the margins", 5, 9, "abcdefgh", 4, "abcdefgh"},
    {"moved left", 1, 20, "          xyz", 8, "xyz"},
};

TEST_F(ReformatTest, CentresBetweenTheMargins)
{
    for (const CentreCase& c : centre_cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        SetText({c.before, "next"});
        Margins(c.left, c.right);
        CurCol = 2;
        TypeKeys("\x0f"
                 "C");
        EXPECT_EQ(TextLine(1), std::string(c.blanks, ' ') + c.text);
        EXPECT_EQ(TextLine(2), "next");
        EXPECT_EQ(CurCol, 2);
        EXPECT_EQ(LineNoOf(CurLine), 1);
        // Every position past the new end is blank again.
        LineRec* line = Line(1);
        for (int pos = line->Text[0] + 1; pos <= line->Capacity; ++pos)
            ASSERT_EQ(line->Text[pos], ' ') << "position " << pos;
    }
}

TEST_F(ReformatTest, CentringAnEmptyLineChangesNothing)
{
    SetText({""});
    TypeKeys("\x0f"
             "C");
    EXPECT_EQ(TextLine(1), "");
    EXPECT_TRUE(TextChanged);
}

} // namespace
