#include "alphabet/key_map.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/paste.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/line_store.h"
#include "text/paste_step.h"
#include "text/paste_text.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The cursor as line number and column.
struct Spot {
    int LineNo, Col;
    bool operator==(const Spot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spot& s)
{
    return out << "line " << s.LineNo << " col " << s.Col;
}

Spot Cursor()
{
    return {LineNoOf(CurLine), CurCol};
}

// The text of the block from its begin mark to its end mark, lines joined by CR.
std::string BlockText()
{
    std::string text;
    for (LineRec* line = BlockBegin; line != nullptr; line = line->Next) {
        int from = line == BlockBegin ? BlockBeginCol : 1;
        int to = line == BlockEnd ? BlockEndCol : line->Text[0];
        for (int p = from; p <= to; ++p)
            text.push_back(static_cast<char>(line->Text[p]));
        if (line == BlockEnd)
            break;
        text.push_back('\r');
    }
    return text;
}

// Pastes through the main loop, as the terminal device delivers it.
void Paste(const std::string& codes)
{
    PasteAppendCodes(codes, true);
    RunEditor();
}

std::string Repeat(const std::string& part, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += part;
    return s;
}

std::string WithoutCtrlZ(std::string s)
{
    std::erase(s, '\x1a');
    return s;
}

// Codes 0..255 without CR: 255 codes, exactly one full line.
std::string EveryCodeButCr()
{
    std::string s;
    for (int c = 0; c < 256; ++c)
        if (c != 13)
            s.push_back(static_cast<char>(c));
    return s;
}

std::string Digits(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('0' + i % 10));
    return s;
}

using PasteTextTest = QuietEditorTest;

struct PasteCase {
    const char* Label;
    std::vector<std::string> Before;
    int Line, Col;
    std::string Codes;
    std::vector<std::string> After;
    Spot CursorAfter;
};

TEST_F(PasteTextTest, TextGoesInExactlyAsPasted)
{
    const std::string head200 = Digits(200);
    const PasteCase cases[] = {
        {"CR line ends at the end of a line",
         {"abc"},
         1,
         4,
         "one\rtwo\rthree",
         {"abcone", "two", "three"},
         {3, 6}},
        {"inside a line: the rest follows the paste",
         {"0123456789"},
         1,
         5,
         "ab\rcd",
         {"0123ab", "cd456789"},
         {2, 3}},
        {"a paste ending in CR", {"xy", "z"}, 1, 2, "A\r", {"xA", "y", "z"}, {2, 1}},
        {"empty lines", {""}, 1, 1, "\r\r\r", {"", "", "", ""}, {4, 1}},
        {"beyond the end of the line: padded", {"ab"}, 1, 6, "Z", {"ab   Z"}, {1, 7}},
        {"beyond the end, a line end first: no padding", {"ab"}, 1, 6, "\rZ", {"ab", "Z"}, {2, 2}},
        {"300 characters go on on a new line",
         {""},
         1,
         1,
         Digits(300),
         {Digits(255), Digits(300).substr(255)},
         {2, 46}},
        {"a long line after text: the rest of the line follows",
         {"headTAIL"},
         1,
         5,
         std::string(253, 'x'),
         {"head" + std::string(251, 'x'), "xxTAIL"},
         {2, 3}},
        {"the rest too long to follow stays a line of its own",
         {head200},
         1,
         101,
         std::string(100, 'p'),
         {head200.substr(0, 100) + std::string(100, 'p'), head200.substr(100)},
         {1, 201}},
        {"control codes and 128..255 kept; Ctrl-Z, which would end the text read again, left out",
         {""},
         1,
         1,
         EveryCodeButCr() + "\r\t\x1a\x1b\x7f",
         {WithoutCtrlZ(EveryCodeButCr()), "\t\x1b\x7f"},
         {2, 4}},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.Label);
        SetText(c.Before);
        PutCursor(c.Line, c.Col);
        TextChanged = false;
        Paste(c.Codes);
        EXPECT_EQ(AllLines(), c.After);
        EXPECT_EQ(Cursor(), c.CursorAfter);
        EXPECT_TRUE(TextChanged);
        EXPECT_TRUE(CheckLineList());
        EXPECT_EQ(TonesAt(MemoryToneHz), 0);
    }
}

TEST_F(PasteTextTest, NoCommandNoOverwriteNoIndentNoBell)
{
    SetText({"    indented", "abcdef"});
    PutCursor(2, 3);
    TypeKeys("\x16");  // ^V: overwrite
    TypeKeys("\x11i"); // ^Q I: auto-indent on
    ASSERT_FALSE(InsertMode);
    ASSERT_TRUE(AutoIndent);
    HeadlessTones().clear();
    // ^K X, ^Y and Enter as codes: stored, never run.
    Paste(std::string("\x0bx\x19") + "\r" + std::string(80, 'm'));
    EXPECT_FALSE(QuitFlag);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"    indented", "ab\x0bx\x19",
                                                    std::string(80, 'm') + "cdef"}));
    EXPECT_EQ(Cursor(), (Spot{3, 81}));
    EXPECT_TRUE(HeadlessTones().empty()); // no margin bell at column 75
}

