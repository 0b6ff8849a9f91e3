// The undo history, driven by keys through the main loop as a user drives it: what a step is,
// what an undo and a redo give back, and random edit sequences over every command that changes
// the text.
#include "input/key_codes.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "pc/machine/paste.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/line_store.h"
#include "text/undo_history.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t AltBackspace = 0x0E00;

void Undo()
{
    PressKey(AltBackspace);
}

void Redo()
{
    PressKey(CtrlKey('u'));
}

// What an undo must give back: the text as a save would write it, the cursor and the view,
// the block and the marked lines, by line numbers.
struct StateRec {
    std::vector<std::string> Lines;
    int Top;
    int Cur;
    int CurRow;
    int16_t CurCol;
    int16_t LeftCol;
    int Begin;
    int End;
    int16_t BeginCol;
    int16_t EndCol;
    bool Hidden;
    int Marked[10];

    bool operator==(const StateRec&) const = default;
};

StateRec State()
{
    // The braces zero Marked[0], which the loop below never sets but the defaulted comparison
    // still reads.
    StateRec s{};
    for (const std::string& line : AllLines())
        s.Lines.push_back(Trimmed(line));
    s.Top = LineNoOf(TopLine);
    s.Cur = LineNoOf(CurLine);
    s.CurRow = CurRow;
    s.CurCol = CurCol;
    s.LeftCol = LeftCol;
    // Line numbers start at 1, so 0 can stand for no mark.
    s.Begin = BlockBegin != nullptr ? LineNoOf(BlockBegin) : 0;
    s.End = BlockEnd != nullptr ? LineNoOf(BlockEnd) : 0;
    // Without a block the column variables may hold old values; recording 0 keeps those from
    // making two equal states differ.
    s.BeginCol = BlockBegin != nullptr ? BlockBeginCol : int16_t{0};
    s.EndCol = BlockEnd != nullptr ? BlockEndCol : int16_t{0};
    s.Hidden = BlockHidden;
    for (int i = 1; i <= 9; ++i)
        s.Marked[i] = MarkedLines[i] != nullptr ? LineNoOf(MarkedLines[i]) : 0;
    return s;
}

std::string Describe(const StateRec& s)
{
    std::string d = "cursor " + std::to_string(s.Cur) + ":" + std::to_string(s.CurCol) + " top " +
                    std::to_string(s.Top) + " left " + std::to_string(s.LeftCol) + " block " +
                    std::to_string(s.Begin) + ":" + std::to_string(s.BeginCol) + "-" +
                    std::to_string(s.End) + ":" + std::to_string(s.EndCol) +
                    (s.Hidden ? " hidden" : " shown") + " marks";
    for (int i = 1; i <= 9; ++i)
        d += " " + std::to_string(s.Marked[i]);
    d += "\n";
    // The bars make blanks at either end of a line visible in a failure message.
    for (const std::string& line : s.Lines)
        d += "|" + line + "|\n";
    return d;
}

