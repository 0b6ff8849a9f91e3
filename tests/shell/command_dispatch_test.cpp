#include "alphabet/key_map.h"
#include "alphabet/keyboard_display.h"
#include "display/prompt_line.h"
#include "files/directory.h"
#include "files/file_commands.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "search/reformat.h"
#include "search/search_replace.h"
#include "shell/command_dispatch.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/block_clipboard.h"
#include "text/cursor_move.h"
#include "text/line_edit.h"
#include "text/line_store.h"
#include "text/undo_history.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct FoldCase {
    const char* Label;
    KeyCode Code;
    uint8_t Folded;
};

TEST(FoldCommandKey, MapsSecondKeysToTheirCommandLetter)
{
    // clang-format off
    const FoldCase cases[] = {
        {"Ctrl-A", 1, 'A'},
        {"Ctrl-B", 2, 'B'},
        {"Ctrl-Z", 26, 'Z'},
        {"small a", 'a', 'A'},
        {"small z", 'z', 'Z'},
        {"capital B", 'B', 'B'},
        {"digit 2", '2', '2'},
        {"zero", 0, 0},
        {"Esc", 27, 27},
        {"Ctrl-backslash", 28, 28},
        {"backquote", 96, 96},
        {"open brace", 123, 123},
        {"Del", 127, 127},
        {"code 255", 255, 255},
        {"code 256", 256, 0},
        {"F10", 256 + 0x44, 0},
        {"left click", -1, 0},
    };
    // clang-format on
    for (const FoldCase& c : cases)
        EXPECT_EQ(FoldCommandKey(c.Code), c.Folded) << c.Label;
}

struct BindingCase {
    const char* Label;
    KeyCode Code;
    CommandProc Run;
};

TEST(ControlCommand, BindsEveryFirstKey)
{
    const BindingCase cases[] = {
        {"^A", 1, WordLeft},
        {"^B", 2, ReformatParagraph},
        {"^C", 3, PageDown},
        {"^D", 4, CursorRight},
        {"^E", 5, LineUp},
        {"^F", 6, WordRight},
        {"^G", 7, DeleteChar},
        {"^H", 8, Backspace},
        {"^I", 9, TabRelative},
        {"^J", 10, StartOrEnd},
        {"^K", 11, DispatchK},
        {"^L", 12, RepeatSearch},
        {"^M", 13, EnterKey},
        {"^N", 14, NoCommand},
        {"^O", 15, DispatchO},
        {"^P", 16, NoCommand},
        {"^Q", 17, DispatchQ},
        {"^R", 18, PageUp},
        {"^S", 19, CursorLeft},
        {"^T", 20, DeleteWord},
        {"^U", 21, RedoCommand},
        {"^V", 22, ToggleInsert},
        {"^W", 23, ScrollUp},
        {"^X", 24, LineDown},
        {"^Y", 25, DeleteLineCmd},
        {"^Z", 26, ScrollDown},
        {"Esc", 27, OpenMenuBar},
        {"F10", 256 + 0x44, OpenMenuBar},
        {"Del", 127, DeleteChar},
        {"left click", -1, ClickMenuBar},
        {"Alt-Backspace", 256 + 0x0E, UndoCommand},
        // Everything else is offered to the menu bar's hot letters.
        {"Ctrl-backslash", 28, nullptr},
        {"code 31", 31, nullptr},
        {"Alt-F", 256 + 0x21, nullptr},
        {"F1", 256 + 0x3B, nullptr},
        {"Up", 256 + 0x48, nullptr},
    };
    for (const BindingCase& c : cases)
        EXPECT_EQ(ControlCommand(c.Code), c.Run) << c.Label;
}

struct PrefixCase {
    const char* Label;
    uint8_t Prefix;
    uint8_t Key;
    CommandProc Run;
};