TEST_F(PasteTextTest, TheMappedAlphabetIsNotApplied)
{
    MappedAlphabet['a' - 31] = 224;
    TypeKeys("\x0f"
             "a"); // ^O A
    ASSERT_EQ(ActiveAlphabet, MappedAlphabet);
    Paste("aaa");
    TypeKeys("a");
    EXPECT_EQ(TextLine(1), "aaa\xe0");
}

TEST_F(PasteTextTest, TheWindowFollowsTheCursor)
{
    Paste(Repeat("line\r", 100) + "end");
    EXPECT_EQ(TextLineCount(), 101);
    EXPECT_EQ(Cursor(), (Spot{101, 4}));
    EXPECT_EQ(CurLineNo, 101);
    EXPECT_EQ(CurRow, WinBottom - WinTop);
    EXPECT_EQ(ScreenRowText(ScreenRows).substr(0, 4), "end ");
    EXPECT_NE(ScreenRowText(1).find("Lin. 101"), std::string::npos) << ScreenRowText(1);
}

TEST_F(PasteTextTest, BlockMarksAndMarkedLinesStayValid)
{
    struct BlockCase {
        const char* Label;
        int BeginLine, BeginCol, EndLine, EndCol;
        int Line, Col;
        std::string Codes;
        std::string BlockAfter;
    };
    const std::vector<std::string> text = {"0123456789", "abcdefghij", "ABCDEFGHIJ"};
    const BlockCase cases[] = {
        {"before the block on its first line", 1, 7, 2, 3, 1, 2, "X\rY", "6789\rabc"},
        {"inside a one-line block", 2, 3, 2, 8, 2, 5, "12\r34", "cd12\r34efgh"},
        {"on the block's last character", 1, 3, 3, 4, 3, 4, "long\r",
         "23456789\rabcdefghij\rABClong\rD"},
        {"right after the block", 1, 3, 3, 4, 3, 5, "\r\r", "23456789\rabcdefghij\rABCD"},
        {"a long line before the block", 2, 5, 3, 2, 2, 2, std::string(300, 'z'), "efghij\rAB"},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.Label);
        SetText(text);
        PutCursor(c.BeginLine, c.BeginCol);
        Command('K', 'B');
        PutCursor(c.EndLine, c.EndCol + 1);
        Command('K', 'K');
        PutCursor(1, 1);
        Command('K', 'M', "1");
        PutCursor(3, 1);
        Command('K', 'M', "3");
        LineRec* marked1 = Line(1);
        LineRec* marked3 = Line(3);
        ASSERT_FALSE(BlockHidden);
        PutCursor(c.Line, c.Col);
        Paste(c.Codes);
        EXPECT_EQ(BlockText(), c.BlockAfter);
        EXPECT_TRUE(CheckLineList());
        EXPECT_EQ(MarkedLines[1], marked1);
        EXPECT_EQ(MarkedLines[3], marked3);
        // Exactly the block's lines carry the block flag.
        bool inside = false;
        for (LineRec* line = FirstLine(); line != nullptr; line = line->Next) {
            inside = inside || line == BlockBegin;
            EXPECT_EQ((line->Flags & BlockFlag) != 0, inside) << "line " << LineNoOf(line);
            inside = inside && line != BlockEnd;
        }
        ClearBlockFlags();
        BlockBegin = BlockEnd = nullptr;
        BlockHidden = true;
    }
}

TEST_F(PasteTextTest, KXAsksToSaveAfterAPaste)
{
    static std::string question;
    question.clear();
    HeadlessStarved = [] {
        question = ScreenRowText(1);
        HeadlessKey(AsciiBiosKey('n'));
    };
    ASSERT_FALSE(TextChanged);
    Paste("pasted");
    TypeKeys("\x0bx");
    EXPECT_EQ(question.substr(0, 20), "Save changes (y/n)? ");
    EXPECT_TRUE(QuitFlag);
}

TEST_F(PasteTextTest, CharactersWithNoCodeAreLeftOutAndTold)
{
    SetText({""});
    PutCursor(1, 1);
    PasteAppend(U"a\u03B3b\u0416\u03B3\u4E2Dc\u2603\u2604\u2605", true);
    RunEditor();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"abc"})) << "code page 437 has none of them";
    ShowPasteNotice();
    std::string notice = ScreenRowText(1);
    notice.erase(notice.find_last_not_of(' ') + 1);
    EXPECT_EQ(notice, "Left out 7 characters with no code: U+03B3 U+0416 U+4E2D U+2603 ...");
    // Once told, the notice is gone; the next key's status line covers it.
    TypeKeys("\x0e");
    EXPECT_EQ(ScreenRowText(1).find("Left out"), std::string::npos);
}