::testing::AssertionResult Invariants()
{
    // Returned as an AssertionResult so that a failing EXPECT_TRUE prints which rule was broken.
    std::string why;
    if (CheckEditorInvariants(&why))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

class UndoTest : public EditorTest {};

TEST_F(UndoTest, DeletedLineComesBackAndTheTextStillCountsAsChanged)
{
    TypeKeys("hello world");
    PressKey(CtrlKey('y'));
    EXPECT_EQ(TextLine(1), "");
    Undo();
    EXPECT_EQ(TextLine(1), "hello world");
    EXPECT_EQ(CurCol, 12);
    EXPECT_TRUE(TextChanged);
    Redo();
    EXPECT_EQ(TextLine(1), "");
    EXPECT_TRUE(Invariants());
}

TEST_F(UndoTest, TypingIsOneStepAWordWithTheBlanksAfterIt)
{
    TypeKeys("hello  world");
    // The w closed the step "hello  " (5 letters and 2 blanks), and only that one is counted. An
    // undo still takes back the open word first, leaving the cursor at column 8.
    EXPECT_EQ(UndoSteps(), 1u); // "world" is still open
    Undo();
    EXPECT_EQ(TextLine(1), "hello  ");
    EXPECT_EQ(CurCol, 8);
    Undo();
    EXPECT_EQ(TextLine(1), "");
    EXPECT_EQ(CurCol, 1);
    Redo();
    Redo();
    EXPECT_EQ(TextLine(1), "hello  world");
    EXPECT_EQ(CurCol, 13);
}

TEST_F(UndoTest, TypingElsewhereOrAfterACommandStartsAStep)
{
    TypeKeys("abc");
    PressKey(BiosKeyLeft);
    TypeKeys("X"); // the cursor moved: a step of its own
    PressKey(BiosKeyEnd);
    TypeKeys("d");
    PressKey(CtrlKey('p')); // a command that changes nothing still ends the run
    TypeKeys("e");
    EXPECT_EQ(TextLine(1), "abXcde");
    std::vector<std::string> seen;
    // Four steps were made: "abc", "X", "d" and "e". The fifth undo finds nothing and must leave
    // the empty line alone, hence the two empty strings at the end.
    for (int i = 0; i < 5; ++i) {
        Undo();
        seen.push_back(TextLine(1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"abXcd", "abXc", "abc", "", ""}));
}

TEST_F(UndoTest, ANewChangeAfterAnUndoDropsTheRedo)
{
    TypeKeys("one two");
    Undo();
    EXPECT_EQ(RedoSteps(), 1u);
    TypeKeys("three");
    // Ends the typing run, so "three" is a finished step when the redo count is read.
    PressKey(CtrlKey('p'));
    EXPECT_EQ(RedoSteps(), 0u);
    Redo();
    EXPECT_EQ(TextLine(1), "one three");
}

TEST_F(UndoTest, AReplaceAllIsOneStep)
{
    SetText({"a cat and a cat", "no", "cat"});
    // All the answers are queued before the loop runs, so the command finds its search text,
    // replacement and options waiting. Its three replacements, on two lines, must count as one
    // step.
    HeadlessKey(CtrlKey('q'));
    HeadlessType("a");
    HeadlessType("cat\r");
    HeadlessType("dog\r");
    HeadlessType("g\r");
    RunEditor();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"a dog and a dog", "no", "dog"}));
    EXPECT_EQ(UndoSteps(), 1u);
    Undo();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"a cat and a cat", "no", "cat"}));
}

TEST_F(UndoTest, BlockMarksAndMarkedLinesComeBack)
{
    SetText({"first", "second", "third", "fourth"});
    PutCursor(2, 3);
    Command('k', 'b');
    PutCursor(3, 4);
    Command('k', 'k');
    Command('k', 'm', "7");
    PutCursor(1, 2);
    // Taken after the cursor has moved away from the block, so the undo must also bring back this
    // cursor and not the place of the deletion.
    StateRec before = State();
    Command('k', 'y');
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"first", "serd", "fourth"}));
    EXPECT_EQ(BlockBegin, nullptr);
    Undo();
    EXPECT_EQ(State(), before) << Describe(State());
    EXPECT_FALSE(BlockHidden);
    EXPECT_EQ(LineNoOf(MarkedLines[7]), 3);
    EXPECT_TRUE(Invariants());
}

TEST_F(UndoTest, LoadingAndErasingStartANewHistory)
{
    TypeKeys("some words");
    // ^K A asks for a "yes" before it erases the text.
    HeadlessKey(CtrlKey('k'));
    HeadlessType("a");
    HeadlessType("yes\r");
    RunEditor();
    EXPECT_EQ(UndoSteps(), 0u);
    Undo();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{""}));
    // An erased changed text is still unsaved.
    EXPECT_TRUE(TextChanged);
}

TEST_F(UndoTest, TheHistoryLivesOutsideTheHeapBudget)
{
    // Read before any typing. The later steps fill the history, so any charge for it to the heap
    // would show as a difference.
    int64_t inUse = HeapInUse();
    TypeKeys("abc");
    PressKey(CtrlKey('y'));
    Undo();
    EXPECT_EQ(HeapInUse(), inUse);
    EXPECT_GT(HistoryBytes(), 0u);
    EXPECT_TRUE(Invariants());
}