TEST(PrefixCommand, BindsEverySecondKey)
{
    // clang-format off
    const PrefixCase cases[] = {
        {"^K 2", 'K', '2', DupLastWord},
        {"^K A", 'K', 'A', EraseAll},
        {"^K B", 'K', 'B', MarkBlockBegin},
        {"^K C", 'K', 'C', CopyBlock},
        {"^K D", 'K', 'D', ListDirectory},
        {"^K H", 'K', 'H', ToggleBlockHidden},
        {"^K J", 'K', 'J', ChangeDir},
        {"^K K", 'K', 'K', MarkBlockEnd},
        {"^K M", 'K', 'M', MarkLineCmd},
        {"^K N", 'K', 'N', SaveTextAsCmd},
        {"^K O", 'K', 'O', ReplaceFileCmd},
        {"^K R", 'K', 'R', InsertFileCmd},
        {"^K S", 'K', 'S', SaveTextCmd},
        {"^K V", 'K', 'V', MoveBlock},
        {"^K W", 'K', 'W', WriteBlock},
        {"^K X", 'K', 'X', QuitEditor},
        {"^K Y", 'K', 'Y', DeleteBlock},
        {"^K E", 'K', 'E', CopyBlockToClipboard},
        {"^K P", 'K', 'P', PasteFromClipboard},
        {"^K G unbound", 'K', 'G', nullptr},
        {"^K Z unbound", 'K', 'Z', nullptr},
        {"^K 0 (extended key)", 'K', 0, nullptr},
        {"^K Esc", 'K', 27, nullptr},
        {"^O A", 'O', 'A', ToggleAlphabet},
        {"^O C", 'O', 'C', CenterLine},
        {"^O D", 'O', 'D', ToggleKeyboard},
        {"^O I", 'O', 'I', GoToColCmd},
        {"^O K", 'O', 'K', SwapShiftAtCursor},
        {"^O L", 'O', 'L', LeftMarginCmd},
        {"^O N", 'O', 'N', GoToLineCmd},
        {"^O R", 'O', 'R', RightMarginCmd},
        {"^O B unbound", 'O', 'B', nullptr},
        {"^O S unbound", 'O', 'S', nullptr},
        {"^Q A", 'Q', 'A', ReplaceCommand},
        {"^Q B", 'Q', 'B', GoBlockBegin},
        {"^Q C", 'Q', 'C', BottomOfText},
        {"^Q D", 'Q', 'D', EndOfLine},
        {"^Q F", 'Q', 'F', FindCommand},
        {"^Q I", 'Q', 'I', ToggleAutoIndent},
        {"^Q J", 'Q', 'J', JumpMarkCmd},
        {"^Q K", 'Q', 'K', GoBlockEnd},
        {"^Q R", 'Q', 'R', TopOfText},
        {"^Q S", 'Q', 'S', StartOfLine},
        {"^Q Y", 'Q', 'Y', DeleteToEol},
        {"^Q E unbound", 'Q', 'E', nullptr},
        {"^Q 2 unbound", 'Q', '2', nullptr},
        {"no such prefix", 'X', 'B', nullptr},
    };
    // clang-format on
    for (const PrefixCase& c : cases)
        EXPECT_EQ(PrefixCommand(c.Prefix, c.Key), c.Run) << c.Label;
}

// ---- the dispatch at work in the editor ----

std::string RowCols(int row, int from, int to)
{
    return ScreenRowText(row).substr(from - 1, to - from + 1);
}

// Replaces the one empty line of a fresh editor by the given lines, cursor on line 1,
// column 1; returns the lines in order.
std::vector<LineRec*> SetText(const std::vector<std::string>& texts)
{
    std::vector<LineRec*> lines;
    for (const std::string& text : texts) {
        LineRec* line = lines.empty() ? TopLine : NewLine(static_cast<int16_t>(text.size()));
        EXPECT_NE(line, nullptr);
        EXPECT_TRUE(GrowLine(line, static_cast<int16_t>(text.size())));
        ChangeText(line)[0] = static_cast<uint8_t>(text.size());
        std::memcpy(ChangeText(line) + 1, text.data(), text.size());
        if (!lines.empty()) {
            line->Prev = lines.back();
            lines.back()->Next = line;
        }
        lines.push_back(line);
    }
    RedrawNeeded = true;
    RunEditor();
    return lines;
}