TEST_F(PasteTextTest, TypingAfterAPasteGoesOnAtItsEnd)
{
    SetText({"<>"});
    PutCursor(1, 2);
    PasteAppendCodes("one\rtwo", true);
    HeadlessType("!");
    RunEditor();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"<one", "two!>"}));
}

TEST_F(PasteTextTest, ALongPasteInManyRunsArrivesWhole)
{
    StartEditor(3, 25, 8 * 1024 * 1024);
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; text.size() < 200000; ++i) {
        lines.push_back("line " + std::to_string(i) + " " + Digits(static_cast<size_t>(i % 70)));
        text += lines.back() + "\r";
    }
    lines.push_back("");
    PasteAppendCodes(text.substr(0, 100000), false);
    PasteAppendCodes(text.substr(100000), true);
    RunEditor();
    EXPECT_EQ(AllLines(), lines);
    EXPECT_EQ(Cursor(), (Spot{static_cast<int>(lines.size()), 1}));
    EXPECT_TRUE(CheckLineList());
}

TEST_F(PasteTextTest, ARestTooLongToFollowDoesNotEndAPasteOfManyRuns)
{
    // The first run of 4096 codes ends on a line of 200 characters, which the 100 after the
    // cursor cannot follow; the second run goes on after the cursor.
    SetText({std::string(100, 'T')});
    PutCursor(1, 1);
    Paste(std::string(3896, '\r') + std::string(200, 'z') + "\r" + std::string(100, 'w'));
    std::vector<std::string> lines = AllLines();
    ASSERT_EQ(lines.size(), 3899u);
    EXPECT_EQ(lines[3896], std::string(200, 'z'));
    EXPECT_EQ(lines[3897], std::string(100, 'w'));
    EXPECT_EQ(lines[3898], std::string(100, 'T'));
    EXPECT_EQ(Cursor(), (Spot{3898, 101}));
    EXPECT_EQ(TonesAt(MemoryToneHz), 0);
    EXPECT_TRUE(CheckLineList());
}

TEST_F(PasteTextTest, MemoryRunsOutKeepingWhatWasPasted)
{
    for (bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd ? "at the end of the text" : "inside a line");
        StartEditor(3, 25, 48 * 1024);
        HeadlessTones().clear();
        SetText({"<>"});
        PutCursor(1, atEnd ? 3 : 2);
        std::string pasted = Repeat(Digits(60) + "\r", 2000);
        Paste(pasted);
        EXPECT_EQ(TonesAt(MemoryToneHz), 1);
        EXPECT_EQ(PasteAvailable(), 0u);
        EXPECT_TRUE(CheckLineList());
        // The text is what it was with a first part of the paste at the cursor: the ">"
        // after the cursor follows it or stands on a line of its own.
        std::vector<std::string> lines = AllLines();
        ASSERT_GT(lines.size(), 10u);
        ASSERT_LT(lines.size(), 2000u);
        std::string all;
        for (const std::string& l : lines)
            all += l + "\r";
        all.pop_back();
        std::string rest = atEnd ? "" : ">";
        ASSERT_EQ(all.substr(0, 2), atEnd ? "<>" : "<0");
        ASSERT_EQ(all.substr(all.size() - rest.size()), rest);
        std::string inserted =
            all.substr(atEnd ? 2 : 1, all.size() - rest.size() - (atEnd ? 2 : 1));
        if (!atEnd && !inserted.empty() && inserted.back() == '\r' &&
            pasted.compare(0, inserted.size(), inserted) != 0)
            inserted.pop_back(); // the ">" on a line of its own
        EXPECT_EQ(pasted.substr(0, inserted.size()), inserted);
        // Row 1 says how many of the paste's 2000 lines went in: those whose line end did.
        ShowPasteNotice();
        unsigned long in = 0, out = 0;
        std::string notice = ScreenRowText(1);
        ASSERT_EQ(std::sscanf(notice.c_str(),
                              "Out of memory: %lu lines of the paste went in, %lu did not.", &in,
                              &out),
                  2)
            << notice;
        EXPECT_EQ(in + out, 2000u);
        EXPECT_EQ(in, static_cast<unsigned long>(
                          std::count(pasted.begin(), pasted.begin() + inserted.size(), '\r')));
        // Editing goes on.
        TypeKeys("\x19"); // ^Y
        EXPECT_EQ(TextLineCount(), static_cast<int>(lines.size()) - 1);
    }
}

} // namespace