TEST_F(UndoTest, TheOldestStepsGoWithAMessageOnce)
{
    // Each line typed is two steps: the word, and Enter.
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "ab\r";
    // One round adds 120 steps (60 words and 60 Enters), while the test allows for 180, the number
    // of characters. The loop therefore cannot overshoot the limit, and the next one closes the
    // gap a line at a time.
    while (UndoSteps() + lines.size() < MostUndoSteps)
        TypeKeys(lines);
    while (UndoSteps() < MostUndoSteps)
        TypeKeys("ab\r");
    ASSERT_EQ(UndoSteps(), MostUndoSteps);
    EXPECT_EQ(PromptLine.find("Oldest undo steps dropped"), std::string::npos);
    // Two steps more than the limit holds, so the two oldest go and the message comes.
    TypeKeys("x\r");
    EXPECT_NE(PromptLine.find("Oldest undo steps dropped"), std::string::npos);
    EXPECT_EQ(UndoSteps(), MostUndoSteps);
    TypeKeys("y\r");
    EXPECT_EQ(PromptLine.find("Oldest undo steps dropped"), std::string::npos) << "said once";
    EXPECT_EQ(UndoSteps(), MostUndoSteps);
    EXPECT_LE(HistoryBytes(), MostUndoBytes);
    // The first line's step is gone: undo all stops short of it.
    for (size_t i = 0; i < MostUndoSteps; ++i)
        PressKey(AltBackspace);
    EXPECT_EQ(TextLine(1), "ab");
    EXPECT_EQ(TextLine(2), "ab");
    EXPECT_TRUE(Invariants());
}

TEST_F(UndoTest, AnUndoTheHeapCannotPayForChangesNothing)
{
    std::vector<std::string> lines(200, std::string(60, 'x'));
    SetText(lines);
    PutCursor(1, 1);
    Command('k', 'b');
    PutCursor(200, 1);
    Command('k', 'k');
    Command('k', 'y');
    ASSERT_EQ(TextLineCount(), 1);
    // Something else takes the memory the lines gave back.
    int64_t hogBytes = LargestFreeBlock() - MemReserve - 1000;
    void* hog = HeapAllocCharged(static_cast<size_t>(1), static_cast<size_t>(hogBytes));
    ASSERT_NE(hog, nullptr);
    int tones = TonesAt(MemoryToneHz);
    Undo();
    EXPECT_EQ(TextLineCount(), 1);
    // The refused step must stay in the history, since the same undo has to succeed once the
    // memory is free again.
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_GT(TonesAt(MemoryToneHz), tones);
    // Count and size must be the ones given at the allocation, as the charge is taken back by
    // them.
    HeapFreeCharged(hog, 1, static_cast<size_t>(hogBytes));
    Undo();
    EXPECT_EQ(AllLines(), lines);
    EXPECT_TRUE(Invariants());
}