// Scripts the keys (BIOS words) and runs the editor once they are all scripted, so that a
// prefix finds its second key.
void PressKeys(const std::vector<uint16_t>& keys)
{
    for (uint16_t key : keys)
        HeadlessKey(key);
    RunEditor();
}

uint16_t Letter(char c)
{
    return AsciiBiosKey(static_cast<uint8_t>(c));
}

// A line's text without the blanks that deleting may leave behind its end.
std::string Trimmed(int lineNo)
{
    std::string s = TextLine(lineNo);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<uint16_t> Typed(const std::string& text)
{
    std::vector<uint16_t> keys;
    for (char c : text)
        keys.push_back(c == '\r' ? BiosKeyEnter : Letter(c));
    return keys;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const uint16_t CtrlK = CtrlKey('k');
const uint16_t CtrlO = CtrlKey('o');
const uint16_t CtrlQ = CtrlKey('q');

// Text of every case: three lines, the cursor on line 1, column 1.
using Lines = const std::vector<LineRec*>&;

struct EffectCase {
    const char* Label;
    std::vector<uint16_t> Keys;
    std::function<void(Lines)> Check;
};

// Runs each case on a fresh editor holding "one two", "three", "four".
void RunEffectCases(const std::vector<EffectCase>& cases)
{
    for (const EffectCase& c : cases) {
        StartEditor();
        std::vector<LineRec*> lines = SetText({"one two", "three", "four"});
        PressKeys(c.Keys);
        SCOPED_TRACE(c.Label);
        c.Check(lines);
    }
}

TEST(Dispatch, ControlKeysReachTheirOperations)
{
    RunEffectCases({
        {"^A", {CtrlQ, CtrlKey('d'), CtrlKey('a')}, [](Lines) { EXPECT_EQ(CurCol, 5); }},
        {"^B", {CtrlKey('b')}, [](Lines) { EXPECT_EQ(TextLine(1), "one two three four"); }},
        {"^D", {CtrlKey('d')}, [](Lines) { EXPECT_EQ(CurCol, 2); }},
        {"^E", {CtrlKey('x'), CtrlKey('e')}, [](Lines l) { EXPECT_EQ(CurLine, l[0]); }},
        {"^F", {CtrlKey('f')}, [](Lines) { EXPECT_EQ(CurCol, 5); }},
        {"^G", {CtrlKey('g')}, [](Lines) { EXPECT_EQ(Trimmed(1), "ne two"); }},
        {"^H",
         {CtrlKey('x'), CtrlKey('h')},
         [](Lines) {
             EXPECT_EQ(TextLineCount(), 2);
             EXPECT_EQ(TextLine(1).substr(0, 7), "one two");
         }},
        {"^I", {CtrlKey('x'), CtrlKey('i')}, [](Lines) { EXPECT_GT(CurCol, 1); }},
        {"^J", {CtrlKey('j')}, [](Lines) { EXPECT_EQ(CurCol, 8); }},
        {"^M", {CtrlKey('m')}, [](Lines) { EXPECT_EQ(TextLineCount(), 4); }},
        {"^S", {CtrlKey('d'), CtrlKey('d'), CtrlKey('s')}, [](Lines) { EXPECT_EQ(CurCol, 2); }},
        {"^T", {CtrlKey('t')}, [](Lines) { EXPECT_EQ(TextLine(1).substr(0, 3), "two"); }},
        {"^V", {CtrlKey('v')}, [](Lines) { EXPECT_FALSE(InsertMode); }},
        {"^X", {CtrlKey('x')}, [](Lines l) { EXPECT_EQ(CurLine, l[1]); }},
        {"^Y", {CtrlKey('y')}, [](Lines) { EXPECT_EQ(TextLine(1), "three"); }},
        {"Del", {BiosKeyDel}, [](Lines) { EXPECT_EQ(Trimmed(1), "ne two"); }},
        {"Esc", {BiosKeyEsc}, [](Lines) { EXPECT_TRUE(MenuActive); }},
        {"F10", {BiosKeyF10}, [](Lines) { EXPECT_TRUE(MenuActive); }},
        {"Alt-F", {AltKey('f')}, [](Lines) { EXPECT_TRUE(MenuActive); }},
        {"^K Esc", {CtrlK, BiosKeyEsc}, [](Lines) { EXPECT_FALSE(MenuActive); }},
        {"Ctrl-backslash",
         {0x2B1C},
         [](Lines l) {
             EXPECT_EQ(TextLine(1), "one two");
             EXPECT_EQ(CurLine, l[0]);
         }},
    });
}

TEST(Dispatch, QuickKeysReachTheirOperations)
{
    const std::vector<uint16_t> markLine1To2 = {CtrlK, Letter('b'), CtrlKey('x'), CtrlK,
                                                Letter('k')};
    RunEffectCases({
        {"^Q A", std::vector<uint16_t>{CtrlQ, Letter('a')} + Typed("three\r3\rn\r"),
         [](Lines) { EXPECT_EQ(TextLine(2), "3"); }},
        {"^Q B", markLine1To2 + std::vector<uint16_t>{CtrlQ, Letter('b')},
         [](Lines l) { EXPECT_EQ(CurLine, l[0]); }},
        {"^Q C", {CtrlQ, Letter('c')}, [](Lines l) { EXPECT_EQ(CurLine, l[2]); }},
        {"^Q D", {CtrlQ, Letter('d')}, [](Lines) { EXPECT_EQ(CurCol, 8); }},
        {"^Q ^D", {CtrlQ, CtrlKey('d')}, [](Lines) { EXPECT_EQ(CurCol, 8); }},
        {"^Q F", std::vector<uint16_t>{CtrlQ, Letter('f')} + Typed("four\r\r"),
         [](Lines l) { EXPECT_EQ(CurLine, l[2]); }},
        {"^Q I", {CtrlQ, Letter('i')}, [](Lines) { EXPECT_TRUE(AutoIndent); }},
        {"^Q J",
         std::vector<uint16_t>{CtrlKey('x'), CtrlK, Letter('m'), Letter('4'), BiosKeyEnter, CtrlQ,
                               Letter('c'), CtrlQ, Letter('j'), Letter('4'), BiosKeyEnter},
         [](Lines l) { EXPECT_EQ(CurLine, l[1]); }},
        {"^Q K", markLine1To2 + std::vector<uint16_t>{CtrlQ, Letter('r'), CtrlQ, Letter('k')},
         [](Lines l) { EXPECT_EQ(CurLine, l[1]); }},
        {"^Q R",
         {CtrlQ, Letter('c'), CtrlQ, Letter('r')},
         [](Lines l) { EXPECT_EQ(CurLine, l[0]); }},
        {"^Q S", {CtrlQ, Letter('d'), CtrlQ, Letter('s')}, [](Lines) { EXPECT_EQ(CurCol, 1); }},
        {"^Q Y", {CtrlQ, Letter('y')}, [](Lines) { EXPECT_EQ(Trimmed(1), ""); }},
        {"^Q E unbound",
         {CtrlQ, Letter('e')},
         [](Lines l) {
             EXPECT_EQ(CurLine, l[0]);
             EXPECT_EQ(CurCol, 1);
         }},
    });
}

TEST(Dispatch, BlockKeysReachTheirOperations)
{
    const std::vector<uint16_t> markLine1 = {CtrlK, Letter('b'), CtrlKey('x'), CtrlK, Letter('k')};
    RunEffectCases({
        {"^K B", {CtrlK, Letter('B')}, [](Lines l) { EXPECT_EQ(BlockBegin, l[0]); }},
        {"^K b", {CtrlK, Letter('b')}, [](Lines l) { EXPECT_EQ(BlockBegin, l[0]); }},
        {"^K ^B", {CtrlK, CtrlKey('b')}, [](Lines l) { EXPECT_EQ(BlockBegin, l[0]); }},
        {"^K K", {CtrlK, Letter('k')}, [](Lines l) { EXPECT_EQ(BlockEnd, l[0]); }},
        {"^K C", markLine1 + std::vector<uint16_t>{CtrlKey('x'), CtrlK, Letter('c')},
         [](Lines) {
             EXPECT_EQ(TextLineCount(), 4);
             EXPECT_EQ(TextLine(3), "one two");
         }},
        {"^K V", markLine1 + std::vector<uint16_t>{CtrlKey('x'), CtrlK, Letter('v')},
         [](Lines) {
             EXPECT_EQ(TextLine(1), "three");
             EXPECT_EQ(TextLine(2), "one two");
         }},
        {"^K Y", markLine1 + std::vector<uint16_t>{CtrlK, Letter('y')},
         [](Lines) { EXPECT_EQ(TextLine(1), "three"); }},
        {"^K H", markLine1 + std::vector<uint16_t>{CtrlK, Letter('h')},
         [](Lines l) { EXPECT_EQ(l[0]->Flags & BlockFlag, 0); }},
        {"^K 2",
         {CtrlQ, Letter('d'), CtrlK, Letter('2')},
         [](Lines) { EXPECT_NE(TextLine(1), "one two"); }},
        {"^K A", std::vector<uint16_t>{CtrlK, Letter('a')} + Typed("yes\r"),
         [](Lines) {
             EXPECT_EQ(TextLineCount(), 1);
             EXPECT_EQ(TextLine(1), "");
         }},
        {"^K X", {CtrlK, Letter('x')}, [](Lines) { EXPECT_TRUE(QuitFlag); }},
        {"^K E unbound",
         {CtrlK, Letter('e')},
         [](Lines l) {
             EXPECT_EQ(TextLineCount(), 3);
             EXPECT_EQ(CurLine, l[0]);
             EXPECT_EQ(BlockBegin, nullptr);
         }},
    });
}

TEST(Dispatch, OnscreenKeysReachTheirOperations)
{
    RunEffectCases({
        {"^O A", {CtrlO, Letter('a')}, [](Lines) { EXPECT_EQ(ActiveAlphabet, MappedAlphabet); }},
        {"^O C", {CtrlO, Letter('c')}, [](Lines) { EXPECT_EQ(TextLine(1).substr(0, 3), "   "); }},
        {"^O I", std::vector<uint16_t>{CtrlO, Letter('i')} + Typed("5\r"),
         [](Lines) { EXPECT_EQ(CurCol, 5); }},
        {"^O K", {CtrlO, Letter('k')}, [](Lines) { EXPECT_EQ(TextLine(1), "One two"); }},
        {"^O L at column 8",
         {CtrlQ, Letter('d'), CtrlO, Letter('l')},
         [](Lines) { EXPECT_EQ(LeftMargin, 8); }},
        {"^O N", std::vector<uint16_t>{CtrlO, Letter('n')} + Typed("3\r"),
         [](Lines l) { EXPECT_EQ(CurLine, l[2]); }},
        {"^O R at column 8",
         {CtrlQ, Letter('d'), CtrlO, Letter('r')},
         [](Lines) { EXPECT_EQ(RightMargin, 8); }},
        {"^O E unbound",
         {CtrlO, Letter('e')},
         [](Lines) {
             EXPECT_EQ(TextLine(1), "one two");
             EXPECT_EQ(CurCol, 1);
         }},
    });
}

TEST(Dispatch, FileKeysReachTheirOperations)
{
    std::string dir = MakeTempDir("dispatch");
    ASSERT_FALSE(dir.empty());
    std::string in = dir + "/IN.TXT";
    ASSERT_TRUE(WriteFileBytes(in, "loaded\r\n"));
    RunEffectCases({
        {"^K S on a new file asks for the name",
         std::vector<uint16_t>{CtrlK, Letter('s')} + Typed(dir + "/S.TXT\r"),
         [&](Lines) { EXPECT_EQ(ReadFileBytes(dir + "/S.TXT"), "one two\r\nthree\r\nfour\r\n"); }},
        {"^K N keeps the file name",
         std::vector<uint16_t>{CtrlK, Letter('n')} + Typed(dir + "/N.TXT\r"),
         [&](Lines) {
             EXPECT_EQ(ReadFileBytes(dir + "/N.TXT"), "one two\r\nthree\r\nfour\r\n");
             EXPECT_EQ(FileName, "*NEW FILE*");
         }},
        {"^K O replaces the text", std::vector<uint16_t>{CtrlK, Letter('o')} + Typed(in + "\r"),
         [](Lines) {
             EXPECT_EQ(Trimmed(1), "loaded");
             EXPECT_EQ(TextLineCount(), 1);
         }},
        {"^K R inserts the file", std::vector<uint16_t>{CtrlK, Letter('r')} + Typed(in + "\r"),
         [](Lines) { EXPECT_EQ(TextLine(1).substr(0, 6), "loaded"); }},
        {"^K W writes the block",
         std::vector<uint16_t>{CtrlK, Letter('b'), CtrlKey('x'), CtrlK, Letter('k'), CtrlK,
                               Letter('w')} +
             Typed(dir + "/W.TXT\r"),
         [&](Lines) { EXPECT_EQ(ReadFileBytes(dir + "/W.TXT").substr(0, 9), "one two\r\n"); }},
    });
}

TEST(Dispatch, AutoIndentTwiceIsBackAsItWasWithAiShownInBetween)
{
    StartEditor();
    PressKeys({CtrlKey('q'), Letter('i')});
    EXPECT_TRUE(AutoIndent);
    EXPECT_EQ(RowCols(1, 72, 73), "AI");
    PressKeys({CtrlKey('q'), CtrlKey('i')});
    EXPECT_FALSE(AutoIndent);
    EXPECT_EQ(RowCols(1, 72, 73), "  ");
}

TEST(Dispatch, F10AfterThePrefixEndsItWithoutEffect)
{
    StartEditor();
    std::vector<LineRec*> lines = SetText({"one two", "three"});
    PressKeys({CtrlKey('k'), BiosKeyF10});
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_EQ(BlockEnd, nullptr);
    EXPECT_EQ(TextLine(1), "one two");
    EXPECT_EQ(CurLine, lines[0]);
    EXPECT_EQ(CurCol, 1);
}

TEST(Dispatch, F7AfterThePrefixMarksTheBlockEndThenReformats)
{
    StartEditor();
    SetText({"aaa", "bbb"});
    PressKeys({CtrlKey('k'), BiosKeyF7});
    EXPECT_EQ(BlockEnd, TopLine) << "F7 queues ^K ^B: ^K ^K marks the end";
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_EQ(TextLine(1), "aaa bbb") << "and ^B reformats the paragraph";
    EXPECT_EQ(TextLineCount(), 1);
}

TEST(Dispatch, EmptyCommandsOnlyClearThePrompt)
{
    for (KeyCode code : {KeyCode{14}, KeyCode{16}, KeyCode{21}, KeyCode{28}}) {
        StartEditor();
        SetText({"one"});
        ShowPrompt("Not found: xyz");
        RedrawNeeded = false;
        DispatchCommand(code);
        EXPECT_EQ(RowCols(1, 18, 26), "F10: menu") << "code " << code;
        EXPECT_EQ(PromptCol, 1) << "code " << code;
        EXPECT_TRUE(RedrawNeeded) << "code " << code;
        EXPECT_EQ(TextLine(1), "one") << "code " << code;
        EXPECT_EQ(CurCol, 1) << "code " << code;
        EXPECT_FALSE(MenuActive) << "code " << code;
    }
}

} // namespace