// Lines a step frees keep their old texts in the order they went: each is found again by its
// address, whether the lines go in the order of the text, backwards or in any order.
TEST_F(UndoTest, LinesFreedInAnyOrderKeepTheirOldTexts)
{
    constexpr size_t Count = 300;
    std::vector<LineRec*> lines;
    for (size_t i = 0; i < Count; ++i) {
        std::string text = "line " + std::to_string(i);
        lines.push_back(NewLineOf(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        ASSERT_NE(lines.back(), nullptr);
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < 100; ++i)
        order.push_back(i);
    for (size_t i = 200; i > 100; --i)
        order.push_back(i - 1);
    std::vector<size_t> rest;
    for (size_t i = 200; i < Count; ++i)
        rest.push_back(i);
    std::shuffle(rest.begin(), rest.end(), std::mt19937(7));
    order.insert(order.end(), rest.begin(), rest.end());

    // Saved and put back at the end, as ChangeNote is shared with the editor and later edits need
    // the callback for their history.
    void (*firstNote)() = ChangeNote.FirstNote;
    ChangeNote.FirstNote = nullptr; // no history around these notes
    OpenNotes();
    for (size_t i : order)
        FreeLine(lines[i]);
    // The starting points lie in all three stretches and on the seam at 99 and 100. Steps of 37
    // spread the checks: 250, for example, also tries 287.
    for (size_t k : {size_t{0}, size_t{150}, size_t{250}, size_t{99}, size_t{100}, size_t{299}}) {
        for (size_t i = k; i < Count; i += 37) {
            // The record is already freed, so its pointer serves only as a key; the old text has
            // to come from the notes.
            const NotedLineRec* noted = NotedLine(lines[i]);
            ASSERT_NE(noted, nullptr) << i;
            EXPECT_TRUE(noted->Old && noted->OldGone) << i;
            const auto* text =
                reinterpret_cast<const uint8_t*>(ChangeNote.Texts.data()) + noted->Before;
            // The noted text has the same shape as a line: a length byte, then the characters.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
                      "line " + std::to_string(i));
        }
    }
    CloseNotes();
    ChangeNote.FirstNote = firstNote;
}

TEST_F(UndoTest, UndoToTheSavedTextClearsTextChanged)
{
    std::string dir = MakeTempDir("undo");
    // The file is saved under a bare name, so the test works in its own directory and goes back to
    // the old one at the end.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    TypeKeys("saved");
    HeadlessKey(CtrlKey('k'));
    HeadlessType("s");
    HeadlessType("U.TXT\r");
    RunEditor();
    EXPECT_FALSE(TextChanged);
    TypeKeys("X");
    EXPECT_TRUE(TextChanged);
    Undo();
    EXPECT_EQ(TextLine(1), "saved");
    EXPECT_FALSE(TextChanged);
    // The saved text lies in the middle of the history: one step back from it and one step forward
    // both count as changed, and coming back from either side clears the flag again.
    Undo();
    EXPECT_TRUE(TextChanged);
    Redo();
    EXPECT_FALSE(TextChanged);
    Redo();
    EXPECT_TRUE(TextChanged);
    ASSERT_EQ(chdir(old), 0);
}

// Random edits on random texts. Every action is keys through the main loop, or a cursor put
// somewhere; typed characters come as one word or blanks and then ^P, so that each action makes
// at most one step. The state before and after every step is kept, and undo and redo must give
// exactly those back.
class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : Random(seed)
    {
        // A file for ^K R, in a directory of the test's own.
        static const std::string dir = MakeTempDir("undo-edits");
        static bool written = false;
        if (!written) {
            std::FILE* f = std::fopen((dir + "/INS.TXT").c_str(), "wb");
            // Written in binary mode, so the CR LF pairs reach the disk as they stand here.
            std::fputs("inserted one\r\n  two\r\n", f);
            std::fclose(f);
            written = true;
        }
        (void)chdir(dir.c_str());
    }

    void Run(int actions)
    {
        SetText(RandomText());
        States.push_back(State());
        // A failed ASSERT leaves only the function it stands in. The loop therefore asks for fatal
        // failures itself, so one raised inside a called function stops it too.
        for (int i = 0; i < actions && !::testing::Test::HasFatalFailure(); ++i) {
            size_t steps = UndoSteps();
            Act(i == 0);
            ASSERT_TRUE(Invariants()) << Trail;
            ASSERT_LE(UndoSteps(), steps + 1) << Trail;
            StateRec now = State();
            // States.back() is still the state before this action, as the new one is pushed only
            // below. Pushing it earlier would make Before and After the same.
            if (UndoSteps() == steps + 1) {
                Before.push_back(States.back());
                After.push_back(now);
            }
            // Keeps the history and the two lists in step: entry k - 1 belongs to step k, which
            // Check relies on.
            ASSERT_EQ(UndoSteps(), Before.size()) << Trail;
            States.push_back(now);
        }
    }

    void Check()
    {
        size_t n = Before.size();
        StateRec last = States.back();
        for (size_t k = n; k > 0; --k) {
            Undo();
            ASSERT_EQ(State(), Before[k - 1]) << "undo of step " << k << "\n"
                                              << Trail << "\nhave\n"
                                              << Describe(State()) << "want\n"
                                              << Describe(Before[k - 1]);
            ASSERT_TRUE(Invariants());
        }
        // Only the text is compared: the cursor may have been moved before the first step, and
        // such a move is no step to undo.
        ASSERT_EQ(State().Lines, States.front().Lines);
        Undo(); // nothing left: nothing happens
        // The extra undo must leave things as the last real one did, or, if no step was ever made,
        // as the run ended.
        ASSERT_EQ(State(), Before.empty() ? States.back() : Before[0]);
        for (size_t k = 1; k <= n; ++k) {
            Redo();
            ASSERT_EQ(State(), After[k - 1]) << "redo of step " << k << "\n" << Trail;
            ASSERT_TRUE(Invariants());
        }
        if (n > 0) {
            // Again only the text, as actions after the last step may have moved the cursor or the
            // marks.
            ASSERT_EQ(State().Lines, last.Lines);
        }
        // A walk of undos and redos: always the text of the steps not undone.
        size_t at = n;
        for (int i = 0; i < 40; ++i) {
            bool undo = at > 0 && (at == n || Random() % 2 == 0);
            if (undo) {
                Undo();
                --at;
                ASSERT_EQ(State(), Before[at]) << "walk, undo to " << at << "\n" << Trail;
            } else if (at < n) {
                Redo();
                ++at;
                ASSERT_EQ(State(), After[at - 1]) << "walk, redo to " << at << "\n" << Trail;
            }
        }
    }

private:
    // Seeded by the test, so a seed named in a failure gives the same edits again.
    std::mt19937 Random;
    std::vector<StateRec> States; // after every action, the start first
    // Both sides are kept because After of one step need not equal Before of the next: typing,
    // then putting the cursor elsewhere, then typing again changes the state between the two
    // steps.
    std::vector<StateRec> Before; // before and after every step
    std::vector<StateRec> After;
    // The actions so far, by name, for the failure messages.
    std::string Trail;

    // Gives 0 to n - 1; n must be above 0, as it is the divisor.
    int Pick(int n) { return static_cast<int>(Random() % static_cast<unsigned>(n)); }

    std::string Word()
    {
        // The array's size includes the closing zero, so one less is passed to Pick and that zero
        // is never drawn. There is no blank among the characters, which keeps a word to a single
        // typing step.
        static const char Letters[] = "abcdeABC.,;-xyz";
        std::string w;
        for (int i = 1 + Pick(6); i > 0; --i)
            w += Letters[Pick(sizeof Letters - 1)];
        return w;
    }

    std::vector<std::string> RandomText()
    {
        std::vector<std::string> lines;
        // Now and then a text long enough that a block command changes more lines than the
        // history finds by their notes alone.
        int count = Pick(5) == 0 ? 150 + Pick(150) : 1 + Pick(12);
        for (int i = count; i > 0; --i) {
            std::string line;
            int shape = Pick(8);
            if (shape == 0) {
                line = "";
            } else if (shape == 1) {
                // A word and its blank add at most 7 characters, so a line that stops growing at
                // 240 or more ends at 246 at the latest and stays within the 255 a line can hold.
                while (line.size() < 240)
                    line += Word() + " ";
            } else {
                if (Pick(3) == 0)
                    line = "   ";
                for (int w = Pick(8); w > 0; --w)
                    line += Word() + std::string(1 + static_cast<size_t>(Pick(2)), ' ');
            }
            lines.push_back(line);
        }
        return lines;
    }

    void Keys(const std::string& label, const std::string& keys)
    {
        // Noted before the keys run, so the trail also names the action during which something
        // failed.
        Trail += label + "; ";
        TypeKeys(keys);
    }

    void Act(bool first)
    {
        int lines = TextLineCount();
        // The first action is drawn from 2 to 21, so it is never a cursor put; later ones come
        // from 0 to 28, where 28 falls to the default.
        int what = first ? 2 + Pick(20) : Pick(29);
        switch (what) {
        case 0:
        case 1: {
            int line = 1 + Pick(lines);
            // One time in four the column may go up to 90, otherwise up to 30, so the cursor often
            // lands beyond the end of a short line.
            int col = 1 + Pick(Pick(4) == 0 ? 90 : 30);
            Trail += "at " + std::to_string(line) + ":" + std::to_string(col) + "; ";
            PutCursor(line, col);
            RedrawNeeded = true; // as after a cursor move: the window follows the cursor
            RunEditor();
            break;
        }
        case 2:
        // \x10 is ^P, which ends the typing run; without it the step would stay open and the count
        // in Run would not match.
        case 3: Keys("type", Word() + "\x10"); break;
        case 4: Keys("blanks", std::string(1 + static_cast<size_t>(Pick(3)), ' ') + "\x10"); break;
        case 5: Keys("^V", "\x16"); break;
        case 6: Keys("Backspace", "\x08"); break;
        case 7: Keys("^G", "\x07"); break;
        case 8: Keys("^T", "\x14"); break;
        case 9: Keys("^Q Y", "\x11y"); break;
        case 10: Keys("^Y", "\x19"); break;
        case 11: Keys("Enter", "\r"); break;
        case 12: Keys("^O K", "\x0fk"); break;
        case 13:
            // Split because c is a hex digit and would be taken into the escape, as would the 2
            // and the b below. Letters such as v or y end the escape by themselves.
            Keys("^K C", "\x0b"
                         "c");
            break;
        case 14: Keys("^K V", "\x0bv"); break;
        case 15: Keys("^K Y", "\x0by"); break;
        case 16: {
            std::string text = Word() + (Pick(2) ? "\r" + Word() : "") + (Pick(2) ? "\r" : "");
            Trail += "paste; ";
            PasteAppendCodes(text, true);
            RunEditor();
            TypeKeys("\x10");
            break;
        }
        case 17: {
            std::string from = std::string(1, "abcxyz"[Pick(6)]);
            std::string to = Pick(3) == 0 ? "" : Word();
            // Half the time "g", a quarter "gn" and a quarter no options at all.
            const char* options = Pick(2) ? "g" : Pick(2) ? "gn" : "";
            Keys("^Q A " + from + "/" + to + "/" + options, "\x11"
                                                            "a" +
                                                                from + "\r" + to + "\r" + options +
                                                                "\r");
            break;
        }
        case 18: Keys("^B", "\x02"); break;
        case 19:
            Keys("^O C", "\x0f"
                         "c");
            break;
        case 20: Keys("Tab", "\t"); break;
        case 21:
            Keys("^K 2", "\x0b"
                         "2");
            break;
        case 22:
            Keys("^K B", "\x0b"
                         "b");
            break;
        case 23: Keys("^K K", "\x0bk"); break;
        case 24: Keys("^K H", "\x0bh"); break;
        // Marks 1 to 9, the same range that State records.
        case 25: Keys("^K M", "\x0bm" + std::to_string(1 + Pick(9)) + "\r"); break;
        case 26: Keys("^Q J", "\x11j" + std::to_string(1 + Pick(9)) + "\r"); break;
        case 27: Keys("^O R", "\x0fr"); break;
        default: Keys("^K R", "\x0brINS.TXT\r"); break;
        }
    }
};

TEST(UndoProperty, RandomEditsUndoAndRedoExactly)
{
    for (unsigned seed = 1; seed <= 200 && !::testing::Test::HasFatalFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed begins with a fresh editor, so neither text nor history carries over from the
        // one before.
        StartEditor();
        RandomEdits edits(seed);
        edits.Run(50);
        // After a failed Run the recorded lists may not match the history, and checking them would
        // only report errors that follow from the first.
        if (!::testing::Test::HasFatalFailure())
            edits.Check();
    }
}

} // namespace
